#pragma once

// A build made only to show that the benchmarks catch a slower program (the CMake option
// WRENFOLD_BENCH_SLOWDOWN, off in every other build): the load, the save, the search, the
// sealed envelope's stream and the line cipher each do their work twice. A function marked so
// holds a Scope for the whole of its run; in the outermost marked call of the thread, `outer`
// is true and the function does its work once more before its own run. Marked functions that
// it calls meanwhile do theirs once, so every piece of work is done exactly twice.
#ifdef WRENFOLD_BENCH_SLOWDOWN
namespace wrenfold::slowdown {

inline thread_local int depth = 0;

struct Scope {
    Scope() : outer(depth++ == 0) {}
    ~Scope() { --depth; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    const bool outer;
};

} // namespace wrenfold::slowdown
#endif
