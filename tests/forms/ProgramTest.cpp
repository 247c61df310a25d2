// Starting the windows (the pump handler) and ending the program at once.
#include "SampleForms.h"

#include "forms/FormSlot.h"
#include "forms/Program.h"
#include "system/EventPump.h"
#include "system/EventWait.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace wrenfold;

namespace {

TEST(Program, PumpingLetsPendingEventsRun) {
    forms::startProgram();
    int ticks = 0;
    QTimer::singleShot(0, [&ticks] { ++ticks; });
    pump::pumpNow();
    EXPECT_EQ(ticks, 1);
}

// The waiter sleeps in Qt's event loop until something comes: a wake from another thread (also
// one that came before the wait began) or an event. Each wait's longest is far beyond what any of
// them takes, so a wait that only its longest ended fails.
TEST(Program, TheWaiterReturnsAtAWakeOrAnEvent) {
    forms::startProgram();
    using Clock = std::chrono::steady_clock;
    constexpr auto Longest = std::chrono::seconds(20);
    const auto half = std::chrono::duration_cast<Clock::duration>(Longest / 2);
    auto endedEarly = [half](Clock::time_point start) { return Clock::now() - start < half; };

    {
        SCOPED_TRACE("a wake from another thread while it waits");
        const auto start = Clock::now();
        std::thread waker([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            pump::wake();
        });
        EXPECT_TRUE(pump::waitForEvents(Longest));
        waker.join();
        EXPECT_TRUE(endedEarly(start));
    }
    {
        SCOPED_TRACE("a wake that came before the wait");
        const auto start = Clock::now();
        std::thread([] { pump::wake(); }).join();
        EXPECT_TRUE(pump::waitForEvents(Longest));
        EXPECT_TRUE(endedEarly(start));
    }
    {
        SCOPED_TRACE("an event of the window's thread");
        int ticks = 0;
        QTimer::singleShot(20, [&ticks] { ++ticks; });
        const auto start = Clock::now();
        EXPECT_TRUE(pump::waitForEvents(Longest));
        EXPECT_EQ(ticks, 1);
        EXPECT_TRUE(endedEarly(start));
    }
}

// A form that would say so if any of its handlers ran after the end.
class WatchedForm : public forms::Form {
public:
    WatchedForm() : Form("WatchedForm") {}
    ~WatchedForm() override { std::_Exit(41); }
    void Unload() override { std::_Exit(42); }
    void hideEvent(QHideEvent*) override { std::_Exit(43); }
};

void endWhileEverythingIsLive() {
    // Fully buffered, so the text reaches the parent only if the end flushes it.
    std::setvbuf(stderr, nullptr, _IOFBF, 1 << 16);
    std::atexit([] { std::_Exit(44); });
    static forms::FormSlot<WatchedForm> form;
    form->show();
    QTimer::singleShot(0, [] { std::_Exit(45); });
    std::fputs("written just before the end", stderr);
    forms::endProgram(3);
}

TEST(ProgramDeathTest, EndProgramEndsAtOnceAndNoHandlerRunsAfterwards) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endWhileEverythingIsLive(), ::testing::ExitedWithCode(3),
                "written just before the end");
}

TEST(ProgramDeathTest, EndProgramFromAHandlerInsideAModalWait) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test::SampleDialog dialog;
            QObject::connect(dialog.CancelButton, &forms::CommandButton::clicked,
                             [] { forms::endProgram(0); });
            dialog.show();
            QTimer::singleShot(0, [&dialog] { dialog.CancelButton->click(); });
            while (dialog.isVisible()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            std::_Exit(46); // the wait must never see the dialog go
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
