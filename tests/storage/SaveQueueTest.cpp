// The save queue: one writing at a time on a thread of its own, the newer book after the older,
// the window's thread handling events and sleeping while it waits, and what the writing found
// taken in and told on the window's thread.
#include "storage/SaveQueue.h"

#include "storage/DiaryFile.h"
#include "support/DiaryRig.h"
#include "support/Gate.h"
#include "system/EventPump.h"
#include "system/EventWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace wrenfold {
namespace {

using test::DiaryRig;
using test::Gate;
using test::plainFile;
using Ms = std::chrono::milliseconds;

// The events of the window's thread: every pump counted, an action run once from the first.
int g_handled = 0;
std::function<void()> g_onEvents;
void handleEvents() {
    ++g_handled;
    if (g_onEvents) {
        const auto action = std::move(g_onEvents);
        g_onEvents = nullptr;
        action();
    }
}

// A toolkit's wait: it returns only when woken (it ignores the longest wait it is given), or
// after a deadline that the test counts as a wake that never came.
struct TestToolkit {
    std::mutex mutex;
    std::condition_variable woken;
    bool wake = false;
    int waits = 0;
    int missedWakes = 0;
    std::function<void()> onWait; // runs on the window's thread as a wait begins
};
TestToolkit* g_toolkit = nullptr;
void toolkitWait(std::chrono::milliseconds) {
    TestToolkit& kit = *g_toolkit;
    ++kit.waits;
    if (kit.onWait) {
        kit.onWait();
    }
    std::unique_lock lock(kit.mutex);
    if (!kit.woken.wait_for(lock, std::chrono::seconds(5), [&] { return kit.wake; })) {
        ++kit.missedWakes;
    }
    kit.wake = false;
}
void toolkitWake() {
    {
        std::lock_guard lock(g_toolkit->mutex);
        g_toolkit->wake = true;
    }
    g_toolkit->woken.notify_all();
}

const std::string Older = plainFile({{"m", "Monday, 4 March 2024", {"older"}}});
const std::string Newer = plainFile({{"m", "Monday, 4 March 2024", {"newer"}}});

class SaveQueueTest : public ::testing::Test {
protected:
    DiaryRig rig;
    SaveQueue& saves = rig.saves;
    Gate gate;
    std::thread::id windowThread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::string> timeline; // "<book> begins|ends", "<book> taken in"

    void SetUp() override {
        rig.setDiary(plainFile({{"m", "Monday, 4 March 2024", {"before"}}}));
        g_handled = 0;
        pump::setHandler(&handleEvents);
    }
    void TearDown() override {
        saves.reset();
        g_onEvents = nullptr;
        pump::setHandler(nullptr);
        pump::setWaiter(nullptr, nullptr);
        g_toolkit = nullptr;
    }

    // The writing of the diary file waits at the gate.
    void holdTheDiaryWrite() {
        rig.files.duringWrite = [this](const std::string& path, std::string_view bytes) {
            if (path == rig.state.DiaryPath) {
                note(std::string(bytes == Newer ? "newer" : "older") + " begins");
                gate.pass();
            }
        };
        rig.files.afterWrite = [this](const std::string& path) {
            if (path == rig.state.DiaryPath) {
                note("diary ends");
            }
        };
    }
    void note(const std::string& what) {
        std::lock_guard lock(mutex);
        timeline.push_back(what);
    }

    SaveJob jobOf(const std::string& bytes) {
        SaveJob job;
        job.DiaryPath = rig.state.DiaryPath;
        job.TempPath = rig.state.TempPath;
        job.UserName = rig.state.UserName;
        job.today = "2024-03-05";
        job.bytes = bytes;
        job.kept.DiaryIdentity = rig.files.identify(rig.state.DiaryPath);
        return job;
    }

    // An end that notes the result and the thread it ran on.
    struct Ended {
        bool ran = false;
        std::thread::id thread;
        SaveResult result;
    };
    SaveQueue::End endInto(Ended& ended, const std::string& book) {
        return [this, &ended, book](StorageContext&, SaveResult result) {
            ended.ran = true;
            ended.thread = std::this_thread::get_id();
            ended.result = std::move(result);
            note(book + " taken in");
        };
    }
};

// A save that comes to write while another one's writing runs (from the events its waiting
// handles) waits for it: the older writing ends and is taken in before the newer one begins,
// and the diary file ends with the newer book.
TEST_F(SaveQueueTest, ANewerWritingAskedForMeanwhileWritesAfterTheOlder) {
    holdTheDiaryWrite();
    Ended older;
    Ended newer;
    bool startedInside = false;
    g_onEvents = [&] {
        gate.open();
        saves.start(rig.context, jobOf(Newer), endInto(newer, "newer"));
        startedInside = true;
        EXPECT_TRUE(saves.writing());
    };
    saves.start(rig.context, jobOf(Older), endInto(older, "older"));
    EXPECT_TRUE(saves.writing());
    saves.finish(rig.context);

    ASSERT_TRUE(startedInside) << "no event ran while the older book was written";
    EXPECT_FALSE(saves.writing());
    EXPECT_EQ(timeline, (std::vector<std::string>{"older begins", "diary ends", "older taken in",
                                                  "newer begins", "diary ends", "newer taken in"}));
    EXPECT_TRUE(older.result.saved);
    EXPECT_TRUE(newer.result.saved);
    EXPECT_EQ(older.thread, windowThread);
    EXPECT_EQ(newer.thread, windowThread);
    EXPECT_EQ(rig.diary(), Newer);
    EXPECT_FALSE(rig.files.overlapped);
}

// With a toolkit, the window's thread sleeps in its wait while the writing runs, and the
// writing's end wakes it: a wait that is never woken counts as missed.
TEST_F(SaveQueueTest, TheWritingsEndWakesTheToolkitsWait) {
    TestToolkit toolkit;
    g_toolkit = &toolkit;
    pump::setWaiter(&toolkitWait, &toolkitWake);
    holdTheDiaryWrite();
    // The diary's write goes on only once the window's thread has gone to sleep.
    toolkit.onWait = [&] { gate.open(); };
    Ended ended;
    saves.start(rig.context, jobOf(Newer), endInto(ended, "newer"));
    EXPECT_TRUE(saves.finish(rig.context));

    EXPECT_EQ(toolkit.missedWakes, 0) << "the writing ended without waking the window's thread";
    EXPECT_EQ(toolkit.waits, 1);
    EXPECT_LE(g_handled, 2) << "the pending events run before each wait, and after it";
    EXPECT_TRUE(ended.ran);
    EXPECT_EQ(rig.diary(), Newer);
}

// Without a toolkit, the window's thread sleeps until the writing ends: the events it handles
// meanwhile are counted by the longest sleep, not by the milliseconds the writing takes.
TEST_F(SaveQueueTest, WaitingSleepsInsteadOfLookingEveryMillisecond) {
    holdTheDiaryWrite();
    std::thread letGo([&] {
        std::this_thread::sleep_for(Ms(300));
        gate.open();
    });
    Ended ended;
    const auto start = std::chrono::steady_clock::now();
    saves.start(rig.context, jobOf(Newer), endInto(ended, "newer"));
    saves.finish(rig.context);
    const auto waited = std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - start);
    letGo.join();

    ASSERT_TRUE(ended.ran);
    EXPECT_LE(g_handled, 2 + waited / SaveQueue::LongestSleep)
        << "waited " << waited.count() << " ms";
}

// The same at a save: the whole save, its waiting included, handles events as they come and
// not once a millisecond.
TEST_F(SaveQueueTest, ASaveWaitingForItsWritingSleeps) {
    rig.load();
    holdTheDiaryWrite();
    std::thread letGo([&] {
        std::this_thread::sleep_for(Ms(300));
        gate.open();
    });
    rig.host.page = "today as typed";
    g_handled = 0;
    const auto start = std::chrono::steady_clock::now();
    const bool saved = SaveWork(rig.context, false, rig.host.shownPage());
    const auto waited = std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - start);
    letGo.join();

    EXPECT_TRUE(saved);
    EXPECT_LE(g_handled, 2 + waited / SaveQueue::LongestSleep)
        << "waited " << waited.count() << " ms";
}

// A writing that fails gives back its failure; it is taken in and told on the window's
// thread, and the diary file is as it was.
TEST_F(SaveQueueTest, AFailingWritingIsGivenBackToTheWindowsThread) {
    const std::string before = rig.diary();
    rig.files.failWrite = {rig.state.DiaryPath};
    Ended ended;
    saves.start(rig.context, jobOf(Newer), endInto(ended, "newer"));
    EXPECT_TRUE(saves.finish(rig.context));

    ASSERT_TRUE(ended.ran);
    EXPECT_EQ(ended.thread, windowThread);
    EXPECT_FALSE(ended.result.saved);
    ASSERT_EQ(ended.result.messages.size(), 1u);
    EXPECT_NE(ended.result.messages[0].find("could not save your diary"), std::string::npos)
        << ended.result.messages[0];
    EXPECT_EQ(rig.diary(), before);
    EXPECT_EQ(ended.result.room, "") << "the room comes back emptied";
}

// What the writing throws comes out where the window's thread waits, once; the queue takes
// the next save as usual.
TEST_F(SaveQueueTest, WhatTheWritingThrowsComesOutAtTheWindowsThread) {
    rig.files.duringWrite = [this](const std::string& path, std::string_view) {
        if (path == rig.state.DiaryPath) {
            throw std::runtime_error("the disk went away");
        }
    };
    Ended thrown;
    saves.start(rig.context, jobOf(Older), endInto(thrown, "older"));
    EXPECT_THROW(saves.finish(rig.context), std::runtime_error);
    EXPECT_FALSE(saves.writing());
    EXPECT_FALSE(thrown.ran);

    rig.files.duringWrite = nullptr;
    Ended ended;
    saves.start(rig.context, jobOf(Newer), endInto(ended, "newer"));
    EXPECT_TRUE(saves.finish(rig.context));
    EXPECT_TRUE(ended.result.saved);
    EXPECT_EQ(rig.diary(), Newer);
}

// A save begun while another one lets events run overtakes it; a queue started over forgets
// the saves and waits for a writing under way, whose end then never runs.
TEST_F(SaveQueueTest, TheOrderOfSavesAndStartingOver) {
    const std::uint64_t first = saves.begin();
    EXPECT_FALSE(saves.overtaken(first));
    const std::uint64_t second = saves.begin();
    EXPECT_TRUE(saves.overtaken(first));
    EXPECT_FALSE(saves.overtaken(second));
    {
        const SaveQueue::Running running(saves);
        EXPECT_TRUE(saves.running());
    }
    EXPECT_FALSE(saves.running());

    holdTheDiaryWrite();
    Ended ended;
    saves.start(rig.context, jobOf(Newer), endInto(ended, "newer"));
    std::thread letGo([&] { gate.open(); });
    saves.reset();
    letGo.join();
    EXPECT_FALSE(saves.writing());
    EXPECT_FALSE(ended.ran);
    EXPECT_EQ(saves.begun(), 0u);
    EXPECT_EQ(rig.diary(), Newer) << "the writing ran to its end";
}

} // namespace
} // namespace wrenfold
