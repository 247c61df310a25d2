/*
 * Implements the file operations on POSIX calls, reporting failures as a Status that names the
 * path and the system's error. Content is written in one of two ways: writeFileDurably locks a
 * file and rewrites it in place, while replaceFileAtomicallyAfter fills a sibling, runs the
 * caller's step and renames the sibling over the file; replaceFileAtomically and copyFile use the
 * second way. Both go through makePrivate, writeAll and fsync in that order. On these paths open,
 * write, fsync, close, rename and ftruncate are called through the table calls_, other system
 * calls directly.
 */
#ifndef _WIN32

#include "lifecycle/system/PosixFileSystem.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <libgen.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace wrenfold {

namespace {

constexpr mode_t PrivateMode = 0600;

// ::open is variadic, so its address does not fit a pointer to a function with three fixed
// parameters; this wrapper does.
int sysOpen(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

std::string describe(const std::string& what, const std::string& path, int error) {
    return what + " \"" + path + "\": " + std::strerror(error) + ".";
}

// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".".
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Owns a descriptor and closes it through the given function on every way out of a scope. Copying
// is deleted because two owners would close the same number twice.
class Fd {
public:
    Fd(int fd, int (*closeFn)(int)) : fd_(fd), close_(closeFn) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) {
            close_(fd_);
        }
    }
    int get() const { return fd_; }
    // Closes now and reports the result; the destructor then does nothing.
    int close() {
        // close can report a write error that came late, which the destructor would drop. The
        // descriptor is given up even when close fails, so it is not closed a second time.
        const int result = close_(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
    int (*close_)(int);
};

// Owns the locked descriptor; the lock lasts as long as this object. The lock file itself stays on
// the disk.
class PosixLock final : public FileLock {
public:
    explicit PosixLock(int fd) : fd_(fd) {}
    ~PosixLock() override {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }

private:
    int fd_;
};

Status flushFolder(const std::string& folder, const PosixCalls& calls) {
    const int fd = calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        return Status::failure(describe("Could not open the folder", folder, errno));
    }
    Fd dir(fd, calls.close);
    if (calls.fsync(dir.get()) != 0) {
        return Status::failure(describe("Could not flush the folder", folder, errno));
    }
    return {};
}

// Makes an open file private to the user. A file owned by somebody else is refused: they could
// read what is written into it. A file system without modes (a FAT stick) refuses chmod for
// the owner too; it still takes the diary.
Status makePrivate(int fd, const std::string& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return Status::failure(describe("Could not examine", path, errno));
    }
    // Compared with the effective user, who owns the files this process creates. The check comes
    // before anything is written.
    if (info.st_uid != ::geteuid()) {
        return Status::failure("\"" + path + "\" belongs to another user of this machine.");
    }
    // The mode given to open counts only when the file is created; one that already existed gets
    // its mode here.
    if (::fchmod(fd, PrivateMode) != 0 && errno != EPERM && errno != ENOTSUP &&
        errno != EOPNOTSUPP) {
        return Status::failure(describe("Could not make private", path, errno));
    }
    return {};
}

} // namespace

PosixCalls PosixCalls::system() {
    return PosixCalls{&sysOpen, &::write, &::fsync, &::close, &::rename, &::ftruncate};
}

std::string PosixFileSystem::workingDirectory() const {
    std::string buffer(4096, '\0');
    // The buffer doubles, 4096 to 8192 and so on, while the path does not fit; any other error
    // gives ".".
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return ".";
        }
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

bool PosixFileSystem::probeReadable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char c;
    // An empty file reads 0 bytes, and a folder can be opened but not read, so both give false.
    const ssize_t got = ::read(fd, &c, 1);
    ::close(fd);
    return got == 1;
}

Status PosixFileSystem::readFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Status::failure(describe("Could not open", path, errno));
    }
    Fd file(fd, &::close);
    struct stat info {};
    // The size only reserves memory. The loop below reads until the end, so a file that grows
    // meanwhile, or reports no size, is still read whole.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Kept before the clean-up, which might change errno.
            const int error = errno;
            bytes.clear();
            return Status::failure(describe("Could not read", path, error));
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return {};
}

// write may take fewer bytes than offered, so the loop goes on from where it stopped: if 4 of 10
// bytes are taken, the next call offers the other 6. A call interrupted by a signal is repeated.
Status PosixFileSystem::writeAll(int fd, std::string_view bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = calls_.write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Status::failure(describe("Could not write", path, errno));
        }
        // Without this check a write that makes no progress would loop for ever; it is reported as
        // a full disk.
        if (wrote == 0) {
            return Status::failure(describe("Could not write", path, ENOSPC));
        }
        done += static_cast<std::size_t>(wrote);
    }
    return {};
}

Status PosixFileSystem::writeFileDurably(const std::string& path, std::string_view bytes) {
    // Never through a link: the file is shared by every user of the folder.
    const int fd =
        calls_.open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, PrivateMode);
    if (fd < 0) {
        return Status::failure(describe("Could not open for writing", path, errno));
    }
    // Closing the descriptor also drops the lock taken below, so each early return releases both.
    Fd file(fd, calls_.close);
    // Another run (of this or another user) may be writing the same file: wait for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Asks without blocking, every 10 ms, because a blocking flock could not give up after the 60
    // seconds.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return Status::failure(describe("Could not lock", path, errno));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return Status::failure("Another run of Wrenfold is still writing \"" + path + "\".");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Done before the file is emptied, so a refused file keeps its content.
    if (Status status = makePrivate(fd, path); !status) {
        return status;
    }
    // Emptied only under the lock: O_TRUNC in the open above would wipe a file that another run is
    // still writing.
    if (calls_.ftruncate(fd, 0) != 0) {
        return Status::failure(describe("Could not empty", path, errno));
    }
    if (Status status = writeAll(fd, bytes, path); !status) {
        return status;
    }
    if (calls_.fsync(fd) != 0) {
        return Status::failure(describe("Could not flush", path, errno));
    }
    // Closed by hand to learn the result; this also lets the next waiting writer in.
    if (file.close() != 0) {
        return Status::failure(describe("Could not close", path, errno));
    }
    return {};
}

// "/a/b.txt" gives "/a/.b.txt.saving". The sibling is in the same folder because rename cannot
// move a file between file systems. The name is fixed, so one left by a crash is overwritten by
// the next save.
std::string PosixFileSystem::siblingFor(const std::string& path) const {
    std::string name = ".";
    name += nameOf(path);
    name += ".saving";
    return join(folderOf(path), name);
}

Status PosixFileSystem::replaceFileAtomically(const std::string& path, std::string_view bytes) {
    return replaceFileAtomicallyAfter(path, bytes, [] { return Status(); });
}

Status PosixFileSystem::replaceFileAtomicallyAfter(const std::string& path, std::string_view bytes,
                                                   const std::function<Status()>& ready) {
    const std::string sibling = siblingFor(path);
    const int fd = calls_.open(sibling.c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, PrivateMode);
    if (fd < 0) {
        return Status::failure(describe("Could not create", sibling, errno));
    }
    // Removes the sibling and hands the failure on. The message is built before this runs, so
    // unlink cannot disturb the errno it reports. The descriptor may still be open, which POSIX
    // allows.
    auto fail = [&](Status status) {
        ::unlink(sibling.c_str());
        return status;
    };
    {
        Fd file(fd, calls_.close);
        if (Status status = makePrivate(fd, sibling); !status) {
            return fail(status);
        }
        if (Status status = writeAll(fd, bytes, sibling); !status) {
            return fail(status);
        }
        if (calls_.fsync(fd) != 0) {
            return fail(Status::failure(describe("Could not flush", sibling, errno)));
        }
        if (file.close() != 0) {
            return fail(Status::failure(describe("Could not close", sibling, errno)));
        }
    }
    // The sibling is complete and closed by now; when ready fails, the file at path has not been
    // touched.
    if (Status status = ready(); !status) {
        return fail(status);
    }
    // rename swaps the name in one step: whoever opens path gets the whole old file or the whole
    // new one.
    if (calls_.rename(sibling.c_str(), path.c_str()) != 0) {
        return fail(Status::failure(describe("Could not replace", path, errno)));
    }
    // The new file is in place; flushing the folder makes the rename itself durable.
    return flushFolder(folderOf(path), calls_);
}

// Holds the whole content in memory. The copy is a new file with mode 0600, whatever the mode of
// the source.
Status PosixFileSystem::copyFile(const std::string& source, const std::string& destination) {
    std::string bytes;
    if (Status status = readFile(source, bytes); !status) {
        return status;
    }
    return replaceFileAtomically(destination, bytes);
}

Status PosixFileSystem::removeFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0) {
        return Status::failure(describe("Could not delete", path, errno));
    }
    return {};
}

Status PosixFileSystem::setHidden(const std::string& path, bool hidden) {
    if (!hidden) {
        // Making a file normal changes nothing, but a missing file is still reported.
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            return Status::failure(describe("Could not find", path, errno));
        }
        return {};
    }
    if (::chmod(path.c_str(), PrivateMode) != 0) {
        return Status::failure(describe("Could not make private", path, errno));
    }
    return {};
}

bool PosixFileSystem::nameExists(const std::string& path, bool /*includeHidden*/) {
    // POSIX has no hidden attribute: a listing finds every file.
    struct stat info {};
    // stat follows links, so a link to a regular file counts, while a folder of that name does
    // not.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

FileIdentity PosixFileSystem::identify(const std::string& path) {
    struct stat info {};
    // Any failure of stat, not just a missing file, gives the identity of a file that does not
    // exist.
    if (::stat(path.c_str(), &info) != 0) {
        return {};
    }
    FileIdentity id;
    id.exists = true;
    id.size = static_cast<std::uint64_t>(info.st_size);
    // Seconds and nanoseconds in one number: 5 s and 7 ns give 5000000007.
    id.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                    static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    // A replacement by rename brings another inode, so it shows even when size and time are the
    // same.
    id.fileId = static_cast<std::uint64_t>(info.st_ino);
    return id;
}

std::unique_ptr<FileLock> PosixFileSystem::tryLock(const std::string& path, Status& status) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, PrivateMode);
    if (fd < 0) {
        status = Status::failure(describe("Could not open the lock file", path, errno));
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite it.
        const int error = errno;
        ::close(fd);
        status = error == EWOULDBLOCK ? Status::failure("\"" + path + "\" is held by another run.")
                                      : Status::failure(describe("Could not lock", path, error));
        return nullptr;
    }
    // Clears a failure the caller's status may still hold from earlier.
    status = {};
    return std::make_unique<PosixLock>(fd);
}

bool PosixFileSystem::isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Status PosixFileSystem::listFolders(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        return Status::failure(describe("Could not read the folder", path, errno));
    }
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is reset on each round because isDirectory below may have set it.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            break;
        }
        const std::string name = entry->d_name;
        // Links to folders are listed too, since isDirectory follows them. The names keep the
        // order readdir gives, which is not sorted.
        if (name != "." && name != ".." && isDirectory(join(path, name))) {
            names.push_back(name);
        }
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) {
        // A listing that broke off is emptied, so the caller gets no partial one.
        names.clear();
        return Status::failure(describe("Could not read the folder", path, error));
    }
    return {};
}

std::vector<std::string> PosixFileSystem::drives() {
    return {"/"};
}

std::unique_ptr<FileSystem> makeNativeFileSystem() {
    return std::make_unique<PosixFileSystem>();
}

} // namespace wrenfold

#endif
