// The autosave period as a tick reads it: rounding half to even into 32 bits, and the period
// last accepted when the box holds no such number.
#include "lifecycle/AutosavePeriod.h"

#include <gtest/gtest.h>

#include <limits>

using namespace wrenfold;

namespace {

TEST(AutosavePeriod, RoundsHalfToEvenWithinThirtyTwoBits) {
    struct Case {
        double value;
        std::optional<std::int32_t> rounded;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Ties go to the even neighbour: 1.5 and 2.5 both give 2. The 32-bit range applies to the
    // rounded value, so 2147483647.5, which rounds to 2147483648, gives no number, while
    // -2147483648.5 rounds to -2147483648 and still fits.
    for (const Case c :
         {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{2.5000001, 3}, Case{-0.5, 0},
          Case{-1.5, -2}, Case{-2.5, -2}, Case{10.49, 10}, Case{2147483647.4, 2147483647},
          Case{2147483647.5, std::nullopt}, Case{-2147483648.5, -2147483647 - 1},
          Case{-2147483648.6, std::nullopt}, Case{1e12, std::nullopt}, Case{nan, std::nullopt},
          Case{inf, std::nullopt}, Case{-inf, std::nullopt}}) {
        EXPECT_EQ(roundTo32(c.value), c.rounded) << c.value;
    }
}

TEST(AutosavePeriod, ABoxThatHoldsNoWholeNumberInRangeGivesThePeriodLastAccepted) {
    struct Case {
        const char* text;
        std::int32_t period;
    };
    // The period last accepted is 12 here, so 12 marks a text that was not taken. "1,5" gives 2
    // just as 1.5 would, and "1e10" falls back because it exceeds 32 bits.
    for (const Case c : {Case{"7", 7}, Case{"-7", -7}, Case{"6.5", 6}, Case{"1,5", 2}, Case{"", 12},
                         Case{"  ", 12}, Case{"x", 12}, Case{"1e10", 12}, Case{"-1e10", 12},
                         Case{"nan", 12}, Case{"inf", 12}}) {
        EXPECT_EQ(TickPeriod(QString::fromLatin1(c.text), 12.0f), c.period) << c.text;
    }
}

} // namespace
