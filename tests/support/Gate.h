#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace wrenfold::test {

// Holds a thread (a save's writing) until another thread lets it go, or a few seconds pass: a
// test whose other side never lets it go fails instead of hanging.
class Gate {
public:
    // True when let go in time.
    bool pass() {
        std::unique_lock lock(mutex_);
        return open_.wait_for(lock, std::chrono::seconds(5), [this] { return opened_; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            opened_ = true;
        }
        open_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable open_;
    bool opened_ = false;
};

} // namespace wrenfold::test
