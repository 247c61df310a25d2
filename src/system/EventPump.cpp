#include "system/EventPump.h"

#include <chrono>

namespace wrenfold::pump {

namespace {
constexpr std::uint64_t CountsBetweenClockReads = 1024;
constexpr auto TimeBetweenProcessing = std::chrono::milliseconds(4);

Handler g_handler = nullptr;
std::chrono::steady_clock::time_point g_lastProcessed{};
} // namespace

namespace detail {
std::uint64_t counter = 0;
std::uint64_t nextCheck = CountsBetweenClockReads;

void slowPath() {
    nextCheck = counter + CountsBetweenClockReads;
    if (g_handler == nullptr) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - g_lastProcessed >= TimeBetweenProcessing) {
        g_lastProcessed = now;
        g_handler();
    }
}
} // namespace detail

void setHandler(Handler handler) {
    g_handler = handler;
}

std::uint64_t count() {
    return detail::counter;
}

void pumpNow() {
    ++detail::counter;
    if (g_handler != nullptr) {
        g_lastProcessed = std::chrono::steady_clock::now();
        g_handler();
    }
}

} // namespace wrenfold::pump
