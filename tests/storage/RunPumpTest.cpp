// The event pump keeps its state in the run: what it counts and the handler it runs are the
// run's from the run's start to its end, and a test's fresh run keeps them.
#include "storage/Run.h"
#include "system/EventPump.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace wrenfold;

namespace {

int handled = 0;
void countHandled() {
    ++handled;
}

// Puts the handler back as the test found it.
class RunPump : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = run().pump.handler;
        handled = 0;
    }
    void TearDown() override {
        pump::attach(&run().pump);
        pump::setHandler(previous_);
    }

private:
    pump::Handler previous_ = nullptr;
};

TEST_F(RunPump, CountsAndHandlerAreTheRuns) {
    wrenfold::Run& r = run();
    const std::uint64_t before = r.pump.counter;
    pump::pump(3);
    pump::setHandler(&countHandled);
    pump::pumpNow();
    EXPECT_EQ(r.pump.counter - before, 4u);
    EXPECT_EQ(pump::count(), r.pump.counter);
    EXPECT_EQ(r.pump.handler, &countHandled);
    EXPECT_EQ(handled, 1);

    resetRun();
    EXPECT_EQ(r.pump.handler, &countHandled) << "a fresh run still lets events run";
    EXPECT_EQ(pump::count(), before + 4);
}

// Between two looks at the clock a pump only counts; the look comes every so many counts.
TEST_F(RunPump, APumpOnlyCountsUntilTheNextLookAtTheClock) {
    pump::setHandler(&countHandled);
    pump::pumpNow();
    handled = 0;
    wrenfold::Run& r = run();
    r.pump.nextCheck = r.pump.counter + pump::CountsBetweenClockReads;
    pump::pump(pump::CountsBetweenClockReads - 1);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(r.pump.nextCheck - r.pump.counter, 1u) << "no look at the clock yet";
    pump::pump();
    EXPECT_EQ(r.pump.nextCheck - r.pump.counter, pump::CountsBetweenClockReads)
        << "the look at the clock came, and the next one is as far away";
}

// A state attached takes over what the pump kept, and hands it back when it goes.
TEST_F(RunPump, AnAttachedStateTakesOverTheHandlerAndTheCount) {
    pump::setHandler(&countHandled);
    const std::uint64_t before = pump::count();
    pump::State other;
    pump::attach(&other);
    EXPECT_EQ(other.handler, &countHandled);
    EXPECT_EQ(other.counter, before);
    pump::pumpNow();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(other.counter, before + 1);
    EXPECT_EQ(run().pump.counter, before) << "the run's state rests while another is attached";

    pump::attach(&run().pump);
    EXPECT_EQ(run().pump.counter, before + 1);
    EXPECT_EQ(pump::count(), before + 1);
}

} // namespace
