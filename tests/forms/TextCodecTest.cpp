#include "forms/TextCodec.h"
#include "forms/QtCodePage.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace codec = wrenfold::codec;

namespace {

QString fromUtf16(const char16_t* text) {
    return QString::fromUtf16(text);
}

} // namespace

// The program's texts are UTF-8: every character comes back from the controls as it went in,
// whatever its script, outside the Basic Multilingual Plane and with combining marks too.
TEST(TextCodec, EveryCharacterGoesBetweenUtf8AndTheControlsWhole) {
    const std::vector<QString> texts = {
        QString(),
        QStringLiteral("plain ASCII \r\n\t~"),
        fromUtf16(u"caf\u00E9 \u20AC \u201Cquoted\u201D"),
        fromUtf16(u"\u041F\u0440\u0438\u0432\u0435\u0442 \u0394\u03B9\u03AC\u03C1\u03B9\u03BF"),
        fromUtf16(u"\u65E5\u8A18\u3092\u66F8\u304F"),
        fromUtf16(u"\U0001F600\U0001F9D1\u200D\U0001F680"),
        fromUtf16(u"e\u0301 a\u0308"),
        fromUtf16(u"\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627"),
        QString(QChar(0x81)) + QChar(0x9D),
    };
    for (const QString& text : texts) {
        const std::string utf8 = codec::fromUnicode(text);
        EXPECT_EQ(utf8, text.toUtf8().toStdString()) << utf8;
        EXPECT_EQ(codec::toUnicode(utf8), text) << utf8;
    }
}

// canHold still answers for the installation's code page.
TEST(TextCodec, CanHoldTellsTheCodePage) {
    for (const char16_t* held : {u"", u"abc", u"caf\u00E9", u"\u20AC\u2019\u0178"}) {
        EXPECT_TRUE(codec::canHold(fromUtf16(held)));
    }
    for (const char16_t* notHeld : {u"\u0142", u"\u4E2D", u"a\U0001F600"}) {
        EXPECT_FALSE(codec::canHold(fromUtf16(notHeld)));
    }
}

// The Windows-1252 converter beneath storage decodes and encodes every byte exactly as Qt's
// converter does, the five undefined ones (0x81, 0x8D, 0x8F, 0x90, 0x9D) included.
TEST(TextCodec, TheBuiltInWindows1252AgreesWithQtOnEveryByte) {
    const wrenfold::forms::QtCodePage qt("WINDOWS-1252");
    ASSERT_TRUE(qt.isValid());
    const wrenfold::CodePage& builtIn = wrenfold::windows1252();
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        std::string fromQt;
        std::string fromBuiltIn;
        qt.decode(byte, fromQt);
        builtIn.decode(byte, fromBuiltIn);
        ASSERT_EQ(fromBuiltIn, fromQt) << "byte " << b;
        std::string back;
        ASSERT_TRUE(builtIn.encode(fromBuiltIn, back)) << "byte " << b;
        EXPECT_EQ(back, byte) << "byte " << b;
        std::string backQt;
        ASSERT_TRUE(qt.encode(fromQt, backQt)) << "byte " << b;
        EXPECT_EQ(backQt, byte) << "byte " << b;
    }
    // Characters outside the code page: both say so.
    for (const char16_t* text : {u"\u0142", u"\u0080", u"\u009F", u"a\U0001F600", u"\u4E2D"}) {
        const std::string utf8 = fromUtf16(text).toUtf8().toStdString();
        std::string out;
        EXPECT_FALSE(builtIn.encode(utf8, out)) << utf8;
        out.clear();
        EXPECT_FALSE(qt.encode(utf8, out)) << utf8;
    }
}
