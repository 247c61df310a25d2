#include "system/EventPump.h"

namespace wrenfold::pump {

namespace {
constexpr auto TimeBetweenProcessing = std::chrono::milliseconds(4);

// Where the pump counts while no run is attached: before the run begins (a static
// initialiser, a test of the platform alone) and in a program without one.
constinit State startState{};
} // namespace

namespace detail {
constinit State* current = &startState;

void slowPath(State& state) {
    state.nextCheck = state.counter + CountsBetweenClockReads;
    if (state.handler == nullptr) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - state.lastProcessed >= TimeBetweenProcessing) {
        state.lastProcessed = now;
        state.handler();
    }
}
} // namespace detail

void attach(State* state) {
    State* next = state != nullptr ? state : &startState;
    if (next != detail::current) {
        *next = *detail::current;
        detail::current = next;
    }
}

void setHandler(Handler handler) {
    detail::current->handler = handler;
}

std::uint64_t count() {
    return detail::current->counter;
}

void pumpNow() {
    State& state = *detail::current;
    ++state.counter;
    if (state.handler != nullptr) {
        state.lastProcessed = std::chrono::steady_clock::now();
        state.handler();
    }
}

} // namespace wrenfold::pump
