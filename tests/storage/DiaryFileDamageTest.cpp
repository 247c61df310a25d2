#include "storage/DiaryFile.h"

#include "storage/DiaryFormat.h"
#include "support/DiaryRig.h"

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
        EXPECT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
        EXPECT_TRUE(rig.host.warnings.empty());
        EXPECT_EQ(test::readBytes(copy), c.bytes);
        rig.restart();
        rig.load();
        EXPECT_TRUE(rig.host.warnings.empty()) << "the saved diary is whole";
        EXPECT_EQ(rig.state.EntryCount, static_cast<std::int32_t>(read + 1));
    }
}

// ---- One flipped bit ----

const std::string Saturday = "Saturday, 2 March 2024";

// Three pages. Both forms put the second page on the lines 5 (memo) to 8 (terminator), the
// lines counted from 0: the enciphered form has its marker first, the plain form two lines on
// the first page. The capitals M and J lie one bit away from CR and LF.
std::vector<test::FilePage> threePages() {
    return {{"m1", Saturday, {"p1a", "p1b"}},
            {"Memo two", Sunday, {"Jam and tea"}},
            {"m3", Monday, {"p3"}}};
}
std::vector<DiaryEntry> threeEntries() {
    return {{"p1a\r\np1b\r\n", Saturday, "m1"},
            {"Jam and tea\r\n", Sunday, "Memo two"},
            {"p3\r\n", Monday, "m3"}};
}
std::string fixture(bool enciphered) {
    return enciphered ? encipheredFile(threePages()) : plainFile(threePages());
}

// Where line number line (from 0) starts in bytes.
std::size_t lineStart(const std::string& bytes, int line) {
    std::size_t at = 0;
    for (int i = 0; i < line; ++i) {
        at = bytes.find("\r\n", at) + 2;
    }
    return at;
}
std::size_t lineLength(const std::string& bytes, int line) {
    const std::size_t start = lineStart(bytes, line);
    return bytes.find("\r\n", start) - start;
}

// The first character of the line that one flipped bit turns into a control code other than
// ESC, CR or LF (an enciphered line holds none), as its offset and the bit's mask.
std::pair<std::size_t, unsigned char> flipToControlCode(const std::string& bytes, int line) {
    const std::size_t start = lineStart(bytes, line);
    for (std::size_t i = 0; i < lineLength(bytes, line); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            const auto mask = static_cast<unsigned char>(1u << bit);
            const auto flipped = static_cast<unsigned char>(bytes[start + i]) ^ mask;
            if (flipped < 32 && flipped != 27 && flipped != '\r' && flipped != '\n') {
                return {i, mask};
            }
        }
    }
    ADD_FAILURE() << "no such character on line " << line;
    return {0, 1};
}

// Every line role of both forms, a bit flipped in the second page (or the marker). A flip is
// told as damage with the file kept as it was, and the pages around it stay apart and whole;
// where the form gives no way to tell a flip from what a user may write, the page count and
// every other text stay as they were and only the one character differs.
TEST(DiaryFileDamage, OneFlippedBitInAnyLineRoleIsToldOrLosesNothingElse) {
    constexpr std::size_t Cr = 1000; // the line's CR; Cr + 1 its LF
    struct Case {
        const char* what;
        bool enciphered;
        int line;
        std::size_t at;     // offset in the line, Cr or Cr + 1
        unsigned char mask; // 0: a flip to a control code found on the line
        bool told;
        int altered; // the page (from 0) whose texts may change, or -1
    };
    const Case cases[] = {
        {"enciphered: marker", true, 0, 3, 0x01, true, -1},
        {"enciphered: the marker's CR", true, 0, Cr, 0x01, true, -1},
        {"enciphered: the marker's LF", true, 0, Cr + 1, 0x40, true, 0},
        // A bit that keeps an enciphered character printable deciphers to another character:
        // memo, date and page are free text, so nothing tells it.
        {"enciphered: memo, printable", true, 5, 0, 0x01, false, 1},
        {"enciphered: memo, a control code", true, 5, 0, 0, true, 1},
        {"enciphered: date, printable", true, 6, 2, 0x01, false, 1},
        {"enciphered: date, a control code", true, 6, 0, 0, true, 1},
        {"enciphered: page, printable", true, 7, 4, 0x01, false, 1},
        {"enciphered: page, a control code", true, 7, 0, 0, true, 1},
        {"enciphered: terminator", true, 8, 10, 0x04, true, -1},
        {"enciphered: terminator, a control code", true, 8, 0, 0, true, -1},
        {"enciphered: the terminator's CR", true, 8, Cr, 0x40, true, -1},
        {"enciphered: the terminator's LF", true, 8, Cr + 1, 0x20, true, 2},
        // The plain form has no marker; its first line is the first page's memo, a memo like
        // any other. Memo, date and page lines are free text: a flip that leaves no line
        // break cannot be told from what the user wrote.
        {"plain: memo", false, 5, 1, 0x01, false, 1},
        {"plain: memo, M flipped to a CR", false, 5, 0, 0x40, true, 1},
        {"plain: date", false, 6, 0, 0x01, false, 1},
        {"plain: date, M flipped to a CR", false, 6, 10, 0x40, true, 1},
        {"plain: page line", false, 7, 2, 0x02, false, 1},
        {"plain: page line, J flipped to an LF", false, 7, 0, 0x40, true, 1},
        // A plain terminator with a flipped character is a page line (see below); one whose
        // LF is flipped still ends its page at the CR.
        {"plain: the terminator's LF", false, 8, Cr + 1, 0x01, true, 2},
    };
    const std::vector<DiaryEntry> pages = threeEntries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = fixture(c.enciphered);
        auto [at, mask] = c.mask != 0 ? std::pair{c.at, c.mask} : flipToControlCode(bytes, c.line);
        const std::size_t length = lineLength(bytes, c.line);
        const std::size_t offset = lineStart(bytes, c.line) + (at >= Cr ? length + (at - Cr) : at);
        bytes[offset] = static_cast<char>(static_cast<unsigned char>(bytes[offset]) ^ mask);

        DiaryRig rig;
        rig.setDiary(bytes);
        rig.load();
        const std::string copy = rig.state.DiaryPath + ".damaged";
        ASSERT_EQ(rig.state.EntryCount, 4) << "three pages and today's: none run together";
        for (int i = 0; i < 3; ++i) {
            if (i != c.altered) {
                EXPECT_EQ(rig.state.Entries[static_cast<std::size_t>(i)],
                          pages[static_cast<std::size_t>(i)])
                    << "page " << i + 1;
            }
        }
        if (c.told) {
            ASSERT_EQ(rig.host.warnings.size(), 1u);
            EXPECT_NE(rig.host.warnings[0].find("is damaged"), std::string::npos)
                << rig.host.warnings[0];
            EXPECT_EQ(test::readBytes(copy), bytes);
        } else {
            EXPECT_TRUE(rig.host.warnings.empty()) << rig.host.warnings.front();
            EXPECT_FALSE(test::fileExists(copy));
            const DiaryEntry& read = rig.state.Entries[1];
            const DiaryEntry& was = pages[1];
            EXPECT_EQ(read.Memo.size() + read.DateText.size() + read.PageText.size(),
                      was.Memo.size() + was.DateText.size() + was.PageText.size());
            EXPECT_EQ((read.Memo != was.Memo) + (read.DateText != was.DateText) +
                          (read.PageText != was.PageText),
                      1)
                << "one text differs";
        }

        // The next save writes the pages apart, as they were read.
        rig.host.page = "today";
        rig.host.warnings.clear();
        rig.state.EncipherOn = c.enciphered;
        ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
        const std::vector<DiaryEntry> saved = rig.book();
        rig.restart();
        rig.load();
        EXPECT_TRUE(rig.host.warnings.empty()) << rig.host.warnings.front();
        ASSERT_EQ(rig.state.EntryCount, 4) << "today's page is the last now";
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(rig.state.Entries[i].Memo, saved[i].Memo);
            EXPECT_EQ(rig.state.Entries[i].DateText, saved[i].DateText);
        }
        if (c.told) {
            EXPECT_EQ(test::readBytes(copy), bytes) << "the copy outlives the save";
        }
    }
}

// Every bit of the lines that give the enciphered file its shape: the marker and the second
// page's terminator, each with its line end. Every flip is seen, and only the line after a
// flipped LF (the next page's memo) may change.
TEST(DiaryFileDamage, EveryFlippedBitInAMarkerTerminatorOrLineEndIsSeen) {
    struct Line {
        bool enciphered;
        int line;
        std::size_t nextPage; // the page whose memo follows the line
    };
    const std::vector<DiaryEntry> pages = threeEntries();
    for (const Line& l : {Line{true, 0, 0}, Line{true, 8, 2}}) {
        const std::string whole = fixture(l.enciphered);
        const std::size_t start = lineStart(whole, l.line);
        const std::size_t end = start + lineLength(whole, l.line) + 2;
        for (std::size_t offset = start; offset < end; ++offset) {
            for (int bit = 0; bit < 8; ++bit) {
                SCOPED_TRACE((l.enciphered ? "enciphered line " : "plain line ") +
                             std::to_string(l.line) + ", byte " + std::to_string(offset - start) +
                             ", bit " + std::to_string(bit));
                std::string bytes = whole;
                bytes[offset] = static_cast<char>(bytes[offset] ^ (1 << bit));
                const DiaryReadResult read = ReadDiary(bytes);
                EXPECT_TRUE(read.damage.any());
                EXPECT_EQ(read.enciphered, l.enciphered);
                ASSERT_EQ(read.entries.size(), 3u);
                for (std::size_t i = 0; i < 3; ++i) {
                    if (i != l.nextPage || offset + 1 != end) {
                        EXPECT_EQ(read.entries[i], pages[i]) << "page " << i + 1;
                    }
                }
            }
        }
    }
}

// In the plain form a page may hold any line but the terminator itself, so a terminator with
// a character flipped is a page line: the second page runs on to the third page's terminator,
// with every byte of both pages in it, and a save writes the same lines again. A flip to a
// line break or in the line end is damage, told, and the first page stays as it was.
TEST(DiaryFileDamage, AFlippedBitInAPlainTerminatorLosesNoByte) {
    const std::vector<DiaryEntry> pages = threeEntries();
    const std::string whole = fixture(false);
    const std::size_t start = lineStart(whole, 8);
    const std::size_t length = lineLength(whole, 8);
    for (std::size_t offset = start; offset < start + length + 2; ++offset) {
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE("byte " + std::to_string(offset - start) + ", bit " + std::to_string(bit));
            std::string bytes = whole;
            bytes[offset] = static_cast<char>(bytes[offset] ^ (1 << bit));
            const DiaryReadResult read = ReadDiary(bytes);
            EXPECT_FALSE(read.enciphered);
            ASSERT_GE(read.entries.size(), 2u);
            EXPECT_EQ(read.entries[0], pages[0]);
            const char flipped = bytes[offset];
            if (flipped == '\r' || flipped == '\n' || offset >= start + length) {
                EXPECT_TRUE(read.damage.any());
                continue;
            }
            EXPECT_FALSE(read.damage.any());
            const std::string line = DecodedText(windows1252(), bytes.substr(start, length));
            ASSERT_EQ(read.entries.size(), 2u);
            EXPECT_EQ(read.entries[1],
                      (DiaryEntry{"Jam and tea\r\n" + line + "\r\nm3\r\n" + Monday + "\r\np3\r\n",
                                  Sunday, "Memo two"}));
            std::string written;
            ASSERT_TRUE(WriteDiary(read.entries, false, {}, written).ok());
            EXPECT_EQ(written, bytes) << "written back byte for byte";
        }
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

TEST(DiaryFileDamage, ALinkAtACopysNameIsToldPassedOverAndNeverWrittenThrough) {
    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "a dangling link" : "a link to a file");
        DiaryRig rig;
        const std::string damaged = plainFile({{"m1", Monday, {"p1"}}}) + "cut";
        const std::string copy = rig.state.DiaryPath + ".damaged";
        const std::string outside = rig.folder.file("outside.txt");
        if (!dangling) {
            test::writeBytes(outside, "not the diary's");
        }
        std::filesystem::create_symlink(outside, copy);
        rig.setDiary(damaged);
        rig.load();
        EXPECT_TRUE(std::filesystem::is_symlink(copy));
        EXPECT_EQ(std::filesystem::exists(outside), !dangling);
        if (!dangling) {
            EXPECT_EQ(test::readBytes(outside), "not the diary's");
        }
        EXPECT_EQ(test::readBytes(copy + "-2"), damaged);
        EXPECT_EQ(test::modeOf(copy + "-2"), 0600u);
        std::string told;
        for (const std::string& warning : rig.host.warnings) {
            told += warning + "\n";
        }
        EXPECT_NE(told.find("\"" + copy + "\" is a symbolic link, not a file"), std::string::npos)
            << told;
        EXPECT_NE(told.find("\"" + copy + "-2\""), std::string::npos) << told;
    }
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
    EXPECT_FALSE(SaveWork(rig.context, false, rig.host.shownPage()));
    ASSERT_EQ(rig.host.warnings.size(), 1u);
    EXPECT_NE(rig.host.warnings[0].find("could not save"), std::string::npos);
    EXPECT_EQ(rig.diary(), damaged);
    EXPECT_EQ(rig.state.Entries[2].PageText, "today") << "the book stays in memory";

    rig.files.failWrite.clear();
    rig.host.warnings.clear();
    EXPECT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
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
        EXPECT_FALSE(SaveWork(rig.context, true, rig.host.shownPage()));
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
