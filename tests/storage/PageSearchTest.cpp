#include "storage/PageSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace wrenfold::search {
namespace {

// Windows-1252: a-z, à-þ but ÷, and š, œ, ž, ÿ have capitals in the code page; µ and ß do not.
CaseTable windows1252() {
    CaseTable table = asciiCaseTable();
    for (std::size_t b = 0xE0; b <= 0xFE; ++b) {
        if (b != 0xF7) {
            table[b] = static_cast<unsigned char>(b - 0x20);
        }
    }
    table[0x9A] = 0x8A;
    table[0x9C] = 0x8C;
    table[0x9E] = 0x8E;
    table[0xFF] = 0x9F;
    return table;
}

// A table under which every letter a-z and A-Z is the same letter: far more preimages than
// the vector scan takes, so the plain scan runs.
CaseTable allLettersAlike() {
    CaseTable table = asciiCaseTable();
    for (std::size_t b = 'A'; b <= 'Z'; ++b) {
        table[b] = 'A';
        table[b - 'A' + 'a'] = 'A';
    }
    return table;
}

// The first place of needle in text, one place after another.
std::size_t referenceFind(std::string_view text, std::string_view needle, const CaseTable& up) {
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < needle.size() && same; ++k) {
            same = up[static_cast<unsigned char>(text[i + k])] ==
                   up[static_cast<unsigned char>(needle[k])];
        }
        if (same) {
            return i;
        }
    }
    return std::string_view::npos;
}

TEST(PageSearch, TheNeedleIsTheAnswerBetweenBlanksWithOnlyBlanksTrimmed) {
    const struct {
        std::string answer;
        std::string trimmed;
    } cases[] = {
        {"word", "word"},
        {"  word   ", "word"},
        {"two words", "two words"},
        {" two  words ", "two  words"},
        {"   ", ""},
        {" ", ""},
        {"", ""},
        {"\tword\t", "\tword\t"}, // only the blank character is removed
        {"word\r\n", "word\r\n"},
        {"\xE9t\xE9 ", "\xE9t\xE9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(trimBlanks(c.answer), c.trimmed);
        EXPECT_EQ(needleFor(c.answer), " " + c.trimmed + " ");
    }
}

TEST(PageSearch, FindsTheFirstPlaceCaseBlindLikeAPlainScan) {
    const std::vector<unsigned char> alphabet = {' ',  'a',  'A',  'b',  'B',  '\r', '\n', 0xE9,
                                                 0xC9, 0xFF, 0x9F, 0xF7, 0xD7, 0x80, 0x00, 'x'};
    const struct {
        const char* name;
        CaseTable table;
    } tables[] = {{"Windows-1252", windows1252()}, {"many preimages", allLettersAlike()}};
    std::mt19937 random(20240305);
    const auto pick = [&] { return static_cast<char>(alphabet[random() % alphabet.size()]); };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.name);
        for (int round = 0; round < 20000; ++round) {
            std::string needle;
            const std::size_t needleSize = 1 + random() % 6;
            for (std::size_t k = 0; k < needleSize; ++k) {
                needle += pick();
            }
            if (round % 2 == 0) {
                needle = " " + needle + " ";
            }
            std::string text;
            const std::size_t textSize = random() % 100;
            for (std::size_t k = 0; k < textSize; ++k) {
                text += pick();
            }
            const CaseBlindFinder finder(needle, t.table);
            ASSERT_EQ(finder.find(text), referenceFind(text, needle, t.table))
                << "needle \"" << needle << "\" in \"" << text << "\"";
        }
    }
}

// Each place of a long text, in the 16-place blocks and in the tail after them; a difference in
// any one byte of the needle is seen wherever it lies.
TEST(PageSearch, FindsTheNeedleAtEveryPlaceAndNotWithAnyByteChanged) {
    const CaseTable table = windows1252();
    const std::string needle = " W\xC9rd ";
    const CaseBlindFinder finder(" w\xE9RD ", table);
    for (std::size_t size : {6u, 7u, 21u, 22u, 40u, 71u}) {
        for (std::size_t at = 0; at + needle.size() <= size; ++at) {
            std::string text(size, 'x');
            text.replace(at, needle.size(), needle);
            ASSERT_EQ(finder.find(text), at) << "size " << size;
            for (std::size_t k = 0; k < needle.size(); ++k) {
                std::string changed = text;
                changed[at + k] = 'y';
                ASSERT_FALSE(finder.foundIn(changed))
                    << "size " << size << " at " << at << " byte " << k;
            }
        }
        std::string cut(size, 'x');
        cut.replace(size - needle.size() + 1, needle.size() - 1, needle.substr(0, 5));
        EXPECT_FALSE(finder.foundIn(cut)) << "a needle cut off by the end of the text";
    }
}

TEST(PageSearch, CaseIsIgnoredBothWaysWithTheCodePagesLetters) {
    const CaseTable table = windows1252();
    const struct {
        std::string needle;
        std::string text;
        bool found;
    } cases[] = {
        {" caf\xE9 ", "UN CAF\xC9 NOIR", true}, // café, CAFÉ
        {" CAF\xC9 ", "un caf\xE9 noir", true},
        {" \x9C"
         "uvre ",
         "L' \x8CUVRE ", true}, // œuvre, ŒUVRE
        {" \xFF"
         "es ",
         "a \x9F"
         "ES b",
         true},                         // ÿ, Ÿ
        {" \x9Ai ", "a \x8AI b", true}, // š, Š
        {" \x9E ", "a \x8E b", true},   // ž, Ž
        {" \xF7 ", "a \xD7 b", false},  // ÷ is no letter, × is not its capital
        {" \xD7 ", "a \xF7 b", false},
        {" stra\xDF"
         "e ",
         "die STRA\xDF"
         "E hier",
         true}, // ß stays ß
        {" strasse ",
         "die stra\xDF"
         "e hier",
         false},
        {" 5\xB5m ", "ein 5\xB5M Draht", true}, // µ stays µ
        {" word ", "the wOrD is", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.needle + " in " + c.text);
        EXPECT_EQ(CaseBlindFinder(c.needle, table).foundIn(c.text), c.found);
    }
    EXPECT_EQ(CaseBlindFinder(" caf\xE9 ", table).needle(), " CAF\xC9 ");
}

TEST(PageSearch, AnEmptyNeedleIsEverywhereAndALongOneInNoShortText) {
    const CaseTable table = asciiCaseTable();
    EXPECT_EQ(CaseBlindFinder("", table).find(""), 0u);
    EXPECT_EQ(CaseBlindFinder("", table).find("abc"), 0u);
    EXPECT_FALSE(CaseBlindFinder(" abc ", table).foundIn(" abc"));
    EXPECT_FALSE(CaseBlindFinder("  ", table).foundIn(""));
}

class FindEntries : public ::testing::Test {
protected:
    void page(std::string text, std::string memo) {
        entries.push_back({std::move(text), "date", std::move(memo)});
    }

    std::vector<std::int32_t> found(std::string_view answer, std::int32_t count) {
        const CaseBlindFinder finder(needleFor(answer), windows1252());
        const std::int32_t n = findEntries(entries, count, finder, hits);
        return {hits.begin(), hits.begin() + n};
    }

    std::vector<DiaryEntry> entries;
    std::vector<std::int32_t> hits = std::vector<std::int32_t>(10, -7);
};

TEST_F(FindEntries, HitsAreTheEntriesInPageOrderEachOnce) {
    page("a word here", "");                     // 0: text
    page("nothing", "nothing");                  // 1
    page("", "the word is");                     // 2: memo
    page("one word and", "a word too");          // 3: both, counted once
    page("Word at the start", "ends with word"); // 4: no blank on one side
    page("a word, then", "(word)");              // 5: punctuation
    page("line\r\nword after", "");              // 6: a line break before
    page("before word\r\nafter", "");            // 7: a line break after
    page("swordfish and words", "");             // 8: parts of words
    page("the WORD again", "");                  // 9
    EXPECT_EQ(found("word", 10), (std::vector<std::int32_t>{0, 2, 3, 9}));
    EXPECT_EQ(hits[4], -7) << "the elements beyond the hits keep their values";
}

TEST_F(FindEntries, OnlyTheEntriesInUseAreSearched) {
    page("a word", "");
    page("a word here", "");
    page("one word too", "");
    EXPECT_EQ(found("word", 2), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(found("word", 0), (std::vector<std::int32_t>{}));
    EXPECT_EQ(found("word", -3), (std::vector<std::int32_t>{}));
    EXPECT_EQ(found("word", 1000), (std::vector<std::int32_t>{1, 2}))
        << "a count beyond the table searches the table";
}

TEST_F(FindEntries, TheHitListGrowsWithABookLargerThanIt) {
    for (int i = 0; i < 25; ++i) {
        page(i % 2 == 0 ? " word " : "none", "");
    }
    hits.assign(3, -7);
    const std::vector<std::int32_t> result = found("word", 25);
    ASSERT_EQ(result.size(), 13u);
    EXPECT_EQ(result.back(), 24);
    EXPECT_GE(hits.size(), 25u);
}

TEST_F(FindEntries, BlanksInTheAnswerMustBeThereInThePage) {
    page("in new york today", "");  // 0
    page("in new  york today", ""); // 1
    page("two  blanks", "");        // 2
    page("one blank only", "");     // 3
    page("", "memo  with two");     // 4
    EXPECT_EQ(found("new york", 5), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(found("  new  york ", 5), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(found("   ", 5), (std::vector<std::int32_t>{1, 2, 4}));
}

} // namespace
} // namespace wrenfold::search
