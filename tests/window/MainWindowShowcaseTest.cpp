// The main window as a person sees it, for a look on a real screen: scripts/screenshot-main.sh
// runs this under Xvfb, takes a picture of the screen and then creates the file named by
// WRENFOLD_SHOWCASE_DONE, which ends the showing. Skipped when that variable is not set.
#include "MainWindowFixture.h"

#include <QFileInfo>

namespace wrenfold::test {
namespace {

using MainWindowShowcase = MainWindowTest;

TEST_F(MainWindowShowcase, ShowsAPageOfAFewUntilTheScreenIsTaken) {
    const QString done = qEnvironmentVariable("WRENFOLD_SHOWCASE_DONE");
    if (done.isEmpty()) {
        GTEST_SKIP() << "only for scripts/screenshot-main.sh";
    }
    loadBook({{"Snow on the hills", "Friday, 1 March 2024",
               "Woke to snow on the hills behind the village.\r\n\r\nWalked up to the old "
               "quarry with Tom; the wrens were busy in the gorse.\r\n"},
              {"Letter from Margaret", "Saturday, 2 March 2024",
               "A long letter from Margaret, with news of the whole family.\r\n"},
              {"Market day", "Monday, 4 March 2024",
               "Market day. Bought seed potatoes, a pound of coffee and string for the "
               "runner beans.\r\n\r\nThe bus was late again, so I walked back along the "
               "river. A heron stood quite still under the bridge and let me pass within "
               "a few yards.\r\n\r\nIn the evening: mended the gate, wrote to Margaret, "
               "and finished the chapter about the lighthouse keeper.\r\n"},
              {"Rain all day", "Tuesday, 5 March 2024", "Rain all day. Read by the fire.\r\n"},
              {"", "Wednesday, 6 March 2024", ""}},
             3);
    ASSERT_TRUE(showNormal());
    form->ModifyMenu();
    const auto deadline = QDeadlineTimer(std::chrono::seconds(60));
    while (!QFileInfo::exists(done) && !deadline.hasExpired()) {
        QTest::qWait(50);
    }
    EXPECT_TRUE(QFileInfo::exists(done)) << "the screen was not taken in time";
}

} // namespace
} // namespace wrenfold::test
