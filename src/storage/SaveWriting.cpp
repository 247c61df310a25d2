#include "storage/SaveWriting.h"

#include "storage/AppState.h"
#include "storage/SilentStorageHost.h"
#include "system/Clock.h"
#include "system/EventPump.h"

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace wrenfold {

namespace {

// How often the window's thread looks whether the writing has finished; it handles the
// events that came meanwhile each time.
constexpr auto LookEvery = std::chrono::milliseconds(1);

// Today as it was when the writing began. The writing asks the clock for today's date alone
// (the name of the day's version); it reads no page's date.
class DayClock final : public Clock {
public:
    explicit DayClock(Clock& clock)
        : longToday_(clock.longDateToday()), isoToday_(clock.isoDateToday()) {}

    std::string longDateToday() override { return longToday_; }
    std::string longDateForm(const std::string& text) override { return text; }
    std::string isoDateToday() override { return isoToday_; }

private:
    std::string longToday_;
    std::string isoToday_;
};

// The writing's host: the windows belong to the window's thread, so what the writing tells
// the user is kept and told from there once it has finished. It shows no progress and asks
// nothing (no question can be answered from here).
class KeptMessages final : public SilentStorageHost {
public:
    void warn(const std::string& message) override { messages.push_back(message); }

    std::vector<std::string> messages;
};

} // namespace

// One writing: its thread and the context it works on.
class SaveWriting {
public:
    explicit SaveWriting(StorageContext& context)
        : clock_(context.clock), writer_{context.state, context.files, clock_, host_,
                                         context.codePage} {}
    SaveWriting(const SaveWriting&) = delete;
    SaveWriting& operator=(const SaveWriting&) = delete;

    void start(SaveWritingWork work) {
        auto task = std::make_shared<std::packaged_task<SaveWritingEnd()>>(
            [this, work = std::move(work)] { return work(writer_); });
        result_ = task->get_future();
        try {
            thread_ = std::jthread([task] { (*task)(); });
        } catch (const std::system_error&) {
            (*task)(); // no thread to be had: the writing runs here, with no events between
        }
    }

    bool finishedWithin(std::chrono::milliseconds wait) const {
        return result_.wait_for(wait) == std::future_status::ready;
    }

    // On the window's thread, once finished: runs the writing's end (what the writing threw
    // comes out here) and tells what the writing told.
    void end(StorageContext& context) {
        if (thread_.joinable()) {
            thread_.join();
        }
        const SaveWritingEnd end = result_.get();
        if (end) {
            end(context);
        }
        for (const auto& message : host_.messages) {
            context.host.warn(message);
        }
    }

private:
    DayClock clock_;
    KeptMessages host_;
    StorageContext writer_;
    std::future<SaveWritingEnd> result_;
    std::jthread thread_; // last: it ends before what it works on
};

void StartSaveWriting(StorageContext& context, SaveWritingWork work) {
    // Two writings never run at once; a caller that waited already finds none.
    FinishSaveWriting(context);
    auto writing = std::make_shared<SaveWriting>(context);
    context.state.WritingUnderWay = writing;
    writing->start(std::move(work));
}

bool FinishSaveWriting(StorageContext& context) {
    AppState& state = context.state;
    bool ended = false;
    while (const std::shared_ptr<SaveWriting> writing = state.WritingUnderWay) {
        if (!writing->finishedWithin(LookEvery)) {
            pump::pumpNow(); // a handler run here may finish the writing itself
            continue;
        }
        state.WritingUnderWay.reset();
        writing->end(context);
        ended = true;
    }
    return ended;
}

} // namespace wrenfold
