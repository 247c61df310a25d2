#include "storage/DiaryFile.h"

#include "support/DiaryTestHost.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace wrenfold {
namespace {

using test::DiaryRig;
using test::encipheredFile;
using test::plainFile;
using test::Terminator;

const std::string Sunday = "Sunday, 3 March 2024";
const std::string Monday = "Monday, 4 March 2024";
const std::string Today = "Tuesday, 5 March 2024";

std::string enc(const std::string& text) {
    return Encipher(true, text) + "\r\n";
}
std::string line(const std::string& text) {
    return text + "\r\n";
}

// Every kind of damage: what the load keeps, and what it tells.
TEST(DiaryFileDamage, EveryDamagedFileKeepsWhatItHoldsAndSaysSo) {
    const std::string wholePlain = plainFile({{"m1", Monday, {"p1"}}});
    const std::string wholeEnc = encipheredFile({{"m1", Monday, {"p1"}}});
    const DiaryEntry first{"p1\r\n", Monday, "m1"};
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<DiaryEntry> pages; // the pages read
        std::string told;              // part of the message
    };
    const std::vector<Case> cases = {
        {"plain, only a first line",
         line("lonely memo"),
         {{"", "", "lonely memo"}},
         "its last page is cut short"},
        {"enciphered, only the marker", line("msvcrt.dll"), {}, "it holds no complete page"},
        {"enciphered, the marker and one more line",
         line("msvcrt.dll") + enc("a memo"),
         {{"", "", "a memo"}},
         "cut short"},
        {"plain, ends inside a page",
         wholePlain + line("m2") + line(Sunday) + line("half") + "a line without its end",
         {first, {"half\r\na line without its end\r\n", Sunday, "m2"}},
         "cut short"},
        {"enciphered, ends inside a page",
         wholeEnc + enc("m2") + enc(Sunday) + enc("half"),
         {first, {"half\r\n", Sunday, "m2"}},
         "cut short"},
        {"enciphered, ends after a date",
         wholeEnc + enc("m2") + enc(Sunday),
         {first, {"", Sunday, "m2"}},
         "cut short"},
        {"plain, an empty line after the last page",
         wholePlain + "\r\n",
         {first},
         "empty lines after its last page"},
        {"enciphered, empty lines after the last page",
         wholeEnc + "\r\n\r\n\r\n",
         {first},
         "empty lines after its last page"},
        {"plain, text after the last page",
         wholePlain + line("stray words"),
         {first, {"", "", "stray words"}},
         "cut short"},
        {"enciphered, a line that cannot be enciphered text",
         line("msvcrt.dll") + enc("m1") + enc(Monday) + "\t\x01" + enc("p1").substr(2) +
             enc(Terminator),
         {{std::string("\t\x01", 2), Monday, "m1"}},
         "could not be deciphered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiaryRig rig;
        rig.setDiary(c.bytes);
        rig.load();

        ASSERT_EQ(rig.host.warnings.size(), 1u);
        const std::string& message = rig.host.warnings[0];
        EXPECT_NE(message.find("is damaged"), std::string::npos) << message;
        EXPECT_NE(message.find(c.told), std::string::npos) << message;
        const std::string count =
            std::to_string(c.pages.size()) + (c.pages.size() == 1 ? " page " : " pages ");
        EXPECT_NE(message.find("read " + count), std::string::npos) << message;

        const std::size_t read = c.pages.size();
        ASSERT_EQ(rig.state.EntryCount, static_cast<std::int32_t>(read + 1))
            << "no page is dated today, so a new one follows";
        for (std::size_t i = 0; i < read; ++i) {
            if (c.pages[i].PageText.find('\t') == 0) {
                // The damaged characters are left out; the rest is deciphered.
                EXPECT_EQ(rig.state.Entries[i].Memo, c.pages[i].Memo);
                EXPECT_EQ(rig.state.Entries[i].PageText, "\r\n");
                continue;
            }
            EXPECT_EQ(rig.state.Entries[i], c.pages[i]) << "page " << i + 1;
        }
        EXPECT_EQ(rig.state.Entries[read], DiaryEntry{});

        // The damaged file is kept, byte for byte, before any save replaces it.
        const std::string copy = rig.state.DiaryPath + ".damaged";
        EXPECT_NE(message.find(copy), std::string::npos) << message;
        EXPECT_EQ(test::readBytes(copy), c.bytes);
        EXPECT_EQ(test::modeOf(copy), 0600u);
        EXPECT_EQ(rig.diary(), c.bytes) << "loading does not touch the diary file";

        rig.host.page = "today";
        rig.host.warnings.clear();
        EXPECT_TRUE(SaveWork(rig.context, false));
        EXPECT_TRUE(rig.host.warnings.empty());
        EXPECT_EQ(test::readBytes(copy), c.bytes);
        rig.restart();
        rig.load();
        EXPECT_TRUE(rig.host.warnings.empty()) << "the saved diary is whole";
        EXPECT_EQ(rig.state.EntryCount, static_cast<std::int32_t>(read + 1));
    }
}

TEST(DiaryFileDamage, APageCutShortThatIsDatedTodayIsTodaysPage) {
    DiaryRig rig;
    rig.setDiary(plainFile({{"m1", Monday, {"p1"}}}) + line("m2") + line(Today) + line("half"));
    rig.load();
    EXPECT_EQ(rig.host.warnings.size(), 1u);
    ASSERT_EQ(rig.state.EntryCount, 2);
    EXPECT_EQ(rig.state.CurrentEntry, 2);
    EXPECT_EQ(rig.state.Entries[1], (DiaryEntry{"half\r\n", Today, "m2"}));
}

TEST(DiaryFileDamage, TheSameDamagedFileKeepsOneCopyAndADifferentOneAnother) {
    DiaryRig rig;
    const std::string damaged = plainFile({{"m1", Monday, {"p1"}}}) + "cut";
    rig.setDiary(damaged);
    rig.load();
    rig.restart();
    rig.load(); // a second start without a save in between
    const std::string copy = rig.state.DiaryPath + ".damaged";
    EXPECT_NE(rig.host.warnings.at(0).find("\"" + copy + "\""), std::string::npos);
    EXPECT_FALSE(test::fileExists(copy + "-2"));

    const std::string other = damaged + "\r\nmore";
    rig.setDiary(other);
    rig.restart();
    rig.load();
    EXPECT_EQ(test::readBytes(copy), damaged);
    EXPECT_EQ(test::readBytes(copy + "-2"), other);
}

TEST(DiaryFileDamage, ADamagedFileIsNotReplacedUntilItsCopyIsKept) {
    DiaryRig rig;
    const std::string damaged = encipheredFile({{"m1", Monday, {"p1"}}}) + enc("cut");
    const std::string copy = rig.state.DiaryPath + ".damaged";
    rig.setDiary(damaged);
    rig.files.failWrite = {copy};
    rig.load();
    ASSERT_EQ(rig.host.warnings.size(), 1u);
    EXPECT_NE(rig.host.warnings[0].find("will not save over it"), std::string::npos);

    rig.host.page = "today";
    rig.host.warnings.clear();
    EXPECT_FALSE(SaveWork(rig.context, false));
    ASSERT_EQ(rig.host.warnings.size(), 1u);
    EXPECT_NE(rig.host.warnings[0].find("could not save"), std::string::npos);
    EXPECT_EQ(rig.diary(), damaged);
    EXPECT_EQ(rig.state.Entries[2].PageText, "today") << "the book stays in memory";

    rig.files.failWrite.clear();
    rig.host.warnings.clear();
    EXPECT_TRUE(SaveWork(rig.context, false));
    EXPECT_TRUE(rig.host.warnings.empty());
    EXPECT_EQ(test::readBytes(copy), damaged);
    EXPECT_NE(rig.diary(), damaged);
}

// A diary file that is there but cannot be read is never replaced by a new diary.
TEST(DiaryFileDamage, AnUnreadableDiaryIsNeverSavedOver) {
    struct Case {
        const char* what;
        bool directory; // else reading fails
    };
    for (const Case& c :
         {Case{"a folder in the diary file's place", true}, Case{"reading fails", false}}) {
        SCOPED_TRACE(c.what);
        DiaryRig rig;
        const std::string diary = plainFile({{"m1", Monday, {"p1"}}});
        if (c.directory) {
            std::filesystem::create_directory(rig.state.DiaryPath);
        } else {
            rig.setDiary(diary);
            rig.files.failRead = {rig.state.DiaryPath};
        }
        rig.load(!c.directory);
        ASSERT_EQ(rig.host.warnings.size(), 1u);
        EXPECT_NE(rig.host.warnings[0].find("could not be read"), std::string::npos)
            << rig.host.warnings[0];
        EXPECT_NE(rig.host.warnings[0].find("will not save over"), std::string::npos);
        EXPECT_EQ(rig.state.EntryCount, 1);

        rig.host.page = "written today";
        rig.host.warnings.clear();
        EXPECT_FALSE(SaveWork(rig.context, true));
        ASSERT_EQ(rig.host.warnings.size(), 1u);
        EXPECT_NE(rig.host.warnings[0].find("does not save over it"), std::string::npos);
        if (c.directory) {
            EXPECT_TRUE(std::filesystem::is_directory(rig.state.DiaryPath));
        } else {
            EXPECT_EQ(rig.diary(), diary);
        }
        // This run's pages are not lost: they are saved beside the diary file.
        EXPECT_EQ(test::readBytes(rig.state.DiaryPath + ".unsaved"),
                  plainFile({{"", Today, {"written today"}}}));
        EXPECT_FALSE(test::fileExists(rig.state.TempPath));
    }
}

} // namespace
} // namespace wrenfold
