// Starting the windows (the pump handler) and ending the program at once.
#include "SampleForms.h"

#include "forms/FormSlot.h"
#include "forms/Program.h"
#include "system/EventPump.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace wrenfold;

namespace {

TEST(Program, PumpingLetsPendingEventsRun) {
    forms::startProgram();
    int ticks = 0;
    QTimer::singleShot(0, [&ticks] { ++ticks; });
    pump::pumpNow();
    EXPECT_EQ(ticks, 1);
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
