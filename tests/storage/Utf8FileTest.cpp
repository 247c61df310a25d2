// The diary file and the preferences file in UTF-8: the mark tells the readers, the writers
// keep the classic bytes whenever the code page holds every text, and the user hears once when
// the diary goes over to UTF-8.
#include "storage/DiaryFormat.h"
#include "storage/PreferencesFile.h"
#include "support/DiaryRig.h"

#include <gtest/gtest.h>

namespace wrenfold {
namespace {

using test::DiaryRig;
using test::encipheredFile;
using test::plainFile;

const std::string Mark(Utf8Mark);
const std::string Today = "Tuesday, 5 March 2024";

// Russian, Greek, Japanese and emoji, none of it in Windows-1252.
const std::string Russian = "\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440";
const std::string Greek = "\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1";
const std::string Japanese = "\u4ECA\u65E5\u306F\u3044\u3044\u5929\u6C17";
const std::string Emoji = "\U0001F600\U0001F426";

bool warnedOfUtf8(const std::vector<std::string>& warnings) {
    return std::any_of(warnings.begin(), warnings.end(), [](const std::string& warning) {
        return warning.find("earlier installation of Wrenfold cannot read") != std::string::npos;
    });
}

// Every reader takes the mark as UTF-8 and any other file as Windows-1252.
TEST(Utf8Diary, TheMarkTellsTheReaderHowToTakeTheTexts) {
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;
        bool enciphered;
        std::string memo;
    };
    const std::vector<Case> cases = {
        {"plain, code page", plainFile({{"caf\xE9 \x80", Today, {"x"}}}), false, false,
         "caf\u00E9 \u20AC"},
        {"plain, UTF-8", Mark + plainFile({{"caf\u00E9 " + Greek, Today, {"x"}}}), true, false,
         "caf\u00E9 " + Greek},
        {"enciphered, code page", encipheredFile({{"\x93quoted\x94", Today, {"x"}}}), false, true,
         "\u201Cquoted\u201D"},
        {"enciphered, UTF-8", Mark + encipheredFile({{Russian + Emoji, Today, {"x"}}}), true, true,
         Russian + Emoji},
        // The marker's text as the first memo of a plain UTF-8 diary.
        {"plain, UTF-8, marker memo", Mark + plainFile({{"msvcrt.dll", Today, {"x"}}}), true, false,
         "msvcrt.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first line, after the mark, is the marker in the enciphered form (and in the
        // plain diary whose first memo is its text).
        EXPECT_EQ(IsEncipheredForm(c.bytes), c.enciphered || c.memo == "msvcrt.dll");
        const DiaryReadResult read = ReadDiary(c.bytes);
        EXPECT_FALSE(read.damage.any());
        EXPECT_EQ(read.utf8, c.utf8);
        EXPECT_EQ(read.enciphered, c.enciphered);
        ASSERT_EQ(read.entries.size(), 1u);
        EXPECT_EQ(read.entries[0].Memo, c.memo);
        EXPECT_EQ(read.entries[0].PageText, "x\r\n");
    }
}

// Bytes that are no UTF-8 in a marked file are damage: the user is told, a copy is kept, and
// the rest of the text is read.
TEST(Utf8Diary, BytesThatAreNoUtf8AreToldAsDamage) {
    DiaryRig rig;
    const std::string bytes = Mark + plainFile({{"bad \xE9 byte", Today, {Greek + "\xC0\xAF"}}});
    rig.setDiary(bytes);
    rig.load();
    ASSERT_EQ(rig.host.warnings.size(), 1u);
    EXPECT_NE(rig.host.warnings[0].find("some of its characters could not be read"),
              std::string::npos)
        << rig.host.warnings[0];
    EXPECT_EQ(test::readBytes(rig.state.DiaryPath + ".damaged"), bytes);
    ASSERT_EQ(rig.state.EntryCount, 1);
    EXPECT_EQ(rig.state.Entries[0].Memo, "bad \uFFFD byte");
    EXPECT_EQ(rig.state.Entries[0].PageText, Greek + "\uFFFD\uFFFD\r\n");
}

// A diary of an earlier installation holding every byte but the line ends reads into UTF-8 and
// is written back byte for byte, in both forms.
TEST(Utf8Diary, AWindows1252FileOfEveryByteReadsAndWritesBackByteForByte) {
    std::string every;
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n') {
            every += static_cast<char>(b);
        }
    }
    for (const std::string& file : {plainFile({{"memo " + every, "a date", {every, "2"}}}),
                                    encipheredFile({{every, every, {every}}})}) {
        const DiaryReadResult read = ReadDiary(file);
        ASSERT_FALSE(read.damage.any());
        ASSERT_FALSE(read.utf8);
        EXPECT_TRUE(IsValidUtf8(read.entries[0].Memo));
        EXPECT_TRUE(IsValidUtf8(read.entries[0].PageText));
        std::vector<DiaryEntry> entries = read.entries;
        // The reader gives each page line its CR LF; the save trims the last.
        entries[0].PageText.resize(entries[0].PageText.size() - 2);
        std::string written;
        const DiaryWriteOutcome outcome = WriteDiary(entries, read.enciphered, {}, written);
        ASSERT_TRUE(outcome.ok());
        EXPECT_FALSE(outcome.utf8);
        EXPECT_EQ(written, file);
    }
}

// A page in Russian, Greek, Japanese and emoji, in the page and the memo, is saved and read
// back after a restart in both forms; the file then begins with the mark, and the user is told
// once that an earlier installation cannot read it.
TEST(Utf8Diary, APageInOtherScriptsIsSavedAndReadBackInBothForms) {
    const std::string page = Russian + "\r\n" + Greek + "\r\n" + Japanese + " " + Emoji;
    const std::string memo = Emoji + " " + Japanese;
    for (const bool enciphered : {false, true}) {
        SCOPED_TRACE(enciphered ? "enciphered" : "plain");
        DiaryRig rig;
        rig.setBook({{"an earlier page", "Monday, 4 March 2024", "plain"}, {page, "", memo}});
        rig.state.EncipherOn = enciphered;
        ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
        const std::string bytes = rig.diary();
        EXPECT_EQ(bytes.substr(0, 3), Mark);
        EXPECT_EQ(bytes.substr(3, 10) == "msvcrt.dll", enciphered);
        EXPECT_EQ(bytes.find(Emoji) != std::string::npos, !enciphered);
        EXPECT_EQ(test::readBytes(rig.state.TempPath), bytes);
        ASSERT_EQ(rig.host.warnings.size(), 1u);
        EXPECT_TRUE(warnedOfUtf8(rig.host.warnings)) << rig.host.warnings[0];

        // Told once: the next save, of a diary already in UTF-8, says nothing.
        ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
        EXPECT_EQ(rig.host.warnings.size(), 1u);

        rig.restart();
        rig.host.cipher = enciphered;
        rig.load();
        EXPECT_TRUE(rig.host.warnings.empty()) << rig.host.warnings.front();
        ASSERT_EQ(rig.state.EntryCount, 2) << "the last page is today's";
        EXPECT_EQ(rig.state.Entries[1].Memo, memo);
        EXPECT_EQ(rig.state.Entries[1].PageText, page + "\r\n");
        EXPECT_EQ(rig.state.Entries[1].DateText, Today);
        EXPECT_TRUE(rig.store.DiaryInUtf8);

        // A diary read in UTF-8 is saved in UTF-8 without a word.
        rig.host.page = page + " more";
        ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
        EXPECT_FALSE(warnedOfUtf8(rig.host.warnings));
        EXPECT_EQ(rig.diary().substr(0, 3), Mark);
    }
}

// Text the code page holds keeps the classic bytes and draws no message; taking the foreign
// text out again goes back to the code page.
TEST(Utf8Diary, OnlyTextBeyondTheCodePageSwitchesTheFileToUtf8) {
    DiaryRig rig;
    rig.setBook({{"caf\u00E9 \u20AC \u201Cquoted\u201D", "", "memo"}});
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    EXPECT_EQ(rig.diary(), plainFile({{"memo", Today, {"caf\xE9 \x80 \x93quoted\x94"}}}));
    EXPECT_TRUE(rig.host.warnings.empty());

    rig.host.memo = Greek;
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    EXPECT_EQ(rig.diary(),
              Mark + plainFile({{Greek, Today, {"caf\u00E9 \u20AC \u201Cquoted\u201D"}}}));
    EXPECT_TRUE(warnedOfUtf8(rig.host.warnings));

    rig.host.memo = "memo";
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    EXPECT_EQ(rig.diary(), plainFile({{"memo", Today, {"caf\xE9 \x80 \x93quoted\x94"}}}));
    EXPECT_FALSE(rig.store.DiaryInUtf8);
}

// A plain diary whose first memo begins with the three characters whose Windows-1252 bytes are
// the mark would read as UTF-8: it is written in UTF-8, so that it reads back as it was.
TEST(Utf8Diary, APlainFileThatWouldBeginWithTheMarkIsWrittenInUtf8) {
    const std::vector<DiaryEntry> entries = {{"page", "date", "\u00EF\u00BB\u00BFmemo"}};
    for (const bool enciphered : {false, true}) {
        std::string written;
        const DiaryWriteOutcome outcome = WriteDiary(entries, enciphered, {}, written);
        ASSERT_TRUE(outcome.ok());
        EXPECT_EQ(outcome.utf8, !enciphered);
        const DiaryReadResult read = ReadDiary(written);
        ASSERT_EQ(read.entries.size(), 1u);
        EXPECT_EQ(read.entries[0].Memo, entries[0].Memo);
    }
}

// The preferences file goes over to UTF-8 only when one of its texts needs it; either way what
// is written reads back as it was.
TEST(Utf8Preferences, TextsBeyondTheCodePageAreWrittenInUtf8AndReadBack) {
    struct Case {
        std::string password;
        std::string owner;
        std::string font;
        bool utf8;
    };
    const std::vector<Case> cases = {
        {"p\u00E4ss", "Zo\u00EB \u201CWren\u201D", "Arial", false},
        {"\u043F\u0430\u0440\u043E\u043B\u044C", "Anna", "Arial", true},
        {"pass", Greek + " " + Emoji, "Arial", true},
        {"pass", "Anna", "\u6E38\u30B4\u30B7\u30C3\u30AF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        DiaryRig rig;
        rig.state.Password = c.password;
        rig.state.Owner = c.owner;
        rig.host.fontName = c.font;
        ASSERT_TRUE(SavePreferences(rig.context, rig.host.formPreferences()));
        const std::string bytes = test::readBytes(rig.state.PrefsPath);
        EXPECT_EQ(HasUtf8Mark(bytes), c.utf8);
        EXPECT_EQ(WithoutUtf8Mark(bytes).substr(0, 12), "msvcrt.dll\r\n");

        rig.restart();
        rig.host.readPreferences(rig.context);
        EXPECT_TRUE(rig.host.warnings.empty()) << rig.host.warnings.front();
        EXPECT_EQ(rig.state.Password, c.password);
        EXPECT_EQ(rig.state.Owner, c.owner);
        EXPECT_EQ(rig.host.fontName, c.font);
    }
}

// A preferences file of an earlier installation, in either form, is read from Windows-1252.
TEST(Utf8Preferences, AClassicFileIsReadFromTheCodePage) {
    DiaryRig rig;
    const std::vector<std::string> lines = {"p\xE4ss",
                                            "Zo\xEB \x93Wren\x94",
                                            "False",
                                            "False",
                                            "False",
                                            " 0",
                                            "Ar\xEF"
                                            "al",
                                            "12"};
    std::string plain;
    for (const auto& line : lines) {
        plain += line + "\r\n";
    }
    test::writeBytes(rig.state.PrefsPath, plain);
    rig.host.readPreferences(rig.context);
    EXPECT_EQ(rig.state.Password, "p\u00E4ss");
    EXPECT_EQ(rig.state.Owner, "Zo\u00EB \u201CWren\u201D");
    EXPECT_EQ(rig.host.fontName, "Ar\u00EFal");
}

} // namespace
} // namespace wrenfold
