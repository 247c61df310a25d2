#include "storage/Percent.h"

namespace wrenfold {

std::string PercentText(std::int64_t part, std::int64_t whole) {
    if (whole <= 0 || part <= 0) {
        return {};
    }
    // floor(part * 100 / whole + 1/2), in whole numbers.
    const std::int64_t rounded = (200 * part + whole) / (2 * whole);
    return rounded == 0 ? std::string() : std::to_string(rounded);
}

} // namespace wrenfold
