#include "storage/PageSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace wrenfold::search {
namespace {

// A small folding of its own: A-Z, À-Þ but ×, and Œ fold to their small letters; the Kelvin
// sign to k, the long s to s, Σ and ς to σ, П to п, the capital sharp s (three bytes) to ß
// (two), and the Greek prosgegrammeni ι (three bytes) to ι (two).
char32_t testFold(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return c + 0x20;
    }
    switch (c) {
    case 0x152: // Œ
        return 0x153;
    case 0x212A: // Kelvin sign
        return 'k';
    case 0x17F: // ſ
        return 's';
    case 0x3A3: // Σ
    case 0x3C2: // ς
        return 0x3C3;
    case 0x41F: // П
        return 0x43F;
    case 0x1E9E: // ẞ
        return 0xDF;
    case 0x1FBE: // ι
        return 0x3B9;
    default:
        return c;
    }
}

const CaseFolding& testFolding() {
    static const CaseFolding folding(testFold);
    return folding;
}

// Every letter a-z and A-Z, the Kelvin sign and the long s folds to the same letter: far more
// bytes than the vector scan takes at every place, so the plain scan runs.
const CaseFolding& allLettersAlike() {
    static const CaseFolding folding([](char32_t c) -> char32_t {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0x212A || c == 0x17F) {
            return 'a';
        }
        return c;
    });
    return folding;
}

// The characters of text, folded, with the byte where each starts.
std::vector<std::pair<char32_t, std::size_t>> foldedCharacters(std::string_view text,
                                                               const CaseFolding& folding) {
    std::vector<std::pair<char32_t, std::size_t>> characters;
    for (std::size_t at = 0; at < text.size();) {
        const Character c = characterAt(text, at);
        characters.emplace_back(folding.fold(c.code), at);
        at += c.length;
    }
    return characters;
}

// The first place of needle in text, one character after another.
std::size_t referenceFind(std::string_view text, std::string_view needle,
                          const CaseFolding& folding) {
    const auto t = foldedCharacters(text, folding);
    const auto n = foldedCharacters(needle, folding);
    for (std::size_t i = 0; i + n.size() <= t.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < n.size() && same; ++k) {
            same = t[i + k].first == n[k].first;
        }
        if (same) {
            return i < t.size() ? t[i].second : text.size();
        }
    }
    return std::string_view::npos;
}

std::string hex(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%02X ", static_cast<unsigned char>(c));
        text += two;
    }
    return text;
}

TEST(PageSearch, CharactersAreReadAsWellFormedUtf8AndEveryOtherByteAlone) {
    const struct {
        std::string text;
        std::vector<char32_t> codes; // from the first byte on, each character
    } cases[] = {
        {"a\r\n", {'a', '\r', '\n'}},
        {"\xC3\xA9", {0xE9}},             // é
        {"\xE2\x84\xAA", {0x212A}},       // Kelvin sign
        {"\xF0\x9F\x8E\x89", {0x1F389}},  // an emoji
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}}, // the last code point
        {"\xC3", {InvalidByte + 0xC3}},   // cut off by the end
        {"\xE2\x84", {InvalidByte + 0xE2, InvalidByte + 0x84}},
        {"\xE2\x84x", {InvalidByte + 0xE2, InvalidByte + 0x84, 'x'}},
        {"\xBF\xBF", {InvalidByte + 0xBF, InvalidByte + 0xBF}}, // continuations alone
        {"\xC0\x80", {InvalidByte + 0xC0, InvalidByte + 0x80}}, // overlong
        {"\xE0\x80\x80", {InvalidByte + 0xE0, InvalidByte + 0x80, InvalidByte + 0x80}},
        {"\xED\xA0\x80", {InvalidByte + 0xED, InvalidByte + 0xA0, InvalidByte + 0x80}}, // surrogate
        {"\xF4\x90\x80\x80",
         {InvalidByte + 0xF4, InvalidByte + 0x90, InvalidByte + 0x80, InvalidByte + 0x80}},
        {"\xFF\xFE", {InvalidByte + 0xFF, InvalidByte + 0xFE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.text));
        std::vector<char32_t> codes;
        std::string again;
        for (std::size_t at = 0; at < c.text.size();) {
            const Character read = characterAt(c.text, at);
            ASSERT_GT(read.length, 0u);
            codes.push_back(read.code);
            appendCharacter(again, read.code);
            at += read.length;
        }
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(again, c.text) << "written back byte for byte";
    }
}

TEST(PageSearch, AFoldingFoldsEachCodePointAndKnowsWhatFoldsToIt) {
    const CaseFolding ascii;
    EXPECT_EQ(ascii.fold('A'), U'a');
    EXPECT_EQ(ascii.fold('a'), U'a');
    EXPECT_EQ(ascii.fold(0xC9), 0xC9u);
    EXPECT_EQ(ascii.preimages('a'), (std::vector<char32_t>{'A', 'a'}));
    const CaseFolding& folding = testFolding();
    EXPECT_EQ(folding.fold(0x212A), U'k');
    EXPECT_EQ(folding.fold(0x3C2), 0x3C3u);
    EXPECT_EQ(folding.fold(0x1F389), 0x1F389u);
    EXPECT_EQ(folding.fold(InvalidByte + 0xFF), InvalidByte + 0xFF);
    EXPECT_EQ(folding.preimages('k'), (std::vector<char32_t>{'K', 'k', 0x212A}));
    EXPECT_EQ(folding.preimages(0x3C3), (std::vector<char32_t>{0x3A3, 0x3C2, 0x3C3}));
    EXPECT_EQ(folding.preimages(0x3C2), (std::vector<char32_t>{})) << "ς folds to σ";
    EXPECT_EQ(folding.preimages(InvalidByte + 0x80), (std::vector<char32_t>{InvalidByte + 0x80}));
    EXPECT_EQ(foldCase("A \xE2\x84\xAA \xCE\xA3\xFF", folding), "a k \xCF\x83\xFF");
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
        {"été ", "été"},
        {"\xFF ", "\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(trimBlanks(c.answer), c.trimmed);
        EXPECT_EQ(needleFor(c.answer), " " + c.trimmed + " ");
    }
}

// Pieces of text whose characters fold to one another in different lengths, and bytes that are
// no UTF-8 alone but may become a character next to another piece (D0 and BF make п).
TEST(PageSearch, FindsTheFirstPlaceCaseBlindLikeAPlainScan) {
    const std::vector<std::string> pieces = {" ",
                                             "a",
                                             "A",
                                             "k",
                                             "K",
                                             "\xE2\x84\xAA",
                                             "s",
                                             "\xC5\xBF",
                                             "\xCF\x83",
                                             "\xCF\x82",
                                             "\xCE\xA3",
                                             "\xD0\xBF",
                                             "\xD0\x9F",
                                             "\xD0",
                                             "\xBF",
                                             "\xE2\x84",
                                             "\r",
                                             "\n",
                                             std::string(1, '\0'),
                                             "\xC3\x9F",
                                             "\xE1\xBA\x9E",
                                             "\xFF",
                                             "x"};
    const struct {
        const char* name;
        const CaseFolding& folding;
    } foldings[] = {{"lengths differ", testFolding()}, {"many preimages", allLettersAlike()}};
    std::mt19937 random(20240305);
    const auto pick = [&] { return pieces[random() % pieces.size()]; };
    for (const auto& f : foldings) {
        SCOPED_TRACE(f.name);
        for (int round = 0; round < 20000; ++round) {
            std::string needle;
            const std::size_t needleSize = 1 + random() % 5;
            for (std::size_t k = 0; k < needleSize; ++k) {
                needle += pick();
            }
            if (round % 2 == 0) {
                needle = " " + needle + " ";
            }
            std::string text;
            const std::size_t textSize = random() % 60;
            for (std::size_t k = 0; k < textSize; ++k) {
                text += pick();
            }
            const CaseBlindFinder finder(needle, f.folding);
            ASSERT_EQ(finder.find(text), referenceFind(text, needle, f.folding))
                << "needle " << hex(needle) << "in " << hex(text);
        }
    }
}

// Each place of a long text, in the 16-place blocks and in the tail after them; a difference in
// any one byte of the needle is seen wherever it lies.
TEST(PageSearch, FindsTheNeedleAtEveryPlaceAndNotWithAnyByteChanged) {
    const std::string needle = " WÉrd ";
    const CaseBlindFinder finder(" wéRD ", testFolding());
    for (std::size_t size : {7u, 8u, 22u, 23u, 40u, 71u}) {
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
        cut.replace(size - needle.size() + 1, needle.size() - 1,
                    needle.substr(0, needle.size() - 1));
        EXPECT_FALSE(finder.foundIn(cut)) << "a needle cut off by the end of the text";
    }
}

TEST(PageSearch, CaseIsIgnoredBothWaysAlsoWhereTheFoldingChangesTheLength) {
    const struct {
        std::string needle;
        std::string text;
        bool found;
    } cases[] = {
        {" café ", "UN CAFÉ NOIR", true},
        {" CAFÉ ", "un café noir", true},
        {" œuvre ", "L' ŒUVRE ", true},
        {" × ", "a ÷ b", false}, // no letters
        {" word ", "the wOrD is", true},
        {" kilo ", "5 \u212Ailo here", true}, // the Kelvin sign, three bytes for one
        {" \u212Aelvin ", "one KELVIN here", true},
        {" \u212A ", "a K b", true},
        {" mast ", "the ma\u017Ft fell", true}, // the long s
        {" ΣοΣ ", "ο σος, ο ςος", false},
        {" ΣοΣ ", "ο ςος ", true},
        {" straße ", "die STRA\u1E9EE hier", true}, // ẞ, three bytes, folds to ß, two
        {" stra\u1E9Ee ", "die straße hier", true},
        {" strasse ", "die straße hier", false}, // ß is not ss
        {" \u1FBE ", "x \u03B9 y", true},
        {" Пп ", "это пП тут", true},
        {" п ", "\xD0 \xBF", false}, // the bytes of п apart are no п
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.needle + " in " + c.text);
        EXPECT_EQ(CaseBlindFinder(c.needle, testFolding()).foundIn(c.text), c.found);
    }
    EXPECT_EQ(CaseBlindFinder(" CAFÉ \u212A ", testFolding()).needle(), " café k ");
}

// A byte that is no UTF-8 is a character of its own: it is passed over like any other, matches
// only itself, and never the same byte inside a character.
TEST(PageSearch, BytesThatAreNoUtf8AreCharactersOfTheirOwn) {
    const struct {
        std::string needle;
        std::string text;
        std::size_t found;
    } cases[] = {
        {" word ", "\xFF\xD0 word ", 2},
        {" word ", "\xE2\x84 word ", 2},
        {" word ", "x \xC3", std::string_view::npos}, // ends in the middle of a character
        {"\xBF", "\xD0\xBF", std::string_view::npos}, // the end of п
        {"\xBF", "\xD0\xBF\xBF", 2},
        {"\xBF", "\xE2\x84\xAA\xBF", 3},
        {"\xBF", "\xBF\xBF\xBF\xBF\xBF", 0},
        {"\xBF", "\xF0\x9F\x8E\xBF", std::string_view::npos}, // the end of an emoji
        {"\xD0", "\xD0\xBF \xD0 ", 3},
        {" \xFF ", "a \xFF b", 1},
        {" \xFF ", "a \xFE b", std::string_view::npos},
        {"k\xE2\x84", "\xE2\x84\xAA\xE2\x84", 0},
        {"\xE2\x84", "\xE2\x84\xAA", std::string_view::npos}, // the start of the Kelvin sign
        {"k\xE2\x84", "K\xE2\x84", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.needle) + "in " + hex(c.text));
        for (const CaseFolding* folding : {&testFolding(), &allLettersAlike()}) {
            EXPECT_EQ(CaseBlindFinder(c.needle, *folding).find(c.text), c.found);
        }
    }
    // Long texts of bytes that are no UTF-8: the vector scan and its tail.
    std::string garbage;
    for (int i = 0; i < 1000; ++i) {
        garbage += static_cast<char>(0x80 + i % 128);
    }
    EXPECT_FALSE(CaseBlindFinder(" word ", testFolding()).foundIn(garbage));
    EXPECT_EQ(CaseBlindFinder("\xC0", testFolding()).find(garbage), 64u);
    EXPECT_EQ(CaseBlindFinder(" word ", testFolding()).find(garbage + " WORD "), 1000u);
}

TEST(PageSearch, AnEmptyNeedleIsEverywhereAndALongOneInNoShortText) {
    const CaseFolding ascii;
    EXPECT_EQ(CaseBlindFinder("", ascii).find(""), 0u);
    EXPECT_EQ(CaseBlindFinder("", ascii).find("abc"), 0u);
    EXPECT_FALSE(CaseBlindFinder(" abc ", ascii).foundIn(" abc"));
    EXPECT_FALSE(CaseBlindFinder("  ", ascii).foundIn(""));
    EXPECT_TRUE(CaseBlindFinder(" k ", testFolding()).foundIn(" \u212A ")) << "longer than it";
    EXPECT_TRUE(CaseBlindFinder(" \u212A ", testFolding()).foundIn(" k ")) << "shorter than it";
}

class FindEntries : public ::testing::Test {
protected:
    void page(std::string text, std::string memo) {
        entries.push_back({std::move(text), "date", std::move(memo)});
    }

    std::vector<std::int32_t> found(std::string_view answer, std::int32_t count) {
        const CaseBlindFinder finder(needleFor(answer), testFolding());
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
