#include "storage/DiaryFile.h"

#include "support/DiaryRig.h"
#include "system/PosixFileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// A save never leaves the diary file anything but the previous diary or the new one, whole:
// whichever write, flush or rename fails, wherever the process is killed, whatever the disk
// refuses.
namespace wrenfold {
namespace {

using test::DiaryRig;
using test::encipheredFile;
using test::FilePage;

const std::string Monday = "Monday, 4 March 2024";
const std::string Today = "Tuesday, 5 March 2024";

// A page of lines, about size bytes, all of the letter c.
std::string bigPage(std::size_t size, char c) {
    std::string page;
    while (page.size() < size) {
        page += std::string(98, c) + "\r\n";
    }
    page.resize(page.size() - 2);
    return page;
}

// --- Each system call of a save failing in turn -------------------------------------------

enum Call { Open, Write, Fsync, Close, Rename, CallKinds };
const char* const CallNames[] = {"open", "write", "fsync", "close", "rename"};

// The temporary file is written on a thread of its own, beside the save's writing: the calls
// come from two threads, in an order that varies from run to run. The calls are counted, and
// made to fail, in one of them: the save's own (onSavingThread) or the temporary file's, the
// thread whose first call creates the temporary file's sibling.
thread_local bool t_writesTempFile = false;

struct Injection {
    int kind = -1;
    int failAt = 0;
    bool onSavingThread = true;
    std::atomic<int> counts[CallKinds] = {};
    std::atomic<bool> fired = false;
    std::atomic<bool> firedOnFolder = false;
    std::string diaryPath;
    std::atomic<bool> diaryRenamed = false;

    void reset(int failingKind, int failingAt, std::string diary, bool savingThreadOnly = true) {
        kind = failingKind;
        failAt = failingAt;
        onSavingThread = savingThreadOnly;
        for (auto& count : counts) {
            count = 0;
        }
        fired = false;
        firedOnFolder = false;
        diaryPath = std::move(diary);
        diaryRenamed = false;
    }
} g_injection;

bool failsNow(Call call) {
    if (t_writesTempFile == g_injection.onSavingThread) {
        return false;
    }
    const int n = ++g_injection.counts[call];
    if (call == g_injection.kind && n == g_injection.failAt) {
        g_injection.fired = true;
        return true;
    }
    return false;
}

int injectedOpen(const char* path, int flags, mode_t mode) {
    if (std::string_view(path).find("/.temp.tmp.saving") != std::string_view::npos) {
        t_writesTempFile = true;
    }
    if (failsNow(Open)) {
        errno = EACCES;
        return -1;
    }
    return ::open(path, flags, mode);
}
ssize_t injectedWrite(int fd, const void* buffer, size_t size) {
    if (failsNow(Write)) {
        errno = ENOSPC;
        return -1;
    }
    // Short writes, so that a failure can leave a file half written.
    return ::write(fd, buffer, std::min<size_t>(size, 4096));
}
int injectedFsync(int fd) {
    if (failsNow(Fsync)) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}
int injectedClose(int fd) {
    struct stat info {};
    const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    if (failsNow(Close)) {
        g_injection.firedOnFolder = folder;
        ::close(fd); // as on a network file system: closed, but the error is reported
        errno = EIO;
        return -1;
    }
    return ::close(fd);
}
int injectedRename(const char* from, const char* to) {
    if (failsNow(Rename)) {
        errno = EXDEV;
        return -1;
    }
    const int result = ::rename(from, to);
    if (result == 0 && to == g_injection.diaryPath) {
        g_injection.diaryRenamed = true;
    }
    return result;
}

PosixCalls injectedCalls() {
    return PosixCalls{&injectedOpen,  &injectedWrite,  &injectedFsync,
                      &injectedClose, &injectedRename, &::unlink};
}

TEST(DiaryFileCrash, EachWriteFlushAndRenameOfASaveFailingInTurn) {
    const std::string before = encipheredFile({{"m", Monday, {bigPage(9000, 'o')}}});
    const auto saveWith = [&](int kind, int failAt, bool savingThread, DiaryRig& rig) {
        // The load (and the preferences it writes) runs with nothing failing.
        g_injection.reset(-1, 0, rig.state.DiaryPath);
        rig.setDiary(before);
        test::writeBytes(rig.state.TempPath, "an older temporary file");
        rig.load();
        rig.host.warnings.clear();
        rig.host.page = bigPage(9000, 'n');
        rig.state.EncipherOn = true;
        g_injection.reset(kind, failAt, rig.state.DiaryPath, savingThread);
        return SaveWork(rig.context, false, rig.host.shownPage());
    };

    DiaryRig clean(injectedCalls());
    ASSERT_TRUE(saveWith(-1, 0, true, clean));
    const std::string after = clean.diary();
    ASSERT_NE(after, before);
    int failures[CallKinds] = {};

    for (int run = 0; run < 2 * CallKinds; ++run) {
        const int kind = run % CallKinds;
        const bool savingThread = run < CallKinds;
        for (int failAt = 1;; ++failAt) {
            SCOPED_TRACE(std::string(CallNames[kind]) + " number " + std::to_string(failAt) +
                         (savingThread ? " of the save" : " of the temporary file"));
            DiaryRig rig(injectedCalls());
            const bool saved = saveWith(kind, failAt, savingThread, rig);
            if (!g_injection.fired) {
                EXPECT_TRUE(saved);
                break;
            }
            const std::string diary = rig.diary();
            const std::string temp = test::readBytes(rig.state.TempPath);
            EXPECT_TRUE(temp == after || temp == "an older temporary file")
                << "a temporary file of " << temp.size() << " bytes";
            if (saved) {
                // A failing close of the folder is of no account; a failing temporary file is
                // told, and the diary is saved all the same.
                EXPECT_EQ(diary, after);
                if (rig.host.warnings.empty()) {
                    EXPECT_TRUE(kind == Close && g_injection.firedOnFolder);
                    EXPECT_EQ(temp, after);
                } else {
                    ASSERT_EQ(rig.host.warnings.size(), 1u);
                    EXPECT_NE(rig.host.warnings[0].find("temp.tmp"), std::string::npos);
                }
            } else {
                ++failures[kind];
                ASSERT_EQ(rig.host.warnings.size(), 1u);
                if (g_injection.diaryRenamed) {
                    EXPECT_EQ(diary, after) << "failed once the new diary was in place";
                } else {
                    EXPECT_EQ(diary, before);
                }
                EXPECT_EQ(rig.state.Entries[1].PageText, rig.host.page);
            }
            EXPECT_TRUE(test::siblingsBeside(rig.state.DiaryPath).empty());
            EXPECT_TRUE(test::siblingsBeside(rig.state.TempPath).empty());
            if (diary == after) {
                EXPECT_EQ(test::modeOf(rig.state.DiaryPath), 0600u);
            }

            // The next start reads a whole diary.
            rig.restart();
            rig.load();
            EXPECT_TRUE(rig.host.warnings.empty());
        }
    }
    for (int kind = 0; kind < CallKinds; ++kind) {
        EXPECT_GT(failures[kind], 0) << "a failing " << CallNames[kind] << " fails the save";
    }
    EXPECT_GE(failures[Write], 3) << "the diary, in several writes";
    EXPECT_GE(failures[Fsync], 2) << "the diary and the folder";
}

// --- A saving process killed at any moment --------------------------------------------------

TEST(DiaryFileCrash, ASaveKilledAtAnyMomentLeavesAWholeDiary) {
    DiaryRig rig;
    const std::string first = bigPage(3000, 'f');
    const std::string pageA = bigPage(400000, 'a');
    const std::string pageB = bigPage(400000, 'b');
    const std::string initial = encipheredFile({{"m", Monday, {first}}});
    const std::string withA = encipheredFile({{"m", Monday, {first}}, {"", Today, {pageA}}});
    const std::string withB = encipheredFile({{"m", Monday, {first}}, {"", Today, {pageB}}});
    rig.setDiary(initial);

    // How long one save takes here, to spread the kills over all of it.
    rig.load();
    rig.host.page = pageA;
    rig.state.EncipherOn = true;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    const auto saveTime = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(rig.diary(), withA);
    rig.setDiary(initial);

    std::mt19937 random(20240305);
    const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(saveTime * 3);
    std::uniform_int_distribution<long> delay(0, std::max<long>(longest.count(), 1000));
    int killedMidSave = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        rig.restart();
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            rig.load();
            rig.state.EncipherOn = true;
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) {
                ::_exit(2);
            }
            for (int k = 0;; ++k) {
                rig.host.page = k % 2 == 0 ? pageA : pageB;
                SaveWork(rig.context, false, rig.host.shownPage());
            }
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string diary = rig.diary();
        EXPECT_TRUE(diary == initial || diary == withA || diary == withB)
            << "a diary of " << diary.size() << " bytes";
        killedMidSave += test::siblingsBeside(rig.state.DiaryPath).empty() ? 0 : 1;

        // The next start leaves no stray sibling and reads a whole diary.
        rig.load();
        EXPECT_TRUE(test::siblingsBeside(rig.state.DiaryPath).empty());
        EXPECT_TRUE(test::siblingsBeside(rig.state.TempPath).empty());
        EXPECT_TRUE(rig.host.warnings.empty());
        EXPECT_EQ(rig.state.EntryCount, 2);
    }
    RecordProperty("killedWhileTheSiblingWasWritten", killedMidSave);
}

// --- Writes that really fail ----------------------------------------------------------------

// Runs body in a child process and gives its exit code.
int inChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The exit code of a save that failed and said so with these words.
int failedAndSaid(DiaryRig& rig, const std::string& words) {
    if (SaveWork(rig.context, false, rig.host.shownPage())) {
        return 1;
    }
    // The temporary file may have failed too, and been told apart.
    const auto& warnings = rig.host.warnings;
    const auto says = [&](const std::string& text) {
        return std::any_of(warnings.begin(), warnings.end(), [&](const std::string& warning) {
            return warning.find(text) != std::string::npos;
        });
    };
    if (warnings.size() > 2 || !says("could not save your diary")) {
        return 2;
    }
    return says(words) ? 0 : 3;
}

TEST(DiaryFileCrash, ASaveTheDiskRefusesLeavesThePreviousDiary) {
    DiaryRig rig;
    const std::string before = encipheredFile({{"m", Monday, {"the diary as it was"}}});
    rig.setDiary(before);
    rig.load();
    rig.host.page = bigPage(200000, 'x');

    // A file-size limit: the write fails part way, as on a full disk.
    const int code = inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return failedAndSaid(rig, "File too large");
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(rig.diary(), before);
    EXPECT_TRUE(test::siblingsBeside(rig.state.DiaryPath).empty());
}

TEST(DiaryFileCrash, ASaveIntoAFolderWithoutWritePermissionLeavesThePreviousDiary) {
    DiaryRig rig;
    const std::string before = encipheredFile({{"m", Monday, {"the diary as it was"}}});
    rig.setDiary(before);
    rig.load();
    rig.host.page = "new words";
    ::chmod(rig.folder.path().c_str(), 0755);
    const int code = inChild([&] {
        if (::geteuid() == 0) {
            // The superuser writes everywhere: save as nobody instead.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                return 10;
            }
        } else {
            ::chmod(rig.folder.path().c_str(), 0555);
        }
        return failedAndSaid(rig, "Permission denied");
    });
    ::chmod(rig.folder.path().c_str(), 0700);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(rig.diary(), before);
}

// --- Two users' runs saving at once ---------------------------------------------------------

// Writes slowly, so that the two runs' saves overlap.
ssize_t slowWrite(int fd, const void* buffer, size_t size) {
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    return ::write(fd, buffer, std::min<size_t>(size, 8192));
}

// Each run writes a sibling of its own and renames it over the temporary file: whichever
// lands last, the file holds one user's save, whole, never a mixture.
TEST(DiaryFileCrash, TwoUsersSavingAtOnceLeaveAWholeTemporaryFile) {
    test::TempFolder folder;
    const std::string tempPath = folder.file("temp.tmp");
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const std::vector<std::string> users = {"anna", "bob"};
    std::vector<pid_t> children;
    for (const auto& user : users) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(go[1]);
            PosixCalls calls = PosixCalls::system();
            calls.write = &slowWrite;
            DiaryRig rig(calls);
            rig.state.UserName = user; // each keeps its versions in a folder of its own
            rig.state.TempPath = tempPath;
            rig.state.DiaryPath = folder.file(user + ".dry");
            rig.state.PrefsPath = folder.file(user + ".prf");
            rig.load();
            char byte = 0;
            if (::read(go[0], &byte, 1) != 0) {
                ::_exit(2);
            }
            for (int k = 0; k < 3; ++k) {
                rig.host.page = bigPage(120000, user[0]) + std::to_string(k);
                rig.host.memo = user;
                if (!SaveWork(rig.context, false, rig.host.shownPage()) ||
                    !rig.host.warnings.empty()) {
                    ::_exit(3);
                }
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]); // both start now
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string temp = test::readBytes(tempPath);
    const std::string anna = test::readBytes(folder.file("anna.dry"));
    const std::string bob = test::readBytes(folder.file("bob.dry"));
    EXPECT_TRUE(temp == anna || temp == bob) << "a temporary file of " << temp.size() << " bytes";
    EXPECT_NE(anna.find("anna"), std::string::npos);
    EXPECT_NE(bob.find("bob"), std::string::npos);
    EXPECT_TRUE(test::siblingsBeside(tempPath).empty());
}

} // namespace
} // namespace wrenfold
