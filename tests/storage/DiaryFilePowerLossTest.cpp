#include "storage/DiaryFile.h"

#include "support/DiaryRig.h"
#include "system/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

// A power cut keeps only what was flushed: a file's data as of its last fsync, and the
// folder's entries (creations, renames, removals) as of the folder's last fsync. A killed
// process keeps the page cache, so only this catches a missing or misordered flush. The model
// below follows every call of a save and, after each one, works out what a cut at that moment
// would leave; the diary must be the old one or the new one, whole, in every such state.
namespace wrenfold {
namespace {

using test::DiaryRig;
using test::plainFile;

const std::string Monday = "Monday, 4 March 2024";
const std::string Today = "Tuesday, 5 March 2024";

// What the disk holds for certain, as the calls of a save go by.
struct Disk {
    std::mutex mutex;
    std::string folder;
    bool honoursFileFlushes = true;       // else the disk drops them: the model must notice
    std::map<std::string, ino_t> entries; // as of the folder's last flush
    std::map<ino_t, std::string> data;    // as of each file's last flush
    std::vector<std::map<std::string, std::string>> cuts; // the folder after a cut, per step

    static std::string contentOf(const std::string& path) { return test::readBytes(path); }
    void takeEntries() {
        entries.clear();
        DIR* dir = ::opendir(folder.c_str());
        while (const dirent* entry = dir == nullptr ? nullptr : ::readdir(dir)) {
            struct stat info {};
            const std::string path = folder + "/" + entry->d_name;
            if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
                entries[entry->d_name] = info.st_ino;
            }
        }
        if (dir != nullptr) {
            ::closedir(dir);
        }
    }
    // Everything on the disk now is flushed: the state before the save.
    void start(const std::string& path) {
        std::lock_guard lock(mutex);
        folder = path;
        takeEntries();
        data.clear();
        for (const auto& [name, ino] : entries) {
            data[ino] = contentOf(folder + "/" + name);
        }
        cuts.clear();
        cut();
    }
    // The files a cut now would leave: each flushed entry with its file's flushed data (a file
    // never flushed is empty).
    void cut() {
        std::map<std::string, std::string> left;
        for (const auto& [name, ino] : entries) {
            const auto held = data.find(ino);
            left[name] = held == data.end() ? std::string() : held->second;
        }
        cuts.push_back(std::move(left));
    }
    void flushed(int fd) {
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            return;
        }
        if (S_ISDIR(info.st_mode)) {
            takeEntries();
        } else if (honoursFileFlushes) {
            data[info.st_ino] = contentOf("/proc/self/fd/" + std::to_string(fd));
        }
    }
} g_disk;

template <typename Call> auto step(Call&& call) {
    const auto result = call();
    std::lock_guard lock(g_disk.mutex);
    g_disk.cut();
    return result;
}

int modelOpen(const char* path, int flags, mode_t mode) {
    return step([&] { return ::open(path, flags, mode); });
}
ssize_t modelWrite(int fd, const void* buffer, size_t size) {
    // Small writes, so that cuts fall between them.
    return step([&] { return ::write(fd, buffer, std::min<size_t>(size, 4096)); });
}
int modelFsync(int fd) {
    const int result = ::fsync(fd);
    std::lock_guard lock(g_disk.mutex);
    if (result == 0) {
        g_disk.flushed(fd);
    }
    g_disk.cut();
    return result;
}
int modelClose(int fd) {
    return step([&] { return ::close(fd); });
}
int modelRename(const char* from, const char* to) {
    return step([&] { return ::rename(from, to); });
}
int modelUnlink(const char* path) {
    return step([&] { return ::unlink(path); });
}

PosixCalls modelCalls() {
    return PosixCalls{&modelOpen,  &modelWrite,  &modelFsync,
                      &modelClose, &modelRename, &modelUnlink};
}

// A page of about size bytes of the letter c.
std::string page(std::size_t size, char c) {
    std::string text;
    while (text.size() < size) {
        text += std::string(78, c) + "\r\n";
    }
    return text.substr(0, text.size() - 2);
}

TEST(DiaryFilePowerLoss, AfterACutAtAnyStepOfASaveTheDiaryIsTheOldOrTheNewOneWhole) {
    struct Case {
        const char* disk;
        bool honoursFileFlushes;
    };
    for (const Case c : {Case{"a disk that keeps what is flushed", true},
                         Case{"a disk that drops flushes of files", false}}) {
        SCOPED_TRACE(c.disk);
        DiaryRig rig(modelCalls());
        const std::string old = plainFile({{"m", Monday, {page(20000, 'o')}}});
        rig.setDiary(old);
        test::writeBytes(rig.state.TempPath, old);
        rig.load();
        rig.host.page = page(20000, 'n');
        g_disk.honoursFileFlushes = c.honoursFileFlushes;
        g_disk.start(rig.folder.path());

        ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
        const std::string fresh = rig.diary();
        ASSERT_NE(fresh, old);

        int torn = 0;
        for (std::size_t i = 0; i < g_disk.cuts.size(); ++i) {
            const auto& left = g_disk.cuts[i];
            for (const char* name : {"anna.dry", "temp.tmp"}) {
                const auto file = left.find(name);
                const bool whole =
                    file != left.end() && (file->second == old || file->second == fresh);
                torn += whole ? 0 : 1;
                if (c.honoursFileFlushes) {
                    EXPECT_TRUE(whole)
                        << name << " after a cut at step " << i << " of " << g_disk.cuts.size();
                }
            }
        }
        if (c.honoursFileFlushes) {
            // Once the save has said it is done, a cut keeps the new diary.
            EXPECT_EQ(g_disk.cuts.back().at("anna.dry"), fresh);
        } else {
            EXPECT_GT(torn, 0) << "the model does not see a flush that is missing";
        }
    }
}

} // namespace
} // namespace wrenfold
