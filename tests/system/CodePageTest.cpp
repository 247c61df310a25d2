#include "system/CodePage.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wrenfold {
namespace {

TEST(CodePage, Windows1252GivesEveryByteItsCharacterAndBack) {
    struct Case {
        unsigned char byte;
        std::string utf8;
    };
    const std::vector<Case> cases = {
        {0x41, "A"},        {0x80, "\u20AC"},   {0x81, "\xC2\x81"}, {0x8D, "\xC2\x8D"},
        {0x8F, "\xC2\x8F"}, {0x90, "\xC2\x90"}, {0x9D, "\xC2\x9D"}, {0x92, "\u2019"},
        {0x9F, "\u0178"},   {0xA0, "\u00A0"},   {0xE9, "\u00E9"},   {0xFF, "\u00FF"},
    };
    const CodePage& page = windows1252();
    for (const Case& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        std::string decoded;
        page.decode(byte, decoded);
        EXPECT_EQ(decoded, c.utf8) << int(c.byte);
        std::string encoded;
        EXPECT_TRUE(page.encode(c.utf8, encoded)) << int(c.byte);
        EXPECT_EQ(encoded, byte) << int(c.byte);
    }
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    const std::string decoded = DecodedText(page, all);
    EXPECT_TRUE(IsValidUtf8(decoded));
    std::string back;
    ASSERT_TRUE(page.encode(decoded, back));
    EXPECT_EQ(back, all);
}

TEST(CodePage, TextBeyondWindows1252OrNoUtf8DoesNotFit) {
    for (const std::string text : {"\u0142", "a\u0416", "\U0001F600", "\u0080", "\u0099", "\xE9"}) {
        EXPECT_FALSE(FitsCodePage(windows1252(), text)) << text;
    }
    for (const std::string text : {"", "ascii", "caf\u00E9 \u20AC\u2014"}) {
        EXPECT_TRUE(FitsCodePage(windows1252(), text)) << text;
    }
}

TEST(CodePage, Utf8IsCheckedAndRepairedSequenceBySequence) {
    struct Case {
        std::string text;
        bool valid;
        std::string repaired;
    };
    const std::vector<Case> cases = {
        {"plain", true, "plain"},
        {"\u0416\u65E5\U0001F600", true, "\u0416\u65E5\U0001F600"},
        {"a\xE9z", false, "a\uFFFDz"},
        {"\xC0\xAF", false, "\uFFFD\uFFFD"},                     // overlong
        {"\xED\xA0\x80", false, "\uFFFD\uFFFD\uFFFD"},           // a surrogate
        {"\xF4\x90\x80\x80", false, "\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond Unicode
        {"ok\xE6\x97", false, "ok\uFFFD\uFFFD"},                 // cut short
        {std::string(17, 'a') + "\x80", false, std::string(17, 'a') + "\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
        EXPECT_EQ(RepairedUtf8(c.text), c.repaired) << c.text;
    }
}

// A sequence is judged wherever it stands, also after ASCII runs that the checker passes eight
// bytes at a time: at every offset from 0 to 19 behind ASCII, and followed by ASCII.
TEST(CodePage, Utf8IsCheckedAtEveryOffsetBehindAsciiRuns) {
    const struct {
        std::string sequence;
        bool valid;
    } cases[] = {
        {"\xD0\x96", true},         // Ж
        {"\xF0\x9F\x8E\x89", true}, // an emoji
        {"\xC0\xAF", false},        // overlong
        {"\xD0", false},            // cut short
        {"\x80", false},            // a lone continuation byte
        {"\xED\xA0\x80", false},    // half a surrogate pair
    };
    for (const auto& c : cases) {
        for (std::size_t ascii = 0; ascii < 20; ++ascii) {
            for (const std::string tail : {"", "abcdefghijk"}) {
                const std::string text = std::string(ascii, 'a') + c.sequence + tail;
                EXPECT_EQ(IsValidUtf8(text), c.valid) << ascii << " " << tail.size();
            }
        }
    }
}

// A byte from 128 up is found wherever it stands, in the runs of thirty-two and of eight bytes
// the check takes at a time and in what is left after them.
TEST(CodePage, AsciiIsToldApartAtEveryOffsetAndLength) {
    for (std::size_t length = 0; length <= 70; ++length) {
        const std::string ascii(length, 'a');
        EXPECT_TRUE(IsAscii(ascii)) << length;
        for (std::size_t at = 0; at < length; ++at) {
            for (const char high : {'\x80', '\xFF'}) {
                std::string text = ascii;
                text[at] = high;
                EXPECT_FALSE(IsAscii(text)) << length << " " << at;
            }
        }
    }
}

// The checker agrees with the sequence-by-sequence repair (text is valid exactly when the
// repair leaves it as it is) for every lead byte followed by continuation bytes at the edges
// of their ranges, where overlong forms, surrogates and the end of Unicode lie.
TEST(CodePage, Utf8CheckAgreesWithTheRepairAtEveryLeadAndEdge) {
    const unsigned char edges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (const unsigned char second : edges) {
            for (const unsigned char third : edges) {
                for (const std::string end : {"", "\x80", "\xBF", "z"}) {
                    std::string text{static_cast<char>(lead), static_cast<char>(second),
                                     static_cast<char>(third)};
                    text += end;
                    EXPECT_EQ(IsValidUtf8(text), RepairedUtf8(text) == text)
                        << lead << " " << int{second} << " " << int{third} << " " << end.size();
                }
            }
        }
    }
}

} // namespace
} // namespace wrenfold
