// The contrast measure and the colours chosen to reach it.
#include "forms/Contrast.h"

#include <QPalette>
#include <gtest/gtest.h>

using namespace wrenfold::forms;

namespace {

// The ratio is the lighter luminance plus 0.05 over the darker plus 0.05, so the order of the
// arguments does not matter. Black and white give 1.05 / 0.05 = 21; blue, with a luminance of
// 0.0722, gives 0.1222 / 0.05 = 2.444 on black.
TEST(ContrastTest, RatiosAreThoseOfTheReadabilityGuidelines) {
    const struct {
        QColor a;
        QColor b;
        double ratio;
    } cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0}, // either way round
        {QColor(120, 33, 200), QColor(120, 33, 200), 1.0},
        {QColor(192, 0, 0), Qt::white, 6.479},
        {QColor(192, 0, 0), QColor(0x32, 0x32, 0x32), 1.979}, // dark red on a dark dialog
        {QColor(128, 128, 128), Qt::white, 3.949},
        {Qt::blue, Qt::black, 2.444},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.001)
            << c.a.name().toStdString() << " on " << c.b.name().toStdString();
    }
    EXPECT_DOUBLE_EQ(relativeLuminance(Qt::black), 0.0);
    EXPECT_DOUBLE_EQ(relativeLuminance(Qt::white), 1.0);
}

TEST(ContrastTest, AReadableColourIsKeptAndAnotherMovedJustFarEnoughKeepingItsHue) {
    const struct {
        QColor colour;
        QColor background;
        bool kept;
    } cases[] = {
        {QColor(192, 0, 0), QColor(0xef, 0xef, 0xef), true},
        {QColor(192, 0, 0), QColor(0x32, 0x32, 0x32), false}, // lightened
        {QColor(192, 0, 0), QColor(150, 150, 150), false},    // darkened
        {QColor(0xf0, 0xf0, 0xf0), QColor(0x4d, 0x4d, 0x4d), true},
        {QColor(128, 128, 128), QColor(140, 140, 140), false},
    };
    // The direction of the move depends on the background. On the grey of 150, white would reach a
    // ratio of only about 2.96 and black about 7.1, so the red is darkened there; on the dark 0x32
    // grey it is lightened.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour.name().toStdString() + " on " + c.background.name().toStdString());
        const QColor chosen = readableOn(c.colour, c.background);
        EXPECT_GE(contrastRatio(chosen, c.background), MinimumTextContrast);
        EXPECT_EQ(chosen == c.colour, c.kept);
        if (!c.kept) {
            // One step back towards the colour asked for would not read.
            const bool lighter = relativeLuminance(chosen) > relativeLuminance(c.colour);
            // Steps 1/64 towards black if the colour was lightened, towards white if it was
            // darkened. The 0.3 allows for the size of a step, so the chosen colour may overshoot
            // the minimum slightly.
            const QColor nearer = mixed(chosen, lighter ? Qt::black : Qt::white, 1.0 / 64);
            EXPECT_LT(contrastRatio(nearer, c.background), MinimumTextContrast + 0.3);
        }
        // Holds for the three red rows; the greys have equal red and green and skip the check.
        if (c.colour.red() > c.colour.green()) {
            EXPECT_GT(chosen.red(), chosen.green()) << "still red";
        }
    }
}

TEST(ContrastTest, APaletteIsDarkWhenItsTextIsLighterThanItsBackground) {
    QPalette light;
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    EXPECT_FALSE(isDarkPalette(light));
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    EXPECT_TRUE(isDarkPalette(dark));
}

} // namespace
