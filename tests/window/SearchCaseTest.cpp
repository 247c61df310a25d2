// The upper-case table that the search uses for the files' code page.
#include "window/SearchCase.h"

#include "BuildSettings.h"
#include "lifecycle/forms/TextCodec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace wrenfold {
namespace {

std::string byteName(std::size_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02zX", b);
    return text;
}

// For every byte: where Qt upper-cases the character to another one that the code page holds as
// one byte, the table gives that byte; everywhere else the byte itself.
TEST(SearchCase, EveryByteUpperCasesAsQtUpperCasesItsCharacter) {
    const search::CaseTable& table = codePageCaseTable();
    for (std::size_t b = 0; b < 256; ++b) {
        SCOPED_TRACE(byteName(b));
        const char byte = static_cast<char>(b);
        const QString character = codec::toUnicode(std::string_view(&byte, 1));
        const char mapped = static_cast<char>(table[b]);
        const QString upper = codec::toUnicode(std::string_view(&mapped, 1));
        if (table[b] == b) {
            const QString qtUpper =
                character.size() == 1 ? QString(character[0].toUpper()) : character;
            EXPECT_TRUE(qtUpper == character || !codec::canHold(qtUpper) ||
                        codec::fromUnicode(qtUpper).size() != 1)
                << "Qt has the capital " << qtUpper.toStdString() << " in the code page";
        } else {
            ASSERT_EQ(character.size(), 1);
            EXPECT_EQ(upper, QString(character[0].toUpper()));
        }
        EXPECT_EQ(table[table[b]], table[b]) << "a capital stays itself";
    }
}

// The installation's default code page, written out.
TEST(SearchCase, Windows1252HasItsCapitalsAndLeavesMicroAndSharpS) {
    if (std::strcmp(build::CodePage, "WINDOWS-1252") != 0) {
        GTEST_SKIP() << "the files' code page is " << build::CodePage;
    }
    search::CaseTable expected{};
    for (std::size_t b = 0; b < 256; ++b) {
        expected[b] = static_cast<unsigned char>(b);
    }
    for (std::size_t b = 'a'; b <= 'z'; ++b) {
        expected[b] = static_cast<unsigned char>(b - 0x20);
    }
    for (std::size_t b = 0xE0; b <= 0xFE; ++b) {
        if (b != 0xF7) { // ÷
            expected[b] = static_cast<unsigned char>(b - 0x20);
        }
    }
    expected[0x9A] = 0x8A; // š Š
    expected[0x9C] = 0x8C; // œ Œ
    expected[0x9E] = 0x8E; // ž Ž
    expected[0xFF] = 0x9F; // ÿ Ÿ
    const search::CaseTable& table = codePageCaseTable();
    for (std::size_t b = 0; b < 256; ++b) {
        EXPECT_EQ(table[b], expected[b]) << byteName(b);
    }
    EXPECT_EQ(table[0xB5], 0xB5) << "µ";
    EXPECT_EQ(table[0xDF], 0xDF) << "ß";
}

} // namespace
} // namespace wrenfold
