// The one conversion between the files' code page (Windows-1252 here) and the controls.
#include "lifecycle/platform/TextCodec.h"

#include <gtest/gtest.h>

using namespace wrenfold;

TEST(TextCodec, TellsWhichCharactersTheCodePageHolds) {
    struct Case {
        const char* utf8;
        bool holds;
        const char* holdable; // UTF-8
    };
    const Case cases[] = {
        {"plain", true, "plain"},
        {"caf\u00E9 \u20AC5", true, "caf\u00E9 \u20AC5"}, // e acute, euro sign
        {"\u00A0", true, "\u00A0"},                       // no-break space
        {"\u0142\u00F3d\u017A", false, "?\u00F3d?"},      // Polish letters outside it
        {"a\U0001F600b", false, "a?b"},                   // one character, two UTF-16 units
        {"", true, ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.utf8);
        EXPECT_EQ(codec::canHold(text), c.holds) << c.utf8;
        EXPECT_EQ(codec::keepHoldable(text), QString::fromUtf8(c.holdable)) << c.utf8;
    }
}

TEST(TextCodec, RoundTripsEveryByteAndWritesQuestionMarksForTheRest) {
    EXPECT_EQ(codec::fromUnicode(QString::fromUtf8("\u0142x")), "?x");
    EXPECT_EQ(codec::fromUnicode(QString::fromUtf8("\u20AC")), "\x80");
    EXPECT_EQ(codec::toUnicode("\x80\xA0\xE9"), QString::fromUtf8("\u20AC\u00A0\u00E9"));
}
