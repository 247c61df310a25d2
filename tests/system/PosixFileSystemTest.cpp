#ifndef _WIN32

#include "system/PosixFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using wrenfold::FileIdentity;
using wrenfold::PosixCalls;
using wrenfold::PosixFileSystem;
using wrenfold::Status;
namespace fs = std::filesystem;

namespace {

// The one call that fails: the failAt-th call of the named function, with errno set.
struct Injected {
    // Left empty, it matches none of the fakes, so the calls all go through.
    std::string call;
    // Counted from 1. The default 0 makes nothing fail, because seen is already at least 1 when
    // the two are compared.
    int failAt = 0;
    // Counts calls of the named function only. It must start at 0 again for each new plan, which
    // is why the tests assign the whole struct.
    int seen = 0;
    std::size_t mostPerWrite = 0; // when not 0, writes take at most this many bytes
};
// Global because the fakes are plain functions with no object to keep state in. They read it at
// the time of the call, so it can be set before or after the PosixFileSystem is built.
Injected injected;

// Advances the count as it answers, so each fake must ask exactly once per call. With the plan
// {"write", 3} the writes see 1, 2 and 3: the third fails, and a fourth would pass again because
// the test is for equality.
bool failsNow(const char* call) {
    if (injected.call != call) {
        return false;
    }
    return ++injected.seen == injected.failAt;
}

int fakeOpen(const char* path, int flags, mode_t mode) {
    if (failsNow("open")) {
        errno = EACCES;
        return -1;
    }
    return ::open(path, flags, mode);
}
ssize_t fakeWrite(int fd, const void* buffer, size_t size) {
    if (failsNow("write")) {
        errno = ENOSPC;
        return -1;
    }
    // Shortens the request instead of failing it, which is a legal result of write(2). A caller
    // that does not go on with the rest loses the tail of its data.
    if (injected.mostPerWrite != 0) {
        size = std::min(size, injected.mostPerWrite);
    }
    return ::write(fd, buffer, size);
}
int fakeFsync(int fd) {
    if (failsNow("fsync")) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}
int fakeClose(int fd) {
    // The descriptor is really closed even though failure is reported, so repeated failing rounds
    // do not leak descriptors in the test process.
    if (failsNow("close")) {
        ::close(fd);
        // Set after the real close, which could otherwise overwrite errno.
        errno = EIO;
        return -1;
    }
    return ::close(fd);
}
int fakeRename(const char* from, const char* to) {
    if (failsNow("rename")) {
        errno = EXDEV;
        return -1;
    }
    return ::rename(from, to);
}
int fakeUnlink(const char* path) {
    if (failsNow("unlink")) {
        errno = EIO;
        return -1;
    }
    return ::unlink(path);
}

// The entries are matched by position, so their order must follow the members of PosixCalls. Open,
// write and the others differ in signature, but fakeFsync and fakeClose have the same one and
// could be swapped without a compile error.
PosixCalls fakeCalls() {
    return PosixCalls{&fakeOpen, &fakeWrite, &fakeFsync, &fakeClose, &fakeRename, &fakeUnlink};
}

// 300 rounds of 256 values give 76800 bytes. They include NUL, CR and LF, so code that stops at a
// NUL or translates line ends shows up in a comparison.
std::string everyByte() {
    std::string bytes;
    for (int round = 0; round < 300; ++round) {
        for (int b = 0; b < 256; ++b) {
            bytes += static_cast<char>(b);
        }
    }
    return bytes;
}

// The mask keeps the permission, set-id and sticky bits and drops the file type, so the result
// compares directly with a value such as 0600. Links are followed.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class PosixFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        injected = {};
        std::string pattern = (fs::temp_directory_path() / "wrenfold-fs-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the writable buffer of pattern,
        // and only afterwards does pattern hold the real folder name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        injected = {};
        // remove_all must be able to list the folder and unlink in it, so the owner's rights are
        // put back first in case a test took them away.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Sets the mode with chmod after writing, so the umask has no say in it and even mode 0000 can
    // be asked for. An existing file is truncated and keeps its inode. A failed assertion here
    // leaves only this helper; the calling test goes on.
    static void put(const std::string& file, const std::string& bytes, mode_t mode = 0644) {
        {
            // The inner block closes the stream, and so flushes it, before the mode is changed and
            // before the test looks at the file.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    }

    // A file that cannot be opened reads as an empty string, so a comparison with "" does not
    // prove that the file exists.
    static std::string contentOf(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Lists dot files too, which is how a leftover ".saving" sibling is noticed. Sorted because
    // directory_iterator promises no order.
    std::vector<std::string> namesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
    // Built without the fakes, so the plan in injected does not touch it. Tests that need a
    // failure build their own instance.
    PosixFileSystem files_;
};

// A child process that holds an exclusive flock on path until it has slept holdMs, then writes
// childText into the file (if not empty) and ends. Returns once the child holds the lock.
pid_t holdLockInChild(const std::string& file, int holdMs, const std::string& childText = {}) {
    // The pipe carries one byte from child to parent as the sign that the lock is taken. Without
    // it the parent could try the lock before the child has it.
    int ready[2];
    if (::pipe(ready) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    // The child leaves only through _exit, so it neither returns into the test runner nor runs the
    // parent's exit handlers.
    if (child == 0) {
        ::close(ready[0]);
        // Creates the file when it is missing, as with a lock file nobody has used yet. The
        // descriptor stays open until the child ends, and its end is what releases the lock.
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
            ::_exit(2);
        }
        const char one = '1';
        (void)!::write(ready[1], &one, 1);
        ::usleep(static_cast<useconds_t>(holdMs) * 1000);
        // Still under the lock. Truncating first keeps the tail of a longer old content from
        // staying behind the new text.
        if (!childText.empty()) {
            (void)!::ftruncate(fd, 0);
            (void)!::write(fd, childText.data(), childText.size());
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    char got = 0;
    // Blocks until the child reports. If the child gives up earlier, its end of the pipe closes
    // and read returns 0, so the caller gets -1; this works only because the parent has closed its
    // own write end.
    const ssize_t n = ::read(ready[0], &got, 1);
    ::close(ready[0]);
    return n == 1 ? child : -1;
}

// Gives the child's exit code, or -1 when a signal ended it, and reaps it so that no zombie is
// left.
int waitFor(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST_F(PosixFileSystemTest, ProbeReadableWantsAFileWithAtLeastOneCharacter) {
    put(path("full"), "x");
    put(path("empty"), "");
    fs::create_directory(path("folder"));
    EXPECT_TRUE(files_.probeReadable(path("full")));
    EXPECT_FALSE(files_.probeReadable(path("missing")));
    EXPECT_FALSE(files_.probeReadable(path("empty")));
    EXPECT_FALSE(files_.probeReadable(path("folder")));
    // Mode 000 stops everyone but root, and these tests may run as root.
    put(path("locked"), "x", 0000);
    // Root passes the permission check whatever the mode, so the expected answer depends on who
    // runs the test.
    EXPECT_EQ(files_.probeReadable(path("locked")), ::geteuid() == 0);
}

TEST_F(PosixFileSystemTest, ReadFileGivesEveryByteOrSaysWhatFailed) {
    put(path("data"), everyByte());
    // Old text in the output shows that a read replaces what the string held and does not append
    // to it.
    std::string bytes = "left over";
    ASSERT_TRUE(files_.readFile(path("data"), bytes));
    EXPECT_EQ(bytes, everyByte());

    // The folder is a different kind of failure from the missing name: POSIX lets a folder be
    // opened read-only, and it is reading bytes from it that fails.
    for (const std::string& bad : {path("missing"), dir_}) {
        bytes = "left over";
        const Status status = files_.readFile(bad, bytes);
        EXPECT_FALSE(status.ok()) << bad;
        EXPECT_NE(status.message().find(bad), std::string::npos) << status.message();
        EXPECT_TRUE(bytes.empty());
    }
}

TEST_F(PosixFileSystemTest, ReadFileStartGivesAtMostTheFirstBytesOrSaysWhatFailed) {
    put(path("data"), everyByte());
    const struct {
        std::size_t most;
        std::size_t expected;
    } cases[] = {{0, 0},
                 {1, 1},
                 {22, 22},
                 {everyByte().size(), everyByte().size()},
                 {everyByte().size() + 100, everyByte().size()}};
    // The limit is a ceiling, not a demand: asking for 76900 bytes of a 76800-byte file succeeds
    // with 76800, and asking for 0 succeeds with an empty string.
    for (const auto& c : cases) {
        std::string bytes = "left over";
        ASSERT_TRUE(files_.readFileStart(path("data"), c.most, bytes)) << c.most;
        EXPECT_EQ(bytes, everyByte().substr(0, c.expected)) << c.most;
    }
    std::string bytes = "left over";
    EXPECT_FALSE(files_.readFileStart(path("missing"), 10, bytes).ok());
    EXPECT_TRUE(bytes.empty());
}

TEST_F(PosixFileSystemTest, WriteFileDurablyCreatesAndReplacesAPrivateFile) {
    const std::string file = path("diary");
    ASSERT_TRUE(files_.writeFileDurably(file, "a longer first content\r\n"));
    EXPECT_EQ(contentOf(file), "a longer first content\r\n");
    EXPECT_EQ(modeOf(file), 0600u);

    // Starts from a file others may read, so the check for 0600 shows that replacing narrows the
    // mode and does not carry over the old one.
    put(file, "old", 0644);
    ASSERT_TRUE(files_.writeFileDurably(file, "new"));
    EXPECT_EQ(contentOf(file), "new");
    EXPECT_EQ(modeOf(file), 0600u);
    ASSERT_TRUE(files_.writeFileDurably(file, ""));
    EXPECT_EQ(contentOf(file), "");

    // Missing parent folders are an error; they are not created on the way.
    const Status status = files_.writeFileDurably(path("no/such/folder"), "x");
    EXPECT_FALSE(status.ok());
}

TEST_F(PosixFileSystemTest, CreateFileDurablyTakesOnlyAFreeNameAndNeverFollowsALink) {
    const std::string file = path("copy");
    ASSERT_TRUE(files_.createFileDurably(file, "kept"));
    EXPECT_EQ(contentOf(file), "kept");
    EXPECT_EQ(modeOf(file), 0600u);
    const Status again = files_.createFileDurably(file, "other");
    EXPECT_FALSE(again.ok());
    EXPECT_EQ(contentOf(file), "kept");

    // Each case plants something other than a regular file at the wanted name and gives the words
    // the refusal must contain.
    struct Case {
        const char* what;
        std::function<void(const std::string& name)> plant;
        const char* told;
    };
    // Nothing creates this name, so a link to it dangles. Should the write follow that link, the
    // file would appear here, which is checked after the loop.
    const std::string outside = path("outside");
    const Case cases[] = {
        {"a link to a file", [&](const std::string& name) { fs::create_symlink(file, name); },
         "is a symbolic link, not a file"},
        {"a dangling link", [&](const std::string& name) { fs::create_symlink(outside, name); },
         "is a symbolic link, not a file"},
        {"a folder", [](const std::string& name) { fs::create_directory(name); },
         "is a folder, not a file"},
        {"a named pipe", [](const std::string& name) { ::mkfifo(name.c_str(), 0600); },
         "is a named pipe, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = path(std::string("at-") + c.what);
        c.plant(name);
        const Status status = files_.createFileDurably(name, "the diary's bytes");
        EXPECT_FALSE(status.ok());
        EXPECT_NE(status.message().find(c.told), std::string::npos) << status.message();
        EXPECT_FALSE(files_.checkNameIsFile(name).ok());
    }
    // This file is the target of the first planted link, so unchanged content shows that the write
    // did not go through the link.
    EXPECT_EQ(contentOf(file), "kept");
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_TRUE(files_.checkNameIsFile(file).ok());
    // A free name passes the check as well: it objects to things that are not files, not to
    // absence.
    EXPECT_TRUE(files_.checkNameIsFile(path("nothing")).ok());
    for (const std::string& name : namesInDir()) {
        EXPECT_EQ(name.find(".saving"), std::string::npos) << name; // no sibling left behind
    }
}

// The file is replaced, never written in place: whatever fails, it stays whole and as it was.
TEST_F(PosixFileSystemTest, WriteFileDurablyReportsEachFailingCallAndLeavesTheOldFile) {
    const std::vector<std::string> calls = {"open", "write", "fsync", "close", "rename"};
    for (const std::string& call : calls) {
        put(path("temp.tmp"), "old");
        // A fresh plan for each round: the first call of the named function fails, seen is back at
        // 0, and writes are not shortened.
        injected = {call, 1, 0, 0};
        PosixFileSystem failing(fakeCalls());
        const Status status = failing.writeFileDurably(path("temp.tmp"), "new content");
        EXPECT_FALSE(status.ok()) << call;
        EXPECT_FALSE(status.message().empty()) << call;
        EXPECT_EQ(contentOf(path("temp.tmp")), "old") << call;
        // The old file must be the only name left, so a new file already begun when the call
        // failed has to be removed again.
        EXPECT_EQ(namesInDir(), std::vector<std::string>{"temp.tmp"}) << call;
    }
}

TEST_F(PosixFileSystemTest, ReplaceFileAtomicallyLeavesOnlyTheNewPrivateFile) {
    const std::string file = path("diary");
    ASSERT_TRUE(files_.replaceFileAtomically(file, "first"));
    EXPECT_EQ(contentOf(file), "first");
    put(file, "old", 0644);
    ASSERT_TRUE(files_.replaceFileAtomically(file, everyByte()));
    EXPECT_EQ(contentOf(file), everyByte());
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(namesInDir(), std::vector<std::string>{"diary"});
}

TEST_F(PosixFileSystemTest, ReplaceFileAtomicallyWritesAllOfAShortWritingFile) {
    // 76800 bytes at 7 per write take 10971 full writes and a last one of 3 bytes, so the loop is
    // tested over many rounds and on an uneven end.
    injected.mostPerWrite = 7;
    PosixFileSystem slow(fakeCalls());
    ASSERT_TRUE(slow.replaceFileAtomically(path("diary"), everyByte()));
    EXPECT_EQ(contentOf(path("diary")), everyByte());
}

// Each call that can fail before the rename leaves the old diary byte for byte and no sibling.
TEST_F(PosixFileSystemTest, ReplaceFileAtomicallyKeepsTheOldFileWhenAnyStepFails) {
    const std::string file = path("diary");
    const std::string old = "old diary\r\n" + everyByte();
    const std::vector<std::pair<std::string, int>> failures = {
        {"open", 1}, {"write", 1}, {"write", 3}, {"fsync", 1}, {"close", 1}, {"rename", 1},
    };
    for (const auto& [call, at] : failures) {
        put(file, old, 0600);
        // The cap of 1000 makes sure there is a third write to fail: the new content is 11 + 76800
        // bytes and needs at least 77 writes. The third fails when at most 2000 bytes are out,
        // leaving a half-written sibling to clean up.
        injected = {call, at, 0, 1000};
        PosixFileSystem failing(fakeCalls());
        const Status status = failing.replaceFileAtomically(file, "new diary\r\n" + everyByte());
        EXPECT_FALSE(status.ok()) << call << " #" << at;
        EXPECT_FALSE(status.message().empty()) << call << " #" << at;
        EXPECT_EQ(contentOf(file), old) << call << " #" << at;
        EXPECT_EQ(namesInDir(), std::vector<std::string>{"diary"}) << call << " #" << at;
    }
}

// Once the rename is done the new content is in place; a folder that cannot be flushed after it
// is still reported, since the replacement may not survive a crash.
TEST_F(PosixFileSystemTest, ReplaceFileAtomicallyReportsAFolderThatCannotBeFlushed) {
    const std::string file = path("diary");
    // The first open and fsync belong to the new file and the second ones to its folder, so a
    // count of 2 lets the rename happen and fails only what follows.
    for (const auto& [call, at] :
         std::vector<std::pair<std::string, int>>{{"open", 2}, {"fsync", 2}}) {
        put(file, "old", 0600);
        injected = {call, at, 0, 0};
        PosixFileSystem failing(fakeCalls());
        EXPECT_FALSE(failing.replaceFileAtomically(file, "new").ok()) << call;
        EXPECT_EQ(contentOf(file), "new") << call;
        EXPECT_EQ(namesInDir(), std::vector<std::string>{"diary"}) << call;
    }
}

// Siblings that crashes left (named as now, or as earlier versions named them) are stray; one
// that a running replacement holds, a folder, and names that merely look alike are not.
TEST_F(PosixFileSystemTest, StraySiblingsAreTheLeftOverOnesOfThatFileOnly) {
    put(path("anna.dia"), "diary");
    for (const char* name :
         {".anna.dia.saving", ".anna.dia.saving-Ab3xY9", ".anna.dia.saving-held00",
          ".anna.dia.saving-toolong", ".anna.dia.savings", ".bob.dia.saving"}) {
        put(path(name), "half");
    }
    // "folder" has six characters like a real suffix, so this name has the right shape and is left
    // out only for being a folder.
    fs::create_directory(path(".anna.dia.saving-folder"));
    // The link points nowhere but still counts as stray, so the search must judge the entry itself
    // and not what it leads to.
    fs::create_symlink("/nowhere", path(".anna.dia.saving-link00"));
    // The child must still hold the lock when straySiblingsOf runs, so the 300 ms have to outlast
    // that call. Waiting for the child comes only afterwards.
    const pid_t child = holdLockInChild(path(".anna.dia.saving-held00"), 300);
    ASSERT_GT(child, 0);
    auto stray = files_.straySiblingsOf(path("anna.dia"));
    EXPECT_EQ(waitFor(child), 0);
    std::sort(stray.begin(), stray.end());
    EXPECT_EQ(stray,
              (std::vector<std::string>{path(".anna.dia.saving"), path(".anna.dia.saving-Ab3xY9"),
                                        path(".anna.dia.saving-link00")}));
    // The sibling's name stays within the lengths the name check allows for.
    EXPECT_EQ(files_.siblingNameLength(8), std::string(".anna.dia.saving-Ab3xY9").size());
    // The limit is that of the file system holding the temporary folder; 255 is the usual value.
    EXPECT_EQ(files_.nameLimit(dir_), 255u);
}

TEST_F(PosixFileSystemTest, CopyFileOverwritesTheDestination) {
    put(path("source"), everyByte(), 0600);
    put(path("destination"), "old", 0644);
    ASSERT_TRUE(files_.copyFile(path("source"), path("destination")));
    EXPECT_EQ(contentOf(path("destination")), everyByte());
    EXPECT_EQ(contentOf(path("source")), everyByte());
    ASSERT_TRUE(files_.copyFile(path("source"), path("new")));
    EXPECT_EQ(contentOf(path("new")), everyByte());

    // The destination must survive a missing source, so a copy that emptied the destination before
    // opening the source would fail here.
    const Status status = files_.copyFile(path("missing"), path("destination"));
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(contentOf(path("destination")), everyByte());
}

TEST_F(PosixFileSystemTest, RemoveFileRemovesOneFile) {
    put(path("a"), "x");
    put(path("b"), "y");
    ASSERT_TRUE(files_.removeFile(path("a")));
    EXPECT_EQ(namesInDir(), std::vector<std::string>{"b"});
    // Removing a name that is already gone is an error, and the message has to say which path it
    // was.
    const Status status = files_.removeFile(path("a"));
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.message().find(path("a")), std::string::npos);
}

TEST_F(PosixFileSystemTest, HidingMakesAFilePrivateAndShowingLeavesItAsItIs) {
    put(path("diary"), "x", 0644);
    ASSERT_TRUE(files_.setHidden(path("diary"), true));
    EXPECT_EQ(modeOf(path("diary")), 0600u);
    // 0640 differs both from the private 0600 and from the 0644 the file began with, so showing it
    // can neither keep it private nor restore an earlier mode unnoticed.
    ASSERT_EQ(::chmod(path("diary").c_str(), 0640), 0);
    ASSERT_TRUE(files_.setHidden(path("diary"), false));
    EXPECT_EQ(modeOf(path("diary")), 0640u);
    EXPECT_FALSE(files_.setHidden(path("missing"), true).ok());
    // Showing changes no mode, yet it still has to report a file that does not exist.
    EXPECT_FALSE(files_.setHidden(path("missing"), false).ok());
}

TEST_F(PosixFileSystemTest, NameExistsSeesEveryFileButNoFolder) {
    put(path("anna.dia"), "x");
    put(path(".dot"), "x", 0600);
    ASSERT_TRUE(files_.setHidden(path("anna.dia"), true));
    fs::create_directory(path("folder"));
    // Neither a leading dot nor mode 0600 makes a file invisible here, so both values of the flag
    // must give the same answers.
    for (const bool includeHidden : {false, true}) {
        EXPECT_TRUE(files_.nameExists(path("anna.dia"), includeHidden));
        EXPECT_TRUE(files_.nameExists(path(".dot"), includeHidden));
        EXPECT_FALSE(files_.nameExists(path("missing"), includeHidden));
        EXPECT_FALSE(files_.nameExists(path("folder"), includeHidden));
    }
}

TEST_F(PosixFileSystemTest, IdentityChangesWhenTheFileIsRewritten) {
    const std::string file = path("diary");
    EXPECT_FALSE(files_.identify(file).exists);
    put(file, "first");
    const FileIdentity first = files_.identify(file);
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 5u);
    // Asking twice without a change must give equal identities, or an untouched file would look
    // rewritten.
    EXPECT_EQ(files_.identify(file), first);

    // Replaced with the same number of bytes: another file takes its place.
    ASSERT_TRUE(files_.replaceFileAtomically(file, "other"));
    const FileIdentity replaced = files_.identify(file);
    // "first" and "other" are both 5 bytes long, so the size alone cannot tell them apart.
    EXPECT_NE(replaced, first);
    // Written again with another length.
    ASSERT_TRUE(files_.writeFileDurably(file, "longer"));
    const FileIdentity longer = files_.identify(file);
    EXPECT_NE(longer, replaced);
    // Written again, same length, some time after it was last written.
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    // Moves the file's times far back, so the next write gets a clearly different one even where
    // the file system's clock is coarse. "longer" and "LONGER" have the same length, so size is no
    // help.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), past, 0), 0);
    const FileIdentity old = files_.identify(file);
    ASSERT_TRUE(files_.writeFileDurably(file, "LONGER"));
    EXPECT_NE(files_.identify(file), old);
}

TEST_F(PosixFileSystemTest, TryLockFailsWhileAnotherProcessHoldsTheLock) {
    const std::string lockFile = path("anna.lock");
    // The 400 ms must outlast the first tryLock below, which has to meet a lock that is still
    // held.
    const pid_t child = holdLockInChild(lockFile, 400);
    ASSERT_GT(child, 0);
    Status status;
    bool held = false;
    EXPECT_EQ(files_.tryLock(lockFile, status, held), nullptr);
    EXPECT_FALSE(status.ok());
    // held tells a lock that someone else has from a failure of another kind, such as the missing
    // folder at the end of this test.
    EXPECT_TRUE(held);
    EXPECT_NE(status.message().find(lockFile), std::string::npos);
    EXPECT_EQ(waitFor(child), 0);

    auto lock = files_.tryLock(lockFile, status, held);
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(status.ok());
    EXPECT_EQ(modeOf(lockFile), 0600u);
    // Held here: another take fails, also from this process, until the lock is let go.
    EXPECT_EQ(files_.tryLock(lockFile, status, held), nullptr);
    EXPECT_TRUE(held);
    lock.reset();
    // The lock returned here is not stored, so it is let go again at the end of the statement.
    EXPECT_NE(files_.tryLock(lockFile, status, held), nullptr);

    EXPECT_EQ(files_.tryLock(path("no/such/folder.lock"), status, held), nullptr);
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(held);
}

TEST_F(PosixFileSystemTest, ListFoldersGivesTheFoldersOnly) {
    fs::create_directory(path("b"));
    fs::create_directory(path("a"));
    fs::create_directory(path(".hidden"));
    put(path("file"), "x");
    // A link to a folder counts as a folder and is listed under the link's own name.
    fs::create_directory_symlink(path("a"), path("link"));
    std::vector<std::string> names = {"left over"};
    ASSERT_TRUE(files_.listFolders(dir_, names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a", "b", "link"}));
    EXPECT_TRUE(files_.isDirectory(path("a")));
    EXPECT_FALSE(files_.isDirectory(path("file")));

    // On failure the list is emptied, so names from the earlier call cannot be taken for a result.
    EXPECT_FALSE(files_.listFolders(path("missing"), names).ok());
    EXPECT_TRUE(names.empty());
}

TEST_F(PosixFileSystemTest, PathsJoinWithOneSeparatorAlsoAtTheRoot) {
    EXPECT_EQ(files_.join("/", "anna.dia"), "/anna.dia");
    EXPECT_EQ(files_.join("/home/anna", "anna.dia"), "/home/anna/anna.dia");
    // A separator already at the end is not doubled, which is the same rule that makes the root
    // work.
    EXPECT_EQ(files_.join("/home/anna/", "anna.dia"), "/home/anna/anna.dia");
    EXPECT_EQ(files_.drives(), std::vector<std::string>{"/"});
}

TEST_F(PosixFileSystemTest, WorkingDirectoryEndsInASeparatorOnlyAtTheRoot) {
    // The working directory belongs to the whole process, so it is put back at the end for later
    // tests. The checks between are EXPECT, not ASSERT, so a failed one does not skip that step.
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    // The system reports the working directory with links resolved, while the temporary folder may
    // be reached through one, so the expected path is resolved too.
    EXPECT_EQ(files_.workingDirectory(), fs::canonical(dir_).string());
    fs::current_path("/");
    EXPECT_EQ(files_.workingDirectory(), "/");
    fs::current_path(before);
}

#endif
