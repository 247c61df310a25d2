// The case folding that the search uses, and the search with it over texts in many scripts.
#include "window/SearchCase.h"

#include <QChar>

#include <gtest/gtest.h>

#include <string>

namespace wrenfold {
namespace {

TEST(SearchCase, EveryCodePointFoldsAsQtFoldsIt) {
    const search::CaseFolding& folding = unicodeCaseFolding();
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        ASSERT_EQ(folding.fold(c), QChar::toCaseFolded(c)) << "U+" << std::hex << unsigned(c);
    }
    EXPECT_EQ(folding.fold(U'Σ'), U'σ');
    EXPECT_EQ(folding.fold(U'ς'), U'σ');
    EXPECT_EQ(folding.fold(0x212A), U'k') << "the Kelvin sign";
    EXPECT_EQ(folding.fold(U'ß'), U'ß') << "one code point to one: ß is not ss";
}

// Each answer as the Search command makes its needle, in texts as the entry book holds them.
TEST(SearchCase, WordsOfEveryScriptAreFoundWithCaseIgnored) {
    const struct {
        const char* answer;
        const char* text;
        bool found;
    } cases[] = {
        {"ПРИВЕТ", "я сказал привет всем", true},
        {"привет", "Я СКАЗАЛ ПРИВЕТ ВСЕМ", true},
        {"Привет", "я сказал пРиВеТ всем", true},
        {"привет", "я сказал приветствие всем", false},
        {"ёлка", "зелёная ЁЛКА", false}, // no blank after
        {"ЁЛКА", "новая ёлка стоит", true},
        {"ΛΟΓΟΣ", "ο λογος εδω", true}, // final sigma
        {"λογοσ", "Ο ΛΟΓΟΣ ΕΔΩ", true},
        {"λογος", "ο λογοσ εδω", true},
        {"日本語", "私は 日本語 を話す", true},
        {"日本", "私は 日本語 を話す", false},
        {"🎉", "a party 🎉 tonight", true},
        {"🎉", "a party 🎊 tonight", false},
        {"E\u0301TE\u0301", "un e\u0301te\u0301 chaud", true}, // combining marks
        {"été", "un e\u0301te\u0301 chaud", false},            // no normalising
        {"e\u0301", "un e chaud", false},
        {"שלום", "אמר שלום לכולם", true}, // right to left
        {"kilo", "5 \u212Ailo here", true},
        {"STRASSE", "die straße hier", false},
        {"STRA\u1E9EE", "die straße hier", true},
        {"word", "\xFF\xD0 word \xE2\x84", true}, // bytes that are no UTF-8 around it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " in " + c.text);
        const search::CaseBlindFinder finder(search::needleFor(c.answer), unicodeCaseFolding());
        EXPECT_EQ(finder.foundIn(c.text), c.found);
    }
}

} // namespace
} // namespace wrenfold
