#pragma once

#include <cstdint>
#include <string>

namespace wrenfold {

// part / whole x 100 as the progress display shows it: the nearest whole number (a half
// rounds up), without leading zeros, and nothing at all when that number is 0. Empty as well
// when whole is 0 or less.
std::string PercentText(std::int64_t part, std::int64_t whole);

} // namespace wrenfold
