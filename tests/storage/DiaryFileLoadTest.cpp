/*
 * Loads diaries through a rig that stands in for the screen, the clock and the disk, then checks
 * the book, the host's log and the files left behind. Most tests choose the state and the cipher
 * choice, write the diary's bytes, call load and compare; two go on to save, so that a faulty
 * count or page would show in the written file too. The diary has to be written before load, while
 * settings such as StoredEntryCount must be in place by then because the progress text depends on
 * them. Entries is indexed from 0 but CurrentEntry counts from 1, so a book of four pages has its
 * last at Entries[3].
 */
#include "storage/DiaryFile.h"

#include "support/DiaryRig.h"

#include <gtest/gtest.h>

namespace wrenfold {
namespace {

using test::DiaryRig;
using test::encipheredFile;
using test::FilePage;
using test::plainFile;

const std::string Sunday = "Sunday, 3 March 2024";
const std::string Monday = "Monday, 4 March 2024";
// Has to be the day the rig's clock gives: load compares the last page's date with it to decide
// whether to add a page, and a save stamps today's page with this text.
const std::string Today = "Tuesday, 5 March 2024";

// The date of the last page is left open because it decides how many entries a load yields: four
// if it reads as today, otherwise five. That page has two lines, so a load must also show that it
// joins them with CR LF and ends the last one with CR LF.
std::vector<FilePage> fourPages(const std::string& lastDate) {
    return {{"m1", "Friday, 1 March 2024", {"p1"}},
            {"m2", "Saturday, 2 March 2024", {"p2"}},
            {"m3", Sunday, {"p3"}},
            {"m4", lastDate, {"p4 line 1", "p4 line 2"}}};
}

TEST(DiaryFileLoad, WithoutADiaryFileTheBookIsOneEmptyPage) {
    for (const bool choice : {false, true}) {
        DiaryRig rig;
        rig.host.cipher = choice;
        // Starts from a count that the load must not leave, so the 1 below has to come from load
        // itself.
        rig.state.EntryCount = 0;
        rig.load();
        EXPECT_EQ(rig.state.EntryCount, 1);
        EXPECT_EQ(rig.state.CurrentEntry, 1);
        EXPECT_EQ(rig.state.Entries[0], DiaryEntry{});
        EXPECT_EQ(rig.state.EncipherOn, choice);
        // The progress window must not appear when there is nothing to decipher; the pointer is
        // checked separately as the last thing logged.
        EXPECT_EQ(rig.host.loadLog(), (std::vector<std::string>{"busy", "display"}));
        EXPECT_EQ(rig.host.log.back(), "default pointer");
        EXPECT_FALSE(test::fileExists(rig.state.DiaryPath)) << "loading writes no diary";
    }
}

TEST(DiaryFileLoad, TodaysPageIsTheLastStoredPageOrANewOne) {
    struct Case {
        const char* what;
        std::string lastDate;
        std::int32_t entryCount;
    };
    const Case cases[] = {
        {"a second start on the same day", Today, 4},
        {"the last page is dated an earlier day", Monday, 5},
        {"the last page's date is empty", "", 5},
        {"the last page's date reads as today in another form", "5/3/24", 4},
    };
    for (const Case& c : cases) {
        for (const bool enciphered : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (enciphered ? ", enciphered" : ", plain"));
            DiaryRig rig;
            // Makes the clock read this short form as 5 March 2024, so the last case matches by
            // day and not by spelling. The stored text must still come back unchanged, as the
            // comparison with lastDate shows.
            rig.clock.alias("5/3/24", "2024-03-05");
            rig.setDiary(enciphered ? encipheredFile(fourPages(c.lastDate))
                                    : plainFile(fourPages(c.lastDate)));
            rig.load();
            EXPECT_EQ(rig.state.EntryCount, c.entryCount);
            EXPECT_EQ(rig.state.CurrentEntry, c.entryCount);
            EXPECT_EQ(rig.state.Entries[3],
                      (DiaryEntry{"p4 line 1\r\np4 line 2\r\n", c.lastDate, "m4"}));
            EXPECT_EQ(rig.state.Entries[0], (DiaryEntry{"p1\r\n", "Friday, 1 March 2024", "m1"}));
            // Also read when the count is 4, so the table must hold an empty slot past the last
            // counted entry.
            EXPECT_EQ(rig.state.Entries[4], DiaryEntry{}) << "the new page is empty";
            EXPECT_TRUE(rig.host.warnings.empty());
        }
    }
}

TEST(DiaryFileLoad, OnlyAnEncipheredFileShowsTheProgressWindow) {
    DiaryRig plain;
    // A count of 4 would give percentages if the file were enciphered, so the missing progress
    // lines are due to the plain form and not to a zero count.
    plain.state.StoredEntryCount = 4;
    plain.setDiary(plainFile(fourPages(Monday)));
    plain.load();
    EXPECT_EQ(plain.host.loadLog(), (std::vector<std::string>{"busy", "display"}));

    DiaryRig enciphered;
    enciphered.state.StoredEntryCount = 4;
    enciphered.setDiary(encipheredFile(fourPages(Monday)));
    enciphered.load();
    EXPECT_EQ(
        enciphered.host.loadLog(),
        (std::vector<std::string>{"busy", "show:Deciphering your diary.", "progress:25% complete",
                                  "progress:50% complete", "progress:75% complete",
                                  "progress:100% complete", "hide", "display"}));
    EXPECT_EQ(enciphered.host.log.back(), "default pointer");
}

// Each step shows pages read so far * 100 / stored count, rounded to the nearest whole with halves
// going up: 1 of 8 is 12.5 and shows 13. The count is not checked against the file, so 4 pages
// against a stored 2 reach 200%. A result that rounds to 0 shows no digits: with 401, page 2 gives
// 0.499 and page 3 gives 0.748, which shows 1.
TEST(DiaryFileLoad, PercentagesFollowTheStoredEntryCount) {
    struct Case {
        std::int32_t stored;
        std::vector<std::string> progress;
    };
    const Case cases[] = {
        {0, {}}, // the percentage line stays empty throughout
        {-3, {}},
        {2,
         {"progress:50% complete", "progress:100% complete", "progress:150% complete",
          "progress:200% complete"}},
        {3,
         {"progress:33% complete", "progress:67% complete", "progress:100% complete",
          "progress:133% complete"}},
        {8,
         {"progress:13% complete", "progress:25% complete", "progress:38% complete",
          "progress:50% complete"}},
        {401,
         {"progress:% complete", "progress:% complete", "progress:1% complete",
          "progress:1% complete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        DiaryRig rig;
        rig.state.StoredEntryCount = c.stored;
        rig.setDiary(encipheredFile(fourPages(Monday)));
        rig.load();
        EXPECT_EQ(rig.host.logged("progress:"), c.progress);
        // Holds for a stored count of 0 or less too: the window still opens and closes once, just
        // without percentages.
        EXPECT_EQ(rig.host.logged("show:").size(), 1u);
        EXPECT_EQ(rig.host.logged("hide").size(), 1u);
    }
}

TEST(DiaryFileLoad, EncipherOnIsTheCipherChoiceAfterwardsWhateverTheFileWas) {
    for (const bool enciphered : {false, true}) {
        for (const bool choice : {false, true}) {
            DiaryRig rig;
            rig.host.cipher = choice;
            // Set to the opposite of the choice, so the test fails if load leaves the old value in
            // place.
            rig.state.EncipherOn = !choice;
            rig.setDiary(enciphered ? encipheredFile(fourPages(Monday))
                                    : plainFile(fourPages(Monday)));
            rig.load();
            EXPECT_EQ(rig.state.EncipherOn, choice);
            EXPECT_EQ(rig.state.EntryCount, 5);
        }
    }
}

// More pages than the classic table of 10001 records: none is lost.
TEST(DiaryFileLoad, ADiaryOfMorePagesThanTheTableKeepsThemAll) {
    struct Case {
        std::size_t pages;
        bool lastIsToday;
        std::int32_t entryCount;
    };
    // An earlier last date adds a page for today, so 10001 becomes 10002 and 10005 becomes 10006;
    // with a last page of today, 10002 stays 10002.
    for (const Case& c :
         {Case{10001, false, 10002}, Case{10002, true, 10002}, Case{10005, false, 10006}}) {
        SCOPED_TRACE(c.pages);
        std::vector<FilePage> pages;
        for (std::size_t i = 0; i < c.pages; ++i) {
            pages.push_back(
                {"memo " + std::to_string(i + 1), Sunday, {"page " + std::to_string(i + 1)}});
        }
        if (c.lastIsToday) {
            pages.back().date = Today;
        }
        DiaryRig rig;
        rig.setDiary(encipheredFile(pages));
        rig.load();
        EXPECT_TRUE(rig.host.warnings.empty());
        ASSERT_EQ(rig.state.EntryCount, c.entryCount);
        // Stops the test before the indexing below could run past the end of the table.
        ASSERT_GE(rig.state.Entries.size(), static_cast<std::size_t>(c.entryCount));
        EXPECT_EQ(rig.state.Entries[c.pages - 1].Memo, "memo " + std::to_string(c.pages));
        // Index 10000 is page 10001, which all three cases have.
        EXPECT_EQ(rig.state.Entries[10000].PageText, "page 10001\r\n");

        // The save writes every page back.
        rig.host.page = "today";
        rig.state.EncipherOn = false;
        ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
        rig.restart();
        rig.load();
        // The count does not grow on the second load, because the save stamped the last page with
        // today's date and load takes it up again.
        EXPECT_EQ(rig.state.EntryCount, static_cast<std::int32_t>(c.entryCount));
        EXPECT_EQ(rig.state.Entries[static_cast<std::size_t>(c.entryCount) - 1].PageText,
                  "today\r\n");
    }
}

TEST(DiaryFileLoad, ASiblingThatAnInterruptedSaveLeftIsRemoved) {
    DiaryRig rig;
    rig.setDiary(plainFile(fourPages(Monday)));
    // Siblings as this version names them, as earlier ones did, of the diary, of a kept copy,
    // of the preferences file and of the temporary file.
    const std::string folder = rig.folder.path();
    const std::vector<std::string> siblings = {
        folder + "/.anna.dry.saving-a1B2c3", folder + "/.anna.dry.saving",
        folder + "/.anna.dry.changed.saving-zzzzzz", folder + "/.anna.prf.saving-000000",
        folder + "/.temp.tmp.saving-Qx7pLm"};
    for (const auto& sibling : siblings) {
        test::writeBytes(sibling, "half a file");
    }
    rig.load();
    for (const auto& sibling : siblings) {
        EXPECT_FALSE(test::fileExists(sibling)) << sibling;
    }
    // Four stored pages and a new one for today: clearing the siblings leaves the diary itself
    // readable.
    EXPECT_EQ(rig.state.EntryCount, 5);
    EXPECT_TRUE(rig.host.warnings.empty());
}

// The caller passes what probing the file found; a file that turns out to be there and
// readable is read all the same rather than replaced by a new diary.
TEST(DiaryFileLoad, AFileTheProbeMissedIsReadAllTheSame) {
    DiaryRig rig;
    rig.setDiary(plainFile(fourPages(Monday)));
    // False says that the probe found no file, though one is there.
    rig.load(false);
    EXPECT_EQ(rig.state.EntryCount, 5);
    EXPECT_EQ(rig.state.Entries[0].Memo, "m1");

    // An empty file of a diary of which nothing tells is damage all the same: told, and kept
    // as a copy; the diary starts afresh in it.
    DiaryRig empty;
    empty.setDiary("");
    empty.load(false);
    EXPECT_EQ(empty.state.EntryCount, 1);
    ASSERT_EQ(empty.host.warnings.size(), 1u);
    EXPECT_NE(empty.host.warnings[0].find("is empty"), std::string::npos);
    EXPECT_TRUE(test::fileExists(empty.state.DiaryPath + ".damaged"));
    empty.host.warnings.clear();
    empty.host.page = "first words";
    EXPECT_TRUE(SaveWork(empty.context, false, empty.host.shownPage()));
    // The damaged file is replaced by one page with an empty memo, stamped with today's date by
    // the save.
    EXPECT_EQ(empty.diary(), plainFile({{"", Today, {"first words"}}}));
}

} // namespace
} // namespace wrenfold
