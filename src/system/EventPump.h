#pragma once

#include <chrono>
#include <cstdint>

// Pumping events from long-running work (the cipher pumps once per character).
//
// A pump must cost a few nanoseconds, so pump() only counts; every so many counts it looks
// at the clock, and it really runs the installed handler (the toolkit's event processing)
// only when a few milliseconds have passed since it last did. pumpNow() always runs it.
namespace wrenfold::pump {

using Handler = void (*)();

inline constexpr std::uint64_t CountsBetweenClockReads = 1024;

// What the pump keeps between two pumps. The run owns it (Run::pump) and points the pump at it
// for as long as the run lasts (attach).
struct State {
    std::uint64_t counter = 0; // the pumps counted since the program started
    std::uint64_t nextCheck = CountsBetweenClockReads;
    Handler handler = nullptr;
    std::chrono::steady_clock::time_point lastProcessed{};
};

// Points the pump at state, which takes over what the pump kept until then (the handler and
// the count); nullptr hands that back to the pump's start state, which serves before a run
// begins and in a program that has none.
void attach(State* state);

// Installs the function that processes pending events; nullptr removes it.
void setHandler(Handler handler);

// Total number of pumps counted since the program started (pump(n) counts n).
std::uint64_t count();

namespace detail {
// The state the pump works on; never nullptr.
extern State* current;
void slowPath(State& state);
} // namespace detail

// Counts n pumps; processes events when enough time has passed.
inline void pump(std::uint64_t n = 1) {
    State& state = *detail::current;
    state.counter += n;
    if (state.counter >= state.nextCheck) {
        detail::slowPath(state);
    }
}

// Counts one pump and processes pending events at once.
void pumpNow();

} // namespace wrenfold::pump
