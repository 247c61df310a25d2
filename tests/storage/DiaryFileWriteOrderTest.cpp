// The order of a save's writes: the diary file is renamed into place only once temp.tmp, the
// copy written at the same time, is whole on the disk, so a crash between the two never leaves
// the new diary without its copy.
#include "support/DiaryRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace wrenfold {
namespace {

using test::DiaryRig;
using test::plainFile;

TEST(DiaryFileWriteOrder, TheDiaryIsRenamedOnlyAfterTheTemporaryFileIsOnTheDisk) {
    DiaryRig rig;
    rig.setDiary(plainFile({{"m", "Monday, 4 March 2024", {"the page of Monday"}}}));
    rig.load();
    rig.host.page = "today as typed";

    // temp.tmp's write holds back until the diary file has been renamed into place, or for at
    // most a second: a save that renames the diary without waiting for temp.tmp is seen with
    // temp.tmp still unwritten, and one that waits loses only that second.
    std::mutex mutex;
    std::condition_variable renamed;
    bool diaryInPlace = false;
    std::atomic<bool> tempWhole = false;
    std::atomic<bool> tempWholeAtRename = true;
    rig.files.duringWrite = [&](const std::string& path, std::string_view) {
        if (path == rig.state.TempPath) {
            std::unique_lock lock(mutex);
            renamed.wait_for(lock, std::chrono::seconds(1), [&] { return diaryInPlace; });
        }
    };
    rig.files.afterWrite = [&](const std::string& path) {
        if (path == rig.state.TempPath) {
            tempWhole = true;
        } else if (path == rig.state.DiaryPath) {
            tempWholeAtRename = tempWhole.load();
            std::lock_guard lock(mutex);
            diaryInPlace = true;
            renamed.notify_all();
        }
    };

    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    EXPECT_TRUE(tempWholeAtRename)
        << "the diary was renamed into place before temp.tmp was written";
    EXPECT_EQ(test::readBytes(rig.state.TempPath), rig.diary());
}

} // namespace
} // namespace wrenfold
