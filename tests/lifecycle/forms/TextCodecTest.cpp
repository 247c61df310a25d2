/*
 * Pins down the conversion between code-page bytes and QString text from both sides. Starting from
 * bytes, every value must survive toUnicode followed by fromUnicode. Starting from text, canHold,
 * keepHoldable, fromUnicode and unholdable must agree on which characters have no byte. The tests
 * share no state and can run in any order.
 */
#include "lifecycle/forms/TextCodec.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace codec = wrenfold::codec;

namespace {

// The counter is an int because an unsigned char would wrap from 255 to 0 and never end the loop.
std::string allBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes += static_cast<char>(b);
    }
    return bytes;
}

// Without a length Qt reads up to the terminating zero unit, so U+0000 cannot be passed through
// here.
QString fromUtf16(const char16_t* text) {
    return QString::fromUtf16(text);
}

} // namespace

// A diary must never lose a byte on load and save, not even the five the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D): Qt gives them the C1 control of the same number.
TEST(TextCodec, EveryByteComesBackAfterLoadAndSave) {
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const QString text = codec::toUnicode(one);
        ASSERT_EQ(text.size(), 1) << "byte " << b;
        EXPECT_TRUE(codec::canHold(text)) << "byte " << b;
        EXPECT_EQ(codec::fromUnicode(text), one) << "byte " << b;
    }
    // Converted in one piece, the zero byte in front must not end the text early.
    const QString all = codec::toUnicode(allBytes());
    EXPECT_EQ(codec::fromUnicode(all), allBytes());
    EXPECT_EQ(codec::keepHoldable(all), all);
    for (const int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        // The round trip would also pass with some other distinct character for each of these
        // bytes, so the exact code unit is compared.
        EXPECT_EQ(codec::toUnicode(std::string(1, static_cast<char>(undefined)))[0].unicode(),
                  undefined);
    }
}

TEST(TextCodec, TypographicCharactersHaveTheirOwnBytes) {
    struct Case {
        char16_t character;
        unsigned char byte;
    };
    // U+00FF and U+0178 are the two cases of one letter, yet their bytes, 0xFF and 0x9F, lie far
    // apart.
    const std::vector<Case> cases = {
        {u'\u20AC', 0x80}, {u'\u2018', 0x91}, {u'\u2019', 0x92}, {u'\u201C', 0x93},
        {u'\u201D', 0x94}, {u'\u2022', 0x95}, {u'\u2013', 0x96}, {u'\u2014', 0x97},
        {u'\u00E9', 0xE9}, {u'\u00FF', 0xFF}, {u'\u0178', 0x9F}, {u'\u00A0', 0xA0},
    };
    for (const Case& c : cases) {
        const QString text(QChar(c.character));
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_TRUE(codec::canHold(text)) << int(c.byte);
        EXPECT_EQ(codec::fromUnicode(text), byte) << int(c.byte);
        EXPECT_EQ(codec::toUnicode(byte), text) << int(c.byte);
    }
}

// Each character the code page lacks becomes one '?', a surrogate pair included; what stands
// beside it stays. The characters replaced are named each once, in the order met.
TEST(TextCodec, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach) {
    // holdable is still Unicode while bytes is in the code page: a kept euro sign is U+20AC in one
    // and 0x80 in the other.
    struct Case {
        QString text;
        QString holdable;
        std::string bytes;
        QString unholdable;
    };
    const QString loneHigh(QChar(0xD83D));
    const QString loneLow(QChar(0xDE00));
    const QString emoji = fromUtf16(u"\U0001F600");
    const std::vector<Case> cases = {
        {fromUtf16(u"\u0142"), "?", "?", fromUtf16(u"\u0142")},
        {fromUtf16(u"\u4E2D\u6587"), "??", "??", fromUtf16(u"\u4E2D\u6587")},
        {emoji, "?", "?", emoji},
        {fromUtf16(u"a\U0001F600b\U0001F600\U0001F600"), "a?b??", "a?b??", emoji},
        {fromUtf16(u"\u20AC\u0142 caf\u00E9"), fromUtf16(u"\u20AC? caf\u00E9"), "\x80? caf\xE9",
         fromUtf16(u"\u0142")},
        {fromUtf16(u"\u0416\U0001F600\u0416"), "???", "???", fromUtf16(u"\u0416\U0001F600")},
        {"x" + loneHigh + "y", "x?y", "x?y", loneHigh},
        {"x" + loneLow + "y", "x?y", "x?y", loneLow},
        {loneHigh, "?", "?", loneHigh},
        {"ab" + loneHigh, "ab?", "ab?", loneHigh},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(codec::canHold(c.text)) << c.text.toStdString();
        EXPECT_EQ(codec::keepHoldable(c.text), c.holdable) << c.text.toStdString();
        EXPECT_EQ(codec::fromUnicode(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(codec::unholdable(c.text), c.unholdable) << c.text.toStdString();
    }
    EXPECT_TRUE(codec::canHold(QString()));
    EXPECT_EQ(codec::fromUnicode(QString()), "");
    EXPECT_EQ(codec::unholdable(fromUtf16(u"caf\u00E9 \u20AC")), QString());
}

// Wherever the character falls in a long text, it alone is replaced.
TEST(TextCodec, ReplacesOnlyTheForeignCharacterAnywhereInALongText) {
    const QString emoji = fromUtf16(u"\U0001F600");
    // With 4095 letters in front, the pair's halves fall at indexes 4095 and 4096, on either side
    // of a 4096-unit boundary.
    for (const int before : {0, 1, 2, 3, 4, 5, 6, 7, 500, 4095}) {
        for (const int after : {0, 1, 2, 3, 700}) {
            const QString text = QString(before, u'a') + emoji + QString(after, u'b');
            const QString expected = QString(before, u'a') + "?" + QString(after, u'b');
            ASSERT_EQ(codec::keepHoldable(text), expected) << before << " " << after;
            // The expected text is pure ASCII, so its UTF-8 form equals its code-page bytes.
            ASSERT_EQ(codec::fromUnicode(text), expected.toStdString()) << before << " " << after;
        }
    }
}
