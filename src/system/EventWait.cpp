#include "system/EventWait.h"

#include <atomic>

namespace wrenfold::pump {

namespace {
// Read from the thread that wakes while the window's thread may install others.
std::atomic<Waiter> g_waiter = nullptr;
std::atomic<Waker> g_waker = nullptr;
} // namespace

void setWaiter(Waiter waiter, Waker waker) {
    const bool both = waiter != nullptr && waker != nullptr;
    g_waker = both ? waker : nullptr;
    g_waiter = both ? waiter : nullptr;
}

bool waitForEvents(std::chrono::milliseconds longest) {
    const Waiter waiter = g_waiter;
    if (waiter == nullptr) {
        return false;
    }
    waiter(longest);
    return true;
}

void wake() {
    if (const Waker waker = g_waker; waker != nullptr) {
        waker();
    }
}

} // namespace wrenfold::pump
