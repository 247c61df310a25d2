#pragma once

#include <cstdint>

// Pumping events from long-running work (the cipher pumps once per character).
//
// A pump must cost a few nanoseconds, so pump() only counts; every so many counts it looks
// at the clock, and it really runs the installed handler (the toolkit's event processing)
// only when a few milliseconds have passed since it last did. pumpNow() always runs it.
namespace wrenfold::pump {

using Handler = void (*)();

// Installs the function that processes pending events; nullptr removes it.
void setHandler(Handler handler);

// Total number of pumps counted since the program started (pump(n) counts n).
std::uint64_t count();

namespace detail {
extern std::uint64_t counter;
extern std::uint64_t nextCheck;
void slowPath();
} // namespace detail

// Counts n pumps; processes events when enough time has passed.
inline void pump(std::uint64_t n = 1) {
    detail::counter += n;
    if (detail::counter >= detail::nextCheck) {
        detail::slowPath();
    }
}

// Counts one pump and processes pending events at once.
void pumpNow();

} // namespace wrenfold::pump
