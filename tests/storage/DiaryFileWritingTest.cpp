#include "storage/DiaryFile.h"

#include "storage/Backups.h"
#include "storage/EntryBook.h"
#include "storage/SaveQueue.h"
#include "support/DiaryRig.h"
#include "support/Gate.h"
#include "system/EventPump.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

// A save writes its files on a thread of its own while the window's thread goes on handling
// events: these tests hold the diary's write until an event has run, and run saves, backups
// and failures from there.
namespace wrenfold {
namespace {

using test::DiaryRig;
using test::FilePage;
using test::Gate;
using test::plainFile;

const std::string Monday = "Monday, 4 March 2024";
const std::string Today = "Tuesday, 5 March 2024";

// Runs once, from the first events handled while a save's writing runs.
std::function<void()> g_whileWriting;
const SaveQueue* g_saves = nullptr;

void handleEvents() {
    if (g_whileWriting && g_saves->writing()) {
        const auto action = std::move(g_whileWriting);
        g_whileWriting = nullptr;
        action();
    }
}

class SaveWhileWriting : public ::testing::Test {
protected:
    DiaryRig rig;
    Gate gate;
    std::atomic<bool> gatePassed = false;
    std::thread::id windowThread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::string> timeline;     // "<book> begins|ends <file>"
    std::set<std::thread::id> hostThreads; // where the host was called from
    std::set<std::thread::id> diaryWriters;
    const std::string before = plainFile({{"m", Monday, {"the page of Monday"}}});

    void SetUp() override {
        rig.setDiary(before);
        rig.load();
        rig.files.atomicWrites = 0; // the preferences file
        rig.host.pointerCalls.clear();
        rig.host.page = "today as typed";
        rig.host.onCall = [this](const std::string&) {
            std::lock_guard lock(mutex);
            hostThreads.insert(std::this_thread::get_id());
        };
        // The first write of the diary file waits at the gate.
        rig.files.duringWrite = [this](const std::string& path, std::string_view bytes) {
            note(bytes.find("typed meanwhile") == std::string_view::npos ? "older" : "newer",
                 "begins", path);
            if (path == rig.state.DiaryPath) {
                {
                    std::lock_guard lock(mutex);
                    diaryWriters.insert(std::this_thread::get_id());
                }
                gatePassed = gate.pass();
            }
        };
        rig.files.afterWrite = [this](const std::string& path) { note("", "ends", path); };
        g_saves = &rig.saves;
        pump::setHandler(&handleEvents);
    }
    void TearDown() override {
        g_whileWriting = nullptr;
        pump::setHandler(nullptr);
    }

    // Runs action from the first events handled while the next save writes.
    static void whileWriting(std::function<void()> action) { g_whileWriting = std::move(action); }

    void note(const std::string& book, const std::string& what, const std::string& path) {
        std::lock_guard lock(mutex);
        const std::string file = path == rig.state.DiaryPath ? "diary" : "temp";
        timeline.push_back((book.empty() ? "" : book + " ") + what + " " + file);
    }

    std::string savedWith(const std::string& page) const {
        return plainFile({{"m", Monday, {"the page of Monday"}}, {"", Today, {page}}});
    }
};

TEST_F(SaveWhileWriting, TheWindowsThreadHandlesEventsWhileTheFilesAreWritten) {
    bool handled = false;
    whileWriting([&] {
        handled = true;
        gate.open();
    });
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    EXPECT_TRUE(handled);
    EXPECT_TRUE(gatePassed) << "the diary's write waited for an event that never ran";
    EXPECT_EQ(rig.diary(), savedWith("today as typed"));
    EXPECT_EQ(test::readBytes(rig.state.TempPath), rig.diary());
    EXPECT_FALSE(diaryWriters.contains(windowThread));
    EXPECT_EQ(hostThreads, std::set<std::thread::id>{windowThread});
    EXPECT_EQ(rig.host.pointerCalls, (std::vector<bool>{true, false}));
    EXPECT_TRUE(rig.host.warnings.empty());
    EXPECT_FALSE(rig.saves.writing());
}

// A tick or the exit while a save writes: the newer book is taken at once, and written once
// the first writing has ended, never at the same time; the file ends with the newer book.
TEST_F(SaveWhileWriting, ASaveAskedForMeanwhileWritesTheNewerBookAfterIt) {
    bool inner = false;
    whileWriting([&] {
        rig.host.page = "typed meanwhile";
        gate.open();
        inner = SaveWork(rig.context, true, rig.host.shownPage());
    });
    EXPECT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    EXPECT_TRUE(inner);
    EXPECT_TRUE(gatePassed);
    EXPECT_EQ(rig.diary(), savedWith("typed meanwhile"));
    EXPECT_EQ(test::readBytes(rig.state.TempPath), rig.diary());
    EXPECT_EQ(rig.state.Entries[1].PageText, "typed meanwhile");
    EXPECT_FALSE(rig.files.overlapped);
    EXPECT_EQ(rig.files.atomicWrites, 2);
    EXPECT_EQ(rig.files.durableWrites, 2);

    // The older writing's two files, written side by side, both end before the newer begins.
    ASSERT_EQ(timeline.size(), 8u);
    std::vector<std::string> first(timeline.begin(), timeline.begin() + 4);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<std::string>{"ends diary", "ends temp", "older begins diary",
                                               "older begins temp"}));
    for (std::size_t i = 4; i < 8; ++i) {
        EXPECT_NE(timeline[i].rfind("older", 0), 0u) << timeline[i];
    }
    EXPECT_EQ(hostThreads, std::set<std::thread::id>{windowThread});
    EXPECT_FALSE(rig.host.busy);
    EXPECT_TRUE(rig.host.warnings.empty());
}

// A password change confirmed while a save writes keeps its version of the diary once the save
// is done: the version holds the diary as saved.
TEST_F(SaveWhileWriting, AVersionKeptMeanwhileWaitsForTheWriting) {
    bool kept = false;
    whileWriting([&] {
        gate.open();
        kept = KeepBackupNow(rig.context, BackupReason::PasswordChange);
    });
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    EXPECT_TRUE(kept);
    const auto versions = ListBackups(rig.files, rig.folder.path(), "anna");
    ASSERT_EQ(versions.size(), 2u) << "the day's first save keeps one, the password change one";
    EXPECT_EQ(test::readBytes(versions[0].path), before);
    EXPECT_EQ(test::readBytes(versions[1].path), savedWith("today as typed"));
    EXPECT_TRUE(rig.host.warnings.empty());
}

// Whatever fails in the writing is told on the window's thread once it has ended; the diary
// file stays as it was, the book keeps the page, and the next save writes it.
TEST_F(SaveWhileWriting, AFailingWriteIsToldOnTheWindowsThreadAndLosesNothing) {
    struct Case {
        const char* failing;
        bool saved;
        const char* told;
    };
    for (const Case c : {Case{"anna.dry", false, "could not save your diary"},
                         Case{"temp.tmp", true, "temp.tmp"}}) {
        SCOPED_TRACE(c.failing);
        rig.setDiary(before);
        rig.restart();
        rig.load();
        rig.host.page = "today as typed";
        rig.host.onCall = [this](const std::string&) {
            std::lock_guard lock(mutex);
            hostThreads.insert(std::this_thread::get_id());
        };
        gate.open();
        rig.files.failWrite = {rig.folder.file(c.failing)};

        EXPECT_EQ(SaveWork(rig.context, false, rig.host.shownPage()), c.saved);
        ASSERT_EQ(rig.host.warnings.size(), 1u);
        EXPECT_NE(rig.host.warnings[0].find(c.told), std::string::npos) << rig.host.warnings[0];
        EXPECT_EQ(rig.diary(), c.saved ? savedWith("today as typed") : before);
        EXPECT_EQ(rig.state.Entries[1].PageText, "today as typed");
        EXPECT_EQ(hostThreads, std::set<std::thread::id>{windowThread});
        EXPECT_FALSE(rig.host.busy);
        EXPECT_TRUE(test::siblingsBeside(rig.state.DiaryPath).empty());

        rig.files.failWrite.clear();
        rig.host.warnings.clear();
        EXPECT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
        EXPECT_EQ(rig.diary(), savedWith("today as typed"));
        EXPECT_TRUE(rig.host.warnings.empty());
    }
}

} // namespace
} // namespace wrenfold
