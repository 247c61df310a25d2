#pragma once

#include "storage/SaveWriting.h"
#include "storage/StorageHost.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace wrenfold {

// The saves of a run, in one place: their order, the thread their writing runs on, the outcome
// of the last one and the waiting for a writing.
//
// A save lets events run while it builds its bytes, so a tick or the exit may begin another
// save in the middle of one: the newer save overtakes the older, which then stops without
// writing (begin, overtaken). The writing (SaveWriting.h) runs on a thread of its own, one at
// a time, while the window's thread goes on handling events; a save that comes to write while
// an earlier one's writing runs waits for it, so the newer book always ends on disk. The
// writing gets its work as values and gives back a result; the window's thread takes that
// into the state, so no field of the state is touched by two threads.
//
// While it waits for a writing, the window's thread handles events and sleeps between them
// (pump::waitForEvents); the writing wakes it when it ends.
class SaveQueue {
public:
    // What the window's thread does with a writing's result once the writing has ended: takes
    // it into the state and tells the user.
    using End = std::function<void(StorageContext& context, SaveResult result)>;

    // The longest the window's thread sleeps at a time while a writing runs. The writing's end
    // wakes it; this only bounds a wake that never comes.
    static constexpr std::chrono::milliseconds LongestSleep{100};

    SaveQueue();
    SaveQueue(const SaveQueue&) = delete;
    SaveQueue& operator=(const SaveQueue&) = delete;
    // Waits for a writing under way to end; its end does not run.
    ~SaveQueue();

    // The order of the saves: a save begins, and every save begun before it is overtaken.
    std::uint64_t begin() { return ++begun_; }
    bool overtaken(std::uint64_t save) const { return begun_ != save; }
    std::uint64_t begun() const { return begun_; }

    // Counts a save under way for as long as it lives.
    class Running {
    public:
        explicit Running(SaveQueue& queue) : queue_(queue) { ++queue_.running_; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        ~Running() { --queue_.running_; }

    private:
        SaveQueue& queue_;
    };
    // A save is under way (it may be letting events run, or waiting for its writing).
    bool running() const { return running_ > 0; }

    // The outcome of the last save that came to an end: the diary file holds its book, or its
    // pages went whole into the file kept aside beside it.
    bool lastSucceeded() const { return lastSucceeded_; }
    bool lastKeptAside() const { return lastKeptAside_; }
    void setOutcome(bool succeeded, bool keptAside) {
        lastSucceeded_ = succeeded;
        lastKeptAside_ = keptAside;
    }

    // The room of the last writing's bytes, emptied, for the next save to build its bytes in:
    // the bytes of a large diary (over 32 MB) would otherwise come fresh from the system at
    // every save and be faulted in page by page. Empty while a writing holds it.
    std::string takeRoom() { return std::move(room_); }
    void keepRoom(std::string room) { room_ = std::move(room); }

    // Starts the job's writing on a thread of its own (on this one when no thread can be had)
    // after any writing under way has ended. Its end runs on this thread, at finish.
    void start(StorageContext& context, SaveJob job, End end);

    // Lets events run until the writing under way, if any, has ended, then runs its end (what
    // the writing threw comes out here). A handler that runs meanwhile may call it too: the
    // one that finds the writing ended runs its end, once. True when an end ran here.
    bool finish(StorageContext& context);

    // A writing is under way (its end has not run yet).
    bool writing() const { return writing_ != nullptr; }

    // Starts over, as a new run (for tests): waits for a writing under way without its end.
    void reset();

private:
    class Writing;

    // Lets the events that came run, then sleeps until the next one or the writing's end.
    void waitFor(const std::shared_ptr<Writing>& writing);

    std::uint64_t begun_ = 0;
    int running_ = 0;
    bool lastSucceeded_ = false;
    bool lastKeptAside_ = false;
    std::string room_;
    std::shared_ptr<Writing> writing_;
};

} // namespace wrenfold
