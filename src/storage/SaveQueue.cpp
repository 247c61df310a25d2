#include "storage/SaveQueue.h"

#include "system/EventPump.h"
#include "system/EventWait.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace wrenfold {

// One writing: its thread, and what it gives back to the window's thread. The two threads
// share only what the mutex guards.
class SaveQueue::Writing {
public:
    Writing(FileSystem& files, End end) : files_(files), end_(std::move(end)) {}
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;

    void start(SaveJob job) {
        try {
            thread_ = std::jthread([this, job = std::move(job)]() mutable { run(std::move(job)); });
        } catch (const std::system_error&) {
            run(std::move(job)); // no thread to be had: the writing runs here, with no events
        }
    }

    bool ended() const {
        std::lock_guard lock(mutex_);
        return ended_;
    }

    // Sleeps until the writing has ended or longest has passed.
    void waitForEnd(std::chrono::milliseconds longest) const {
        std::unique_lock lock(mutex_);
        endedNow_.wait_for(lock, longest, [this] { return ended_; });
    }

    // Once ended: the result (or what the writing threw) and what to do with it.
    SaveResult take() {
        if (thread_.joinable()) {
            thread_.join();
        }
        std::lock_guard lock(mutex_);
        if (error_) {
            std::rethrow_exception(error_);
        }
        return std::move(*result_);
    }
    const End& end() const { return end_; }

private:
    // On the writing's thread.
    void run(SaveJob job) {
        std::optional<SaveResult> result;
        std::exception_ptr error;
        try {
            result = WriteSave(files_, std::move(job));
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            result_ = std::move(result);
            error_ = error;
            ended_ = true;
        }
        endedNow_.notify_all();
        pump::wake();
    }

    FileSystem& files_;
    const End end_;
    mutable std::mutex mutex_;
    mutable std::condition_variable endedNow_;
    bool ended_ = false;
    std::optional<SaveResult> result_;
    std::exception_ptr error_;
    std::jthread thread_; // last: it ends before what it works on
};

SaveQueue::SaveQueue() = default;

SaveQueue::~SaveQueue() = default;

void SaveQueue::start(StorageContext& context, SaveJob job, End end) {
    // Two writings never run at once; a caller that waited already finds none.
    finish(context);
    auto writing = std::make_shared<Writing>(context.files, std::move(end));
    writing_ = writing;
    writing->start(std::move(job));
}

bool SaveQueue::finish(StorageContext& context) {
    bool ended = false;
    while (const std::shared_ptr<Writing> writing = writing_) {
        if (!writing->ended()) {
            waitFor(writing);
            continue;
        }
        writing_.reset();
        SaveResult result = writing->take();
        writing->end()(context, std::move(result));
        ended = true;
    }
    return ended;
}

void SaveQueue::waitFor(const std::shared_ptr<Writing>& writing) {
    // A handler run here may finish the writing itself, or begin a save that waits for it.
    pump::pumpNow();
    if (writing_ != writing || writing->ended()) {
        return;
    }
    // The toolkit sleeps until its next event or the writing's wake; without one, the writing's
    // end wakes this thread itself.
    if (!pump::waitForEvents(LongestSleep)) {
        writing->waitForEnd(LongestSleep);
    }
}

void SaveQueue::reset() {
    writing_.reset();
    begun_ = 0;
    running_ = 0;
    lastSucceeded_ = false;
    lastKeptAside_ = false;
    room_.clear();
}

} // namespace wrenfold
