#include "storage/DiaryFile.h"

#include "storage/EntryBook.h"
#include "support/DiaryRig.h"
#include "system/EventPump.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

// A save lets events run while it enciphers: ticks, menu commands and the exit run in the
// middle of it. These tests run such handlers from the event pump.
namespace wrenfold {
namespace {

using test::DiaryRig;
using test::encipheredFile;
using test::FilePage;

const std::string Monday = "Monday, 4 March 2024";
const std::string Today = "Tuesday, 5 March 2024";

std::function<void()> g_onPump;

class SaveUnderEvents : public ::testing::Test {
protected:
    DiaryRig rig;
    bool handlerRan = false;

    void SetUp() override {
        // Pages long enough that enciphering them lets events run several times.
        std::vector<DiaryEntry> book;
        for (int i = 0; i < 4; ++i) {
            book.push_back({std::string(3000, static_cast<char>('a' + i)), "2024-03-04", "m"});
        }
        book.push_back({"today as typed", "", "today's memo"});
        rig.setBook(book);
        rig.state.EncipherOn = true;
        pump::setHandler([] {
            if (g_onPump) {
                // Once: the handler does its work at the first pump of the save.
                const auto action = std::move(g_onPump);
                g_onPump = nullptr;
                action();
            }
        });
    }
    void TearDown() override {
        g_onPump = nullptr;
        pump::setHandler(nullptr);
    }
    // Runs action from the first pump that processes events during the next save.
    void whenEventsRun(std::function<void()> action) {
        g_onPump = [this, action] {
            handlerRan = true;
            action();
        };
        // Events are processed only when a few milliseconds have passed since the last time.
        std::this_thread::sleep_for(std::chrono::milliseconds(6));
    }
    std::string fileWithToday(const std::string& memo, const std::string& page) const {
        std::vector<FilePage> pages;
        for (int i = 0; i < 4; ++i) {
            pages.push_back({"m", Monday, {std::string(3000, static_cast<char>('a' + i))}});
        }
        pages.push_back({memo, Today, {page}});
        return encipheredFile(pages);
    }
};

// The save writes the book as it was when it started, whatever runs in between.
TEST_F(SaveUnderEvents, TheBookDoesNotChangeUnderASave) {
    whenEventsRun([this] {
        rig.host.memo = "typed meanwhile";
        rig.host.page = "typed meanwhile";
        SaveLastEntry(rig.context, rig.host.shownPage()); // Page Backward leaves today's page
        rig.state.CurrentEntry = 1;
        rig.state.EncipherOn = false; // the preferences dialog's OK with "No"
    });
    ASSERT_TRUE(SaveWork(rig.context, true, rig.host.shownPage()));
    ASSERT_TRUE(handlerRan);
    EXPECT_EQ(rig.diary(), fileWithToday("today's memo", "today as typed"));
    EXPECT_EQ(test::readBytes(rig.state.TempPath), rig.diary());
    EXPECT_EQ(rig.state.Entries[4].PageText, "typed meanwhile") << "the command did its work";
}

// A tick that comes while a save enciphers: the newer save writes, the first one stops; the
// temporary file is never written by two saves at once.
TEST_F(SaveUnderEvents, ASaveThatStartsMeanwhileOvertakesTheFirst) {
    bool inner = false;
    whenEventsRun([&] {
        rig.host.page = "typed meanwhile";
        inner = SaveWork(rig.context, false, rig.host.shownPage());
    });
    EXPECT_TRUE(SaveWork(rig.context, true, rig.host.shownPage()));
    ASSERT_TRUE(handlerRan);
    EXPECT_TRUE(inner);
    EXPECT_EQ(rig.diary(), fileWithToday("today's memo", "typed meanwhile"));
    EXPECT_EQ(rig.files.durableWrites, 1);
    EXPECT_EQ(rig.files.atomicWrites, 1);
    EXPECT_FALSE(rig.files.overlapped);
    EXPECT_EQ(rig.host.logged("hide").size(), 1u) << "the first save hides its window";
    EXPECT_FALSE(rig.host.busy);
}

// The exit comes while a timer save enciphers: the exit's save writes, with its progress
// display, and the timer's save stops.
TEST_F(SaveUnderEvents, TheExitDuringATimerSaveWritesTheNewestBook) {
    whenEventsRun([&] {
        rig.host.memo = "last words";
        EXPECT_TRUE(SaveWork(rig.context, true, rig.host.shownPage()));
    });
    EXPECT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    ASSERT_TRUE(handlerRan);
    EXPECT_EQ(rig.diary(), fileWithToday("last words", "today as typed"));
    EXPECT_EQ(rig.host.logged("show:"), (std::vector<std::string>{"show:Enciphering your diary."}));
    EXPECT_EQ(rig.host.logged("caption:").back(), "caption:Enciphering diary 80%");
    EXPECT_EQ(rig.files.durableWrites, 1);
}

TEST_F(SaveUnderEvents, TheFirstSaveReportsWhatTheNewerOneDid) {
    whenEventsRun([&] {
        rig.files.failWrite = {rig.state.DiaryPath};
        EXPECT_FALSE(SaveWork(rig.context, false, rig.host.shownPage()));
    });
    EXPECT_FALSE(SaveWork(rig.context, true, rig.host.shownPage()));
    ASSERT_TRUE(handlerRan);
    EXPECT_EQ(rig.host.warnings.size(), 1u) << "told once, by the save that failed";
    EXPECT_FALSE(test::fileExists(rig.state.DiaryPath));
}

// Centring the progress window lets events run before the first entry is written.
TEST_F(SaveUnderEvents, ASaveThatStartsWhileTheProgressWindowOpensOvertakesTheFirst) {
    rig.host.onShowProgress = [&] {
        rig.host.onShowProgress = nullptr;
        rig.host.page = "typed meanwhile";
        EXPECT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    };
    EXPECT_TRUE(SaveWork(rig.context, true, rig.host.shownPage()));
    EXPECT_EQ(rig.diary(), fileWithToday("today's memo", "typed meanwhile"));
    EXPECT_EQ(rig.files.durableWrites, 1);
    EXPECT_EQ(rig.host.logged("progress:").size(), 0u) << "the first save wrote no entry";
}

} // namespace
} // namespace wrenfold
