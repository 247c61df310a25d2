#include "lifecycle/AutosavePeriod.h"

#include "settings/PrefForm.h"

#include <cmath>
#include <limits>

namespace wrenfold {

std::optional<std::int32_t> roundTo32(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    // Round half to even, whatever rounding mode the floating-point unit is in.
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
        whole += 1.0;
    }
    if (whole < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        whole > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(whole);
}

std::int32_t TickPeriod(const QString& boxText, float lastAccepted) {
    if (const auto number = periodNumber(boxText)) {
        if (const auto period = roundTo32(*number)) {
            return *period;
        }
    }
    // The accepted period is always a whole number within 16 bits; should it ever be
    // otherwise, every tick is due, which saves rather more often than asked, never less.
    return roundTo32(static_cast<double>(lastAccepted)).value_or(0);
}

} // namespace wrenfold
