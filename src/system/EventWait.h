#pragma once

#include <chrono>

// Waiting on the window's thread for work that runs on another one, with the window still
// answering: the toolkit waits for its next event, and the other thread wakes it when its work
// is done, so the window's thread sleeps instead of looking again and again.
namespace wrenfold::pump {

// Handles what events come until one has been handled, wake() is called or longest has passed.
using Waiter = void (*)(std::chrono::milliseconds longest);
// Makes the waiter return soon; called from any thread. A wake that comes before the waiter
// waits makes it return at once.
using Waker = void (*)();

// Installs the toolkit's waiter and its waker (both or neither); nullptr removes them.
void setWaiter(Waiter waiter, Waker waker);

// On the window's thread: waits as the installed waiter does. False at once when none is
// installed (the caller then waits on its own).
bool waitForEvents(std::chrono::milliseconds longest);

// From any thread: wakes the installed waiter, if any.
void wake();

} // namespace wrenfold::pump
