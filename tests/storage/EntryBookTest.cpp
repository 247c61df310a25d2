/*
 * Checks two operations on the diary's table of pages: SaveLastEntry, which copies the host's memo
 * and page with today's date into the last page in use, and RemoveTrailingCRLFs, which trims page
 * texts. Each test fills the state, sets the host's boxes where a page is stamped, calls the
 * function and reads the table again. EntryCount decides which slots count as in use, so it is set
 * before each call.
 */
#include "storage/EntryBook.h"

#include "storage/AppState.h"
#include "support/DiaryRig.h"
#include "support/FixedClock.h"
#include "system/PosixFileSystem.h"

#include <gtest/gtest.h>

namespace wrenfold {
namespace {

using test::FakeStorageHost;
using test::FixedClock;

class EntryBook : public ::testing::Test {
protected:
    // The context is declared last because members are built in this order and it takes the four
    // above. It works on these same objects: a test changes state, clock or host directly and the
    // next call through the context sees the change.
    AppState state;
    PosixFileSystem files;
    FixedClock clock{"2024-03-05"};
    FakeStorageHost host;
    StorageContext context{state, files, clock, host};
};

TEST_F(EntryBook, TrailingLineBreaksGoAndEverythingElseStays) {
    struct Case {
        std::string page;
        std::string trimmed;
    };
    // CR and LF go in whatever order they trail, so a text made only of them becomes empty.
    // Trimming stops at the first other character from the end, a blank or a tab included, and
    // breaks inside the text stay.
    const std::vector<Case> cases = {
        {"abc\r\n\r\n", "abc"},
        {"\r\n\r\n\n\r", ""},
        {"a\r\nb", "a\r\nb"},
        {"ends in a blank ", "ends in a blank "},
        {"", ""},
        {"lone LF\n", "lone LF"},
        {"lone CR\r", "lone CR"},
        {"tab\t\r\n", "tab\t"},
        {"a\r\n\r\nb\r\n", "a\r\n\r\nb"},
    };
    state.EntryCount = static_cast<std::int32_t>(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        state.Entries[i].PageText = cases[i].page;
        state.Entries[i].Memo = "memo\r\n";
        state.Entries[i].DateText = "date\r\n";
    }
    // With nine cases in use this is slot 9, the first one past the count, and trimming must not
    // reach it.
    state.Entries[cases.size()].PageText = "not in use\r\n";

    RemoveTrailingCRLFs(state);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(state.Entries[i].PageText, cases[i].trimmed) << "page " << i;
        EXPECT_EQ(state.Entries[i].Memo, "memo\r\n") << "only page texts are trimmed";
        EXPECT_EQ(state.Entries[i].DateText, "date\r\n");
    }
    EXPECT_EQ(state.Entries[cases.size()].PageText, "not in use\r\n");
}

TEST_F(EntryBook, SaveLastEntryStampsTheLastEntryWhateverIsShown) {
    state.EntryCount = 3;
    // The page on show differs from the last page, so a stamp that followed CurrentEntry would
    // miss Entries[2], the slot at EntryCount - 1.
    state.CurrentEntry = 1;
    state.Entries[0] = {"first page", "Monday, 4 March 2024", "first memo"};
    host.memo = "today's memo";
    host.page = "line one\r\nline two\r\n";

    SaveLastEntry(context, host.shownPage());

    EXPECT_EQ(state.Entries[2].Memo, "today's memo");
    EXPECT_EQ(state.Entries[2].PageText, "line one\r\nline two\r\n");
    EXPECT_EQ(state.Entries[2].DateText, "Tuesday, 5 March 2024");
    EXPECT_EQ(state.Entries[0].PageText, "first page");
    EXPECT_EQ(state.Entries[0].Memo, "first memo");
    EXPECT_EQ(state.EntryCount, 3);
    EXPECT_EQ(state.CurrentEntry, 1);
}

TEST_F(EntryBook, StampingAgainTakesTheBoxesAsTheyAreThen) {
    state.EntryCount = 1;
    host.memo = "first";
    host.page = "draft";
    SaveLastEntry(context, host.shownPage());
    const std::string firstDate = state.Entries[0].DateText;

    host.memo = "second";
    host.page = "final";
    SaveLastEntry(context, host.shownPage());
    EXPECT_EQ(state.Entries[0].DateText, firstDate);
    EXPECT_EQ(state.Entries[0].Memo, "second");
    EXPECT_EQ(state.Entries[0].PageText, "final");

    // Past midnight the same page takes the new day; no page is added.
    clock.setToday("2024-03-06");
    SaveLastEntry(context, host.shownPage());
    EXPECT_EQ(state.Entries[0].DateText, "Wednesday, 6 March 2024");
    EXPECT_EQ(state.EntryCount, 1);
    EXPECT_TRUE(state.Entries[1].DateText.empty());
}

TEST_F(EntryBook, AnEmptyBookIsNotStamped) {
    host.memo = "memo";
    host.page = "page";
    // The last page's index would be -1 or -2 here, so the count has to be tested before the table
    // is indexed.
    for (const std::int32_t count : {0, -1}) {
        state.EntryCount = count;
        SaveLastEntry(context, host.shownPage());
        for (const auto& entry : state.Entries) {
            ASSERT_TRUE(entry.Memo.empty() && entry.PageText.empty() && entry.DateText.empty());
        }
    }
}

TEST_F(EntryBook, ABookBeyondTheClassicTableStampsItsLastPage) {
    // The table is resized along with the count, since the last page is looked up at EntryCount -
    // 1 and that slot must exist.
    state.EntryCount = AppState::ClassicTableSize + 5;
    state.Entries.resize(static_cast<std::size_t>(state.EntryCount));
    host.page = "page 10006";
    SaveLastEntry(context, host.shownPage());
    EXPECT_EQ(state.Entries.back().PageText, "page 10006");

    state.Entries.back().PageText += "\r\n\r\n";
    RemoveTrailingCRLFs(state);
    EXPECT_EQ(state.Entries.back().PageText, "page 10006");
}

} // namespace
} // namespace wrenfold
