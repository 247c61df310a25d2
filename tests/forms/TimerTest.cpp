/*
 * Runs a Timer on the real event loop and counts its ticks with a signal spy, covering when it
 * ticks and what restarts its count. Upper waits are generous, while silence is checked over a few
 * intervals.
 */
#include "forms/Timer.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace wrenfold::forms {
namespace {

TEST(TimerTest, TicksOnlyWhileEnabled) {
    Timer timer;
    QSignalSpy ticks(&timer, &Timer::tick);
    timer.setInterval(10);
    EXPECT_FALSE(timer.isEnabled());
    QTest::qWait(60);
    EXPECT_EQ(ticks.count(), 0);

    timer.setEnabled(true);
    EXPECT_TRUE(ticks.wait(2000));
    // The second wait shows that the timer repeats.
    EXPECT_TRUE(ticks.wait(2000));

    timer.setEnabled(false);
    ticks.clear();
    QTest::qWait(60);
    EXPECT_EQ(ticks.count(), 0);
    EXPECT_EQ(timer.remainingTime(), -1);
}

TEST(TimerTest, IntervalZeroKeepsAnEnabledTimerFromTicking) {
    Timer timer;
    QSignalSpy ticks(&timer, &Timer::tick);
    timer.setEnabled(true);
    QTest::qWait(40);
    EXPECT_EQ(ticks.count(), 0);
    EXPECT_TRUE(timer.isEnabled());

    timer.setInterval(10);
    EXPECT_TRUE(ticks.wait(2000));
}

TEST(TimerTest, EnablingAnEnabledTimerDoesNotRestartItsCount) {
    Timer timer;
    timer.setInterval(400);
    timer.setEnabled(true);
    QTest::qWait(100);
    const int before = timer.remainingTime();
    timer.setEnabled(true);
    const int after = timer.remainingTime();
    EXPECT_LE(after, before);
    // About 300 ms should remain, with 30 to spare; a restarted count would stand near 400.
    EXPECT_LE(after, 330); // at least 100 of the 400 ms have passed

    // Setting the same interval again does not restart it either; a new one does.
    timer.setInterval(400);
    EXPECT_LE(timer.remainingTime(), 330);
    timer.setInterval(1000);
    // More than 900 can remain only if the count began again with the new interval.
    EXPECT_GT(timer.remainingTime(), 900);
}

} // namespace
} // namespace wrenfold::forms
