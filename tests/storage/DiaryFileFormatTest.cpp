#include "storage/DiaryFile.h"

#include "storage/DiaryFormat.h"
#include "support/DiaryRig.h"

#include <gtest/gtest.h>

namespace wrenfold {
namespace {

using test::DiaryRig;
using test::encipheredFile;
using test::FilePage;
using test::plainFile;
using test::Terminator;

const std::string Monday = "Monday, 4 March 2024";
const std::string Today = "Tuesday, 5 March 2024";

// Two pages: one of yesterday with a blank line inside, and today's, shown, whose box holds
// trailing line breaks.
std::vector<DiaryEntry> twoPages() {
    return {{"a\r\n\r\nb", "2024-03-04", "first memo"}, {"x\r\n\r\n", "", "today's memo"}};
}

TEST(DiaryFileForm, PlainSaveWritesEveryPageLineAsALineOfTheFile) {
    DiaryRig rig;
    rig.setBook(twoPages());
    rig.state.EncipherOn = false;

    ASSERT_TRUE(SaveWork(rig.context, true, rig.host.shownPage()));

    EXPECT_EQ(rig.diary(),
              plainFile({{"first memo", Monday, {"a", "", "b"}}, {"today's memo", Today, {"x"}}}));
    EXPECT_EQ(test::readBytes(rig.state.TempPath), rig.diary());
    // The book keeps its own date text; today's page is stamped and trimmed.
    EXPECT_EQ(rig.state.Entries[0].DateText, "2024-03-04");
    EXPECT_EQ(rig.state.Entries[1].DateText, Today);
    EXPECT_EQ(rig.state.Entries[1].PageText, "x");
    EXPECT_TRUE(rig.host.warnings.empty());
}

TEST(DiaryFileForm, EncipheredSaveWritesFourLinesForEachPage) {
    DiaryRig rig;
    rig.setBook(twoPages());
    rig.state.EncipherOn = true;

    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));

    const std::string bytes = rig.diary();
    EXPECT_EQ(bytes, encipheredFile(
                         {{"first memo", Monday, {"a", "", "b"}}, {"today's memo", Today, {"x"}}}));
    LineReader lines(bytes);
    std::vector<std::string> all;
    for (std::string line; lines.readLine(line);) {
        all.push_back(line);
    }
    ASSERT_EQ(all.size(), 4u * 2 + 1);
    EXPECT_EQ(all[0], "msvcrt.dll");
    EXPECT_EQ(all[3].size(), std::string("a\r\n\r\nb").size()) << "a page is one line";
    EXPECT_EQ(test::readBytes(rig.state.TempPath), bytes);
}

// Saving a book and loading it again gives the same book back, except that every page line
// gains a CR LF and every date comes back in the long date form.
TEST(DiaryFileForm, WhatASaveWritesLoadsBackAsTheSameBook) {
    const std::vector<DiaryEntry> book = {
        {"", "", "an empty page, never stamped"},
        {"one line", "2024-01-01", "memo with \"quotes\" and 'apostrophes'"},
        {"a\r\n\r\nb", "2024-02-29", ""},
        {"ends in a blank ", "not a date at all", "8-bit text \u00E9\u00FC\u00A0\u00FF"},
        {"\t\x01 control codes stay\r\ninside", Monday, "msvcrt.dll"},
        {std::string(40000, 'w'), "2024-03-04", "a page longer than the cipher's counters"},
        {"today's page", "", "today"},
    };
    std::vector<DiaryEntry> expected = {
        {"\r\n", "", "an empty page, never stamped"},
        {"one line\r\n", "Monday, 1 January 2024", "memo with \"quotes\" and 'apostrophes'"},
        {"a\r\n\r\nb\r\n", "Thursday, 29 February 2024", ""},
        {"ends in a blank \r\n", "not a date at all", "8-bit text \u00E9\u00FC\u00A0\u00FF"},
        {"\t\x01 control codes stay\r\ninside\r\n", Monday, "msvcrt.dll"},
        {std::string(40000, 'w') + "\r\n", Monday, "a page longer than the cipher's counters"},
        {"today's page\r\n", Today, "today"},
    };
    for (const bool enciphered : {false, true}) {
        SCOPED_TRACE(enciphered ? "enciphered" : "plain");
        DiaryRig rig;
        rig.setBook(book);
        rig.state.EncipherOn = enciphered;
        ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));

        rig.restart();
        rig.host.cipher = !enciphered;
        rig.load();
        EXPECT_TRUE(rig.host.warnings.empty()) << rig.host.warnings.front();
        EXPECT_EQ(rig.book(), expected);
        EXPECT_EQ(rig.state.EntryCount, 7) << "the last page is dated today";
        EXPECT_EQ(rig.state.CurrentEntry, 7);
        EXPECT_EQ(rig.state.EncipherOn, !enciphered) << "the cipher choice, after the load";
        EXPECT_FALSE(test::fileExists(rig.state.DiaryPath + ".damaged"));

        // The next save trims what the load added and writes the same file again.
        const std::string first = rig.diary();
        rig.state.EncipherOn = enciphered;
        rig.host.page = rig.state.Entries[6].PageText;
        rig.host.memo = rig.state.Entries[6].Memo;
        ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
        EXPECT_EQ(rig.diary(), first);
    }
}

TEST(DiaryFileForm, APlainDiaryWhoseFirstMemoIsTheMarkerReadsAsPlain) {
    DiaryRig rig;
    rig.setDiary(plainFile({{"msvcrt.dll", Monday, {"first", "page"}}, {"m", Today, {"p"}}}));
    rig.load();
    EXPECT_TRUE(rig.host.warnings.empty());
    ASSERT_EQ(rig.state.EntryCount, 2);
    EXPECT_EQ(rig.state.Entries[0], (DiaryEntry{"first\r\npage\r\n", Monday, "msvcrt.dll"}));
    EXPECT_EQ(rig.state.Entries[1], (DiaryEntry{"p\r\n", Today, "m"}));
}

TEST(DiaryFileForm, APageThatReadsLikeTheTerminatorKeepsTheEntriesApart) {
    // One bit away from the terminator: an enciphered one would be a damaged terminator.
    std::string nearly = Terminator;
    nearly[1] = 'T';
    const std::vector<DiaryEntry> book = {
        {Terminator, "2024-03-01", "the page is the terminator"},
        {"before\r\n" + Terminator + "\r\n" + nearly + "\r\nafter", "2024-03-02",
         "a line is the terminator"},
        {"last", "", Terminator},
    };
    struct Case {
        bool enciphered;
        std::string secondPage; // as it loads back
    };
    for (const Case& c :
         {Case{true, "before\r\n" + Terminator + "\r\n" + nearly + "\r\nafter\r\n"},
          Case{false, "before\r\n" + Terminator + " \r\n" + nearly + "\r\nafter\r\n"}}) {
        SCOPED_TRACE(c.enciphered ? "enciphered" : "plain");
        DiaryRig rig;
        rig.setBook(book);
        rig.state.EncipherOn = c.enciphered;
        ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
        rig.restart();
        rig.load();
        EXPECT_TRUE(rig.host.warnings.empty());
        ASSERT_EQ(rig.state.EntryCount, 3);
        // The plain form cannot hold a line equal to the terminator: it gains a blank.
        EXPECT_EQ(rig.state.Entries[0].PageText,
                  c.enciphered ? Terminator + "\r\n" : Terminator + " \r\n");
        EXPECT_EQ(rig.state.Entries[1].PageText, c.secondPage);
        EXPECT_EQ(rig.state.Entries[2], (DiaryEntry{"last\r\n", Today, Terminator}));
    }
}

// A plain page line near the terminator (a letter's case, a tab or a blank after it, one
// character off) is page text: read as it is, without a word, and written back byte for byte.
TEST(DiaryFileForm, APlainPageLineLikeTheTerminatorIsPageText) {
    std::string capital = Terminator;
    capital[0] = 'x';
    capital[1] = 'T';
    std::string oneOff = Terminator;
    oneOff[10] = static_cast<char>(oneOff[10] ^ 0x04);
    const std::string nearLines[] = {"'Twas" + Terminator.substr(5),
                                     Terminator + "\t",
                                     Terminator + " ",
                                     oneOff,
                                     capital,
                                     Terminator.substr(1)};
    for (const std::string& nearLine : nearLines) {
        SCOPED_TRACE(nearLine);
        const std::string file = plainFile({{"first", Monday, {"above", nearLine, "below"}},
                                            {"second", Monday, {"p2"}},
                                            {"today's memo", Today, {"x"}}});
        DiaryRig rig;
        rig.setDiary(file);
        rig.load();
        EXPECT_TRUE(rig.host.warnings.empty()) << rig.host.warnings.front();
        ASSERT_EQ(rig.state.EntryCount, 3);
        EXPECT_EQ(rig.state.Entries[0],
                  (DiaryEntry{"above\r\n" + nearLine + "\r\nbelow\r\n", Monday, "first"}));
        EXPECT_EQ(rig.state.Entries[1], (DiaryEntry{"p2\r\n", Monday, "second"}));
        EXPECT_FALSE(test::fileExists(rig.state.DiaryPath + ".damaged"));

        // Typed into today's page, the line is written as it is too.
        rig.state.EncipherOn = false;
        rig.host.page = nearLine + "\r\nx";
        rig.host.memo = "today's memo";
        ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
        EXPECT_EQ(rig.diary(), plainFile({{"first", Monday, {"above", nearLine, "below"}},
                                          {"second", Monday, {"p2"}},
                                          {"today's memo", Today, {nearLine, "x"}}}));
    }
}

TEST(DiaryFileForm, APlainSaveWritesALineBreakInAMemoAsABlank) {
    DiaryRig rig;
    rig.setBook({{"page", "2024-03-04", "two\r\nlines"}, {"today", "", "memo"}});
    rig.state.EncipherOn = false;
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    EXPECT_EQ(rig.diary(),
              plainFile({{"two  lines", Monday, {"page"}}, {"memo", Today, {"today"}}}));
}

// The writer puts exactly four lines into each enciphered entry. An entry of other lines is
// read as far as it goes, and told as damage with a copy kept.
TEST(DiaryFileForm, AnEncipheredEntryOfOtherThanFourLinesIsReadAndToldAsDamage) {
    const std::string marker = "msvcrt.dll\r\n";
    auto enc = [](const std::string& text) { return Encipher(true, text) + "\r\n"; };
    const std::string next = enc("next") + enc(Monday) + enc("p") + enc(Terminator);
    const DiaryEntry nextEntry{"p\r\n", Monday, "next"};
    struct Case {
        const char* what;
        std::string bytes;
        DiaryEntry first;
    };
    const Case cases[] = {
        {"a page of two lines",
         marker + enc("memo") + enc(Monday) + enc("line one") + enc("line two") + enc(Terminator) +
             next,
         {"line one\r\nline two\r\n", Monday, "memo"}},
        {"no page line",
         marker + enc("memo") + enc(Monday) + enc(Terminator) + next,
         {"", Monday, "memo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiaryRig rig;
        rig.setDiary(c.bytes);
        rig.load();
        ASSERT_EQ(rig.host.warnings.size(), 1u);
        EXPECT_NE(rig.host.warnings[0].find("four lines"), std::string::npos)
            << rig.host.warnings[0];
        EXPECT_EQ(test::readBytes(rig.state.DiaryPath + ".damaged"), c.bytes);
        ASSERT_EQ(rig.state.EntryCount, 3);
        EXPECT_EQ(rig.state.Entries[0], c.first);
        EXPECT_EQ(rig.state.Entries[1], nextEntry);
    }
    // A plain entry with no page line at all is whole: it reads as an empty page.
    DiaryRig rig;
    rig.setDiary(plainFile({{"memo", Monday, {}}}));
    rig.load();
    EXPECT_TRUE(rig.host.warnings.empty());
    EXPECT_EQ(rig.state.Entries[0], (DiaryEntry{"", Monday, "memo"}));
}

} // namespace
} // namespace wrenfold
