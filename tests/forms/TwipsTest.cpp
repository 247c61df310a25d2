/*
 * Checks the conversion between twips and pixels, at 15 twips to the pixel, in both directions.
 */
#include "forms/Twips.h"

#include <gtest/gtest.h>

namespace wrenfold::forms {
namespace {

// Negative values mirror positive ones: 7 gives 0 and 8 gives 1, -8 gives -1.
TEST(TwipsTest, ConvertsToTheNearestPixel) {
    const struct {
        int twips;
        int pixels;
    } cases[] = {{0, 0},      {7, 0},      {8, 1},  {15, 1},  {315, 21}, {2415, 161},
                 {5295, 353}, {5880, 392}, {-7, 0}, {-8, -1}, {-120, -8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.twips);
        EXPECT_EQ(twipsToPixels(c.twips), c.pixels);
    }
    EXPECT_EQ(pixelsToTwips(21), 315);
    EXPECT_EQ(pixelsToTwips(-8), -120);
}

} // namespace
} // namespace wrenfold::forms
