/*
 * Runs SaveWork on diaries in a test folder and checks what it leaves in the files, in the book
 * and in the host's log and warnings. A test gets its book either from setBook or by writing a
 * diary file and loading it, sets the window's text in host.page, saves, and compares the diary's
 * bytes with those plainFile or encipheredFile build from the expected pages. Where a change made
 * by another program is tested, the load has to come before the change, because the save judges
 * the file against what this run last read or wrote. Failures are brought about by putting paths
 * in files.failWrite.
 */
#include "storage/DiaryFile.h"

#include "storage/Percent.h"
#include "support/DiaryRig.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace wrenfold {
namespace {

using test::DiaryRig;
using test::encipheredFile;
using test::plainFile;

const std::string Monday = "Monday, 4 March 2024";
// The date a save stamps on today's page here, so the expected files hold only while the rig's
// clock stands on this day.
const std::string Today = "Tuesday, 5 March 2024";

// An entry is given as text, date, memo, while plainFile takes memo, date, text. The last entry
// plays the part of today's page.
std::vector<DiaryEntry> pages(std::size_t count) {
    std::vector<DiaryEntry> book;
    for (std::size_t i = 0; i < count; ++i) {
        book.push_back({"page " + std::to_string(i + 1), "2024-03-04", "memo"});
    }
    return book;
}

TEST(DiaryFileSave, PercentagesRoundToTheNearestWithAHalfGoingUp) {
    struct Case {
        std::int64_t part;
        std::int64_t whole;
        const char* shown;
    };
    // Halves go up: 1 of 8 is 12.5 and shows 13, and 1 of 200 is 0.5 and shows 1. A result that
    // rounds to zero gives an empty text, not "0": 1 of 201 is just under 0.5. A whole of zero or
    // less gives an empty text too, and a part larger than the whole is not capped at 100.
    const Case cases[] = {
        {0, 4, ""},    {1, 4, "25"},          {1, 3, "33"},        {2, 3, "67"},
        {1, 8, "13"},  {3, 8, "38"},          {1, 200, "1"},       {1, 201, ""},
        {4, 4, "100"}, {5, 4, "125"},         {7, 2, "350"},       {1, 0, ""},
        {1, -5, ""},   {10000, 10001, "100"}, {9949, 10001, "99"}, {32767, 1, "3276700"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PercentText(c.part, c.whole), c.shown) << c.part << " of " << c.whole;
    }
}

TEST(DiaryFileSave, TheProgressDisplayOfAnEncipheredSave) {
    struct Case {
        std::size_t pages;
        std::vector<std::string> log;
    };
    // The percentage counts the pages already done as each page begins, so four pages show 0, 25,
    // 50 and 75, and 100 is never shown. The first step has no number before its sign because
    // PercentText returns an empty text for zero.
    const Case cases[] = {
        {4,
         {"busy", "caption:Enciphering diary.", "show:Enciphering your diary.",
          "caption:Enciphering diary %", "progress:% complete", "caption:Enciphering diary 25%",
          "progress:25% complete", "caption:Enciphering diary 50%", "progress:50% complete",
          "caption:Enciphering diary 75%", "progress:75% complete", "hide", "default pointer"}},
        {3,
         {"busy", "caption:Enciphering diary.", "show:Enciphering your diary.",
          "caption:Enciphering diary %", "progress:% complete", "caption:Enciphering diary 33%",
          "progress:33% complete", "caption:Enciphering diary 67%", "progress:67% complete", "hide",
          "default pointer"}},
        {1,
         {"busy", "caption:Enciphering diary.", "show:Enciphering your diary.",
          "caption:Enciphering diary %", "progress:% complete", "hide", "default pointer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        DiaryRig rig;
        rig.setBook(pages(c.pages));
        rig.state.EncipherOn = true;
        ASSERT_TRUE(SaveWork(rig.context, true, rig.host.shownPage()));
        EXPECT_EQ(rig.host.log, c.log);
    }
}

TEST(DiaryFileSave, OnlyAnEncipheredSaveThatIsToldShowsProgress) {
    struct Case {
        bool enciphered;
        bool tellThem;
    };
    // Indexed by the enciphered flag: slot 1 gets the enciphered file, and slot 0 gets both plain
    // ones in turn, so the last plain save is the one checked below.
    std::string bytesOf[2];
    for (const Case c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
        DiaryRig rig;
        rig.setBook(pages(4));
        rig.state.EncipherOn = c.enciphered;
        ASSERT_TRUE(SaveWork(rig.context, c.tellThem, rig.host.shownPage()));
        EXPECT_EQ(rig.host.log, (std::vector<std::string>{"busy", "default pointer"}));
        bytesOf[c.enciphered] = rig.diary();
    }
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the file begins with that line.
    EXPECT_EQ(bytesOf[true].rfind("msvcrt.dll\r\n", 0), 0u);
    EXPECT_EQ(bytesOf[false].rfind("memo\r\n", 0), 0u);

    // Told or not, an enciphered save writes the same file.
    DiaryRig told;
    told.setBook(pages(4));
    told.state.EncipherOn = true;
    ASSERT_TRUE(SaveWork(told.context, true, told.host.shownPage()));
    // Two separate rigs can agree byte for byte only if enciphering the same book gives the same
    // output each time.
    EXPECT_EQ(told.diary(), bytesOf[true]);
}

TEST(DiaryFileSave, TodaysPageIsTakenFromTheWindowOnlyWhileItIsShown) {
    DiaryRig rig;
    rig.setBook({{"yesterday", "2024-03-04", "m1"}, {"as stamped before", Monday, "m2"}});
    rig.host.page = "the window holds an earlier page";
    // CurrentEntry counts from 1, so this shows the first of two pages. The window's text then
    // belongs to an earlier page and must not be taken for today's; the last entry keeps its text,
    // its memo and even its old date.
    rig.state.CurrentEntry = 1;
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    EXPECT_EQ(rig.diary(),
              plainFile({{"m1", Monday, {"yesterday"}}, {"m2", Monday, {"as stamped before"}}}));

    // Now the last page is shown, so the save takes its text and memo from the window, stamps it
    // with today's date and cuts the blank lines at its end.
    rig.state.CurrentEntry = 2;
    rig.host.page = "typed today\r\n\r\n";
    rig.host.memo = "new memo";
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    EXPECT_EQ(rig.diary(),
              plainFile({{"m1", Monday, {"yesterday"}}, {"new memo", Today, {"typed today"}}}));
    EXPECT_EQ(rig.state.Entries[1].PageText, "typed today") << "the book is trimmed as well";
}

TEST(DiaryFileSave, AnEmptyBookWritesNothing) {
    DiaryRig rig;
    rig.host.page = "text";
    // With no book set and nothing loaded there is no entry to write, so SaveWork returns false
    // before it touches the host: the log lacks even the busy pointer.
    EXPECT_FALSE(SaveWork(rig.context, true, rig.host.shownPage()));
    EXPECT_FALSE(test::fileExists(rig.state.DiaryPath));
    EXPECT_FALSE(test::fileExists(rig.state.TempPath));
    EXPECT_TRUE(rig.host.log.empty());
}

TEST(DiaryFileSave, TheDiaryAndTheTemporaryFileArePrivateAndAlike) {
    DiaryRig rig;
    // Both files start out readable by others, so the mode checks below fail if a save keeps the
    // permissions it finds.
    test::writeBytes(rig.state.TempPath, "another user's longer save, left in place......");
    ::chmod(rig.state.TempPath.c_str(), 0644);
    rig.setDiary(plainFile({{"m", Monday, {"p"}}}));
    ::chmod(rig.state.DiaryPath.c_str(), 0644);
    rig.load();
    rig.host.page = "today";
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    EXPECT_EQ(test::readBytes(rig.state.TempPath), rig.diary());
    EXPECT_EQ(test::modeOf(rig.state.DiaryPath), 0600u);
    EXPECT_EQ(test::modeOf(rig.state.TempPath), 0600u);
    // Any helper file used while writing has to be gone once the save returns.
    EXPECT_TRUE(test::siblingsBeside(rig.state.DiaryPath).empty());
    EXPECT_TRUE(test::siblingsBeside(rig.state.TempPath).empty());
}

TEST(DiaryFileSave, AChangedCipherChoiceConvertsTheDiaryAtTheNextSave) {
    DiaryRig rig;
    rig.setDiary(plainFile({{"m", Monday, {"p"}}}));
    rig.load(); // the choice is "No"
    rig.host.page = "today";
    rig.state.EncipherOn = true; // the preferences dialog's OK with "Yes"
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    // The diary ended on Monday, so the load added an empty page for today; that is why one stored
    // page becomes two here.
    EXPECT_EQ(rig.diary(), encipheredFile({{"m", Monday, {"p"}}, {"", Today, {"today"}}}));

    rig.restart();
    // No preferences are read in this test, so the stored count is set by hand to match the two
    // pages in the file. The second of them is already today's, so this load adds none.
    rig.state.StoredEntryCount = 2;
    rig.load();
    EXPECT_EQ(rig.host.logged("show:"), (std::vector<std::string>{"show:Deciphering your diary."}));
    EXPECT_EQ(rig.state.EntryCount, 2);
}

// Something else (a sync tool, a restore from a backup) wrote the diary file after this run
// read it: the save keeps that version beside the diary and says so.
TEST(DiaryFileSave, AVersionWrittenElsewhereIsKeptBeforeTheSaveReplacesIt) {
    struct Case {
        const char* what;
        std::function<void(DiaryRig&)> change; // after the load
    };
    const std::string loaded = plainFile({{"m", Monday, {"p"}}});
    const std::string other = plainFile({{"m", Monday, {"restored from a backup"}}});
    const Case cases[] = {
        {"rewritten in place", [&](DiaryRig& rig) { rig.setDiary(other); }},
        {"replaced by a file of the same size and time",
         [&](DiaryRig& rig) {
             // One letter replaces another, so the length stays the same, and the times are copied
             // below to the nanosecond. A save that compared only size and modification time would
             // miss the change and lose this page.
             const std::string same = plainFile({{"m", Monday, {"q"}}});
             struct stat before {};
             ::stat(rig.state.DiaryPath.c_str(), &before);
             const std::string replacement = rig.state.DiaryPath + ".new";
             test::writeBytes(replacement, same);
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ::utimensat(AT_FDCWD, replacement.c_str(), times, 0);
             std::filesystem::rename(replacement, rig.state.DiaryPath);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiaryRig rig;
        rig.setDiary(loaded);
        rig.load();
        c.change(rig);
        // Read before the save, since the save replaces these bytes and the copy must equal them.
        const std::string changed = rig.diary();
        rig.host.page = "today";
        ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
        const std::string copy = rig.state.DiaryPath + ".changed";
        EXPECT_EQ(test::readBytes(copy), changed);
        ASSERT_EQ(rig.host.warnings.size(), 1u);
        EXPECT_NE(rig.host.warnings[0].find("changed by another program"), std::string::npos);
        EXPECT_NE(rig.host.warnings[0].find(copy), std::string::npos);
        // The other program's pages are not merged: the diary gets this run's book, and the other
        // version lives on only in the copy.
        EXPECT_EQ(rig.diary(), plainFile({{"m", Monday, {"p"}}, {"", Today, {"today"}}}));

        // The next save finds the file as this run wrote it: nothing more is kept.
        rig.host.warnings.clear();
        rig.host.page = "more";
        // The first save has to renew what the run knows of the file; if it still compared with
        // the state at the load, it would take its own write for a foreign one.
        ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
        EXPECT_TRUE(rig.host.warnings.empty());
        EXPECT_FALSE(test::fileExists(copy + "-2"));
    }
}

TEST(DiaryFileSave, ADiaryThatAppearedAfterTheLoadIsKept) {
    DiaryRig rig;
    // Finding no file is also a state to remember: a diary that turns up later counts as a change.
    // The book holds only today's page, so without the copy the synced page would be lost.
    rig.load(); // no diary yet
    const std::string synced = plainFile({{"from", Monday, {"another machine"}}});
    rig.setDiary(synced);
    rig.host.page = "today";
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    EXPECT_EQ(test::readBytes(rig.state.DiaryPath + ".changed"), synced);
    EXPECT_EQ(rig.host.warnings.size(), 1u);
}

TEST(DiaryFileSave, AFailedSaveKeepsTheDiaryAndTheBookAndSaysWhatFailed) {
    {
        DiaryRig rig;
        const std::string before = plainFile({{"m", Monday, {"p"}}});
        rig.setDiary(before);
        rig.load();
        rig.host.page = "precious words";
        rig.files.failWrite = {rig.state.DiaryPath};
        EXPECT_FALSE(SaveWork(rig.context, true, rig.host.shownPage()));
        ASSERT_EQ(rig.host.warnings.size(), 1u);
        EXPECT_NE(rig.host.warnings[0].find("could not save"), std::string::npos);
        EXPECT_NE(rig.host.warnings[0].find("No space left"), std::string::npos);
        EXPECT_NE(rig.host.warnings[0].find("is as it was"), std::string::npos);
        EXPECT_EQ(rig.diary(), before);
        // The typed page goes into the book even though the write fails, so the next save can
        // still write it.
        EXPECT_EQ(rig.state.Entries[1].PageText, "precious words");
        // The busy pointer has to be taken back on the failing path as well.
        EXPECT_FALSE(rig.host.busy);

        rig.files.failWrite.clear();
        rig.host.warnings.clear();
        EXPECT_TRUE(SaveWork(rig.context, true, rig.host.shownPage()));
        EXPECT_TRUE(rig.host.warnings.empty()) << "a failed save is no change made elsewhere";
        EXPECT_EQ(rig.diary(), plainFile({{"m", Monday, {"p"}}, {"", Today, {"precious words"}}}));
    }
}

// The temporary file is a copy that every user of the folder shares: when it cannot be
// written, the diary is saved all the same, and the user hears of it once in the run.
TEST(DiaryFileSave, ATemporaryFileThatCannotBeWrittenIsToldOnceAndTheDiaryIsSaved) {
    DiaryRig rig;
    rig.setDiary(plainFile({{"m", Monday, {"p"}}}));
    rig.load();
    rig.files.failWrite = {rig.state.TempPath};
    for (const char* page : {"first words", "second words"}) {
        rig.host.page = page;
        EXPECT_TRUE(SaveWork(rig.context, true, rig.host.shownPage())) << page;
        EXPECT_EQ(rig.diary(), plainFile({{"m", Monday, {"p"}}, {"", Today, {page}}}));
    }
    // The warnings are not cleared between the two saves, so a single one shows that the second
    // failure stayed silent.
    ASSERT_EQ(rig.host.warnings.size(), 1u);
    EXPECT_NE(rig.host.warnings[0].find(rig.state.TempPath), std::string::npos);
    EXPECT_NE(rig.host.warnings[0].find("No space left"), std::string::npos);
    EXPECT_NE(rig.host.warnings[0].find("saved as usual"), std::string::npos);
}

// When the diary file cannot be written either, the user hears one true thing: the diary was
// not saved. The temporary file's failure waits for the next save that succeeds.
TEST(DiaryFileSave, WhenTheSaveFailsTooTheTemporaryFileIsToldAtTheNextSave) {
    DiaryRig rig;
    const std::string before = plainFile({{"m", Monday, {"p"}}});
    rig.setDiary(before);
    rig.load();
    // Both writes fail in the same save, yet only the diary's failure may be told: the other
    // message says the diary was saved, which would be untrue here.
    rig.files.failWrite = {rig.state.TempPath, rig.state.DiaryPath};
    rig.host.page = "first words";
    EXPECT_FALSE(SaveWork(rig.context, true, rig.host.shownPage()));
    ASSERT_EQ(rig.host.warnings.size(), 1u);
    EXPECT_NE(rig.host.warnings[0].find("could not save your diary"), std::string::npos);
    EXPECT_EQ(rig.host.warnings[0].find("saved as usual"), std::string::npos)
        << rig.host.warnings[0];
    EXPECT_EQ(rig.diary(), before);

    // Only the temporary file fails now. Its earlier failure was never told, so the one warning
    // allowed in a run is still to come.
    rig.files.failWrite = {rig.state.TempPath};
    EXPECT_TRUE(SaveWork(rig.context, true, rig.host.shownPage()));
    // The first save's warning is still in the list, so the new one is at index 1.
    ASSERT_EQ(rig.host.warnings.size(), 2u);
    EXPECT_NE(rig.host.warnings[1].find(rig.state.TempPath), std::string::npos);
    EXPECT_NE(rig.host.warnings[1].find("saved as usual"), std::string::npos);
    EXPECT_EQ(rig.diary(), plainFile({{"m", Monday, {"p"}}, {"", Today, {"first words"}}}));
}

} // namespace
} // namespace wrenfold
