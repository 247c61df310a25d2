#ifndef _WIN32

#include "system/PosixFileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <libgen.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wrenfold {

namespace {

constexpr mode_t PrivateMode = 0600;

int sysOpen(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

std::string describe(const std::string& what, const std::string& path, int error) {
    return what + " \"" + path + "\": " + std::strerror(error) + ".";
}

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

// What stands at a path, in words: said where a file or a folder was looked for.
const char* kindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return "a file";
    }
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    return "something other than a file";
}

Status notAFile(const std::string& path, mode_t mode) {
    return Status::failure("\"" + path + "\" is " + kindOf(mode) + ", not a file.");
}

// Refuses what stands at path unless it is a file or nothing (links followed unless
// noFollow). Looked at before opening, so that no device or pipe is ever opened.
Status refuseOddEntry(const std::string& path, bool noFollow) {
    struct stat info {};
    const int got = noFollow ? ::lstat(path.c_str(), &info) : ::stat(path.c_str(), &info);
    if (got == 0 && !S_ISREG(info.st_mode)) {
        return notAFile(path, info.st_mode);
    }
    return {};
}

// Opens path without blocking (a named pipe would wait for a writer for ever) and makes sure
// that what was opened is a file; the descriptor then blocks as usual. -1 with a message
// otherwise.
int openFile(int (*openFn)(const char*, int, mode_t), int (*closeFn)(int), const std::string& path,
             int flags, mode_t mode, const char* what, Status& status) {
    const bool noFollow = (flags & O_NOFOLLOW) != 0;
    status = refuseOddEntry(path, noFollow);
    if (!status) {
        return -1;
    }
    const int fd = openFn(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        const int error = errno;
        // Put there since it was looked at, or a link that O_NOFOLLOW refused.
        status = refuseOddEntry(path, noFollow);
        if (status) {
            status = Status::failure(describe(what, path, error));
        }
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        status = Status::failure(describe("Could not examine", path, errno));
        closeFn(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        status = notAFile(path, info.st_mode);
        closeFn(fd);
        return -1;
    }
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags >= 0) {
        ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK);
    }
    status = {};
    return fd;
}

int plainClose(int fd) {
    return ::close(fd);
}

// Follows path while it is a symbolic link of the user's own; target gets the name of what it
// leads to (which need not exist yet). A link that another user made is not followed: it could
// lead the diary anywhere.
Status followOwnLinks(const std::string& path, std::string& target) {
    target = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return {};
        }
        if (info.st_uid != ::geteuid()) {
            return Status::failure("\"" + target +
                                   "\" is a link that belongs to another user of this machine.");
        }
        std::string to(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.c_str(), to.data(), to.size());
        if (length < 0) {
            return Status::failure(describe("Could not follow the link", target, errno));
        }
        to.resize(static_cast<std::size_t>(length));
        if (to.empty() || to.front() != '/') {
            to = folderOf(target) + "/" + to;
        }
        target = to;
    }
    return Status::failure(describe("Could not follow the link", path, ELOOP));
}

// The beginning of every sibling's name for a file name; a sibling adds a dash and
// SiblingTagLength random characters. Older runs used the bare prefix.
constexpr std::size_t SiblingTagLength = 6;

std::string siblingPrefix(const std::string& name) {
    return "." + name + ".saving";
}

std::string randomTag() {
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random(std::random_device{}() ^
                                        (static_cast<std::uint64_t>(::getpid()) << 32));
    std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
    std::string tag;
    for (std::size_t i = 0; i < SiblingTagLength; ++i) {
        tag += Letters[pick(random)];
    }
    return tag;
}

bool isSiblingName(const std::string& entry, const std::string& prefix) {
    if (entry.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    const std::size_t rest = entry.size() - prefix.size();
    return rest == 0 || (rest == SiblingTagLength + 1 && entry[prefix.size()] == '-');
}

// A sibling is stray when it is the user's and no replacement holds it: a running one keeps
// its sibling locked until it is renamed. Links are stray whatever they lead to.
bool isStray(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || info.st_uid != ::geteuid()) {
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        return true;
    }
    if (!S_ISREG(info.st_mode)) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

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
        const int result = close_(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
    int (*close_)(int);
};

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
    if (info.st_uid != ::geteuid()) {
        return Status::failure("\"" + path + "\" belongs to another user of this machine.");
    }
    if (::fchmod(fd, PrivateMode) != 0 && errno != EPERM && errno != ENOTSUP &&
        errno != EOPNOTSUPP) {
        return Status::failure(describe("Could not make private", path, errno));
    }
    return {};
}

// The names of a folder's entries that keep takes, from a folder opened as dir (nullptr with
// errno set when it could not be opened); dir is closed.
Status listEntries(DIR* dir, const std::string& path, std::vector<std::string>& names,
                   const std::function<bool(const std::string&)>& keep) {
    names.clear();
    if (dir == nullptr) {
        return Status::failure(describe("Could not read the folder", path, errno));
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            break;
        }
        const std::string name = entry->d_name;
        if (keep(name)) {
            names.push_back(name);
        }
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) {
        names.clear();
        return Status::failure(describe("Could not read the folder", path, error));
    }
    return {};
}

// Gives the file at from the name to, which must be free: whatever took that name meanwhile
// (a link above all) stays as it is. Where the file system cannot rename without replacing, a
// second name is made (link, which never replaces either) and the first removed.
Status takeFreeName(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    int error = errno;
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return {};
        }
        error = errno;
    }
    if (error == EEXIST) {
        if (Status status = refuseOddEntry(to, true); !status) {
            return status;
        }
        return Status::failure("\"" + to + "\" is there already.");
    }
    return Status::failure(describe("Could not create", to, error));
}

} // namespace

PosixCalls PosixCalls::system() {
    return PosixCalls{&sysOpen, &::write, &::fsync, &::close, &::rename, &::unlink};
}

std::string PosixFileSystem::workingDirectory() const {
    std::string buffer(4096, '\0');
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
    Status status;
    const int fd = openFile(&sysOpen, &plainClose, path, O_RDONLY, 0, "Could not open", status);
    if (fd < 0) {
        return false;
    }
    char c;
    const ssize_t got = ::read(fd, &c, 1);
    ::close(fd);
    return got == 1;
}

Status PosixFileSystem::readFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    Status status;
    const int fd = openFile(&sysOpen, &plainClose, path, O_RDONLY, 0, "Could not open", status);
    if (fd < 0) {
        return status;
    }
    Fd file(fd, &::close);
    struct stat info {};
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

namespace {

class PosixFileReader final : public FileReader {
public:
    PosixFileReader(int fd, std::string path) : file_(fd, &::close), path_(std::move(path)) {}
    Status read(char* buffer, std::size_t size, std::size_t& got) override {
        got = 0;
        for (;;) {
            const ssize_t read = ::read(file_.get(), buffer, size);
            if (read >= 0) {
                got = static_cast<std::size_t>(read);
                return {};
            }
            if (errno != EINTR) {
                return Status::failure(describe("Could not read", path_, errno));
            }
        }
    }

private:
    Fd file_;
    std::string path_;
};

} // namespace

std::unique_ptr<FileReader> PosixFileSystem::openForReading(const std::string& path,
                                                            Status& status) {
    status = {};
    const int fd = openFile(&sysOpen, &plainClose, path, O_RDONLY, 0, "Could not open", status);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_unique<PosixFileReader>(fd, path);
}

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
        if (wrote == 0) {
            return Status::failure(describe("Could not write", path, ENOSPC));
        }
        done += static_cast<std::size_t>(wrote);
    }
    return {};
}

Status PosixFileSystem::writeFileDurably(const std::string& path, std::string_view bytes) {
    // The name is replaced, never followed: the file is shared by every user of the folder.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return notAFile(path, info.st_mode);
    }
    return replaceName(path, bytes, [] { return Status(); });
}

std::vector<std::string> PosixFileSystem::straySiblingsOf(const std::string& path) {
    std::string target;
    if (!followOwnLinks(path, target)) {
        target = path;
    }
    const std::string folder = folderOf(target);
    const std::string prefix = siblingPrefix(nameOf(target));
    std::vector<std::string> stray;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return stray;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (isSiblingName(name, prefix) && isStray(join(folder, name))) {
            stray.push_back(join(folder, name));
        }
    }
    ::closedir(dir);
    return stray;
}

std::size_t PosixFileSystem::siblingNameLength(std::size_t nameLength) const {
    return siblingPrefix(std::string(nameLength, 'x')).size() + 1 + SiblingTagLength;
}

std::size_t PosixFileSystem::nameLimit(const std::string& folder) {
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

Status PosixFileSystem::checkIsFile(const std::string& path) {
    return refuseOddEntry(path, false);
}

Status PosixFileSystem::checkNameIsFile(const std::string& path) {
    return refuseOddEntry(path, true);
}

Status PosixFileSystem::createFileDurably(const std::string& path, std::string_view bytes) {
    if (Status status = refuseOddEntry(path, true); !status) {
        return status;
    }
    return replaceName(
        path, bytes, [] { return Status(); }, true);
}

Status PosixFileSystem::replaceFileAtomically(const std::string& path, std::string_view bytes) {
    return replaceFileAtomicallyAfter(path, bytes, [] { return Status(); });
}

Status PosixFileSystem::replaceFileAtomicallyAfter(const std::string& path, std::string_view bytes,
                                                   const std::function<Status()>& ready) {
    std::string target;
    if (Status status = followOwnLinks(path, target); !status) {
        return status;
    }
    if (Status status = refuseOddEntry(target, true); !status) {
        return status;
    }
    return replaceName(target, bytes, ready);
}

Status PosixFileSystem::replaceName(const std::string& target, std::string_view bytes,
                                    const std::function<Status()>& ready, bool newName) {
    // A name of its own, made with O_EXCL: nothing that stands beside the file (a planted
    // folder, a link, another run's sibling) is ever opened or written.
    const std::string prefix = join(folderOf(target), siblingPrefix(nameOf(target))) + "-";
    std::string sibling;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        sibling = prefix + randomTag();
        fd = calls_.open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         PrivateMode);
        if (fd < 0 && errno != EEXIST) {
            return Status::failure(describe("Could not create", sibling, errno));
        }
    }
    if (fd < 0) {
        return Status::failure(describe("Could not create", sibling, EEXIST));
    }
    // Locked until it is renamed (through a second descriptor, which outlives the close whose
    // result counts): the clean-up at start-up leaves a sibling alone while it is written.
    ::flock(fd, LOCK_EX | LOCK_NB);
    const int keeper = ::dup(fd);
    auto fail = [&](Status status) {
        calls_.unlink(sibling.c_str());
        if (keeper >= 0) {
            ::close(keeper);
        }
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
    if (Status status = ready(); !status) {
        return fail(status);
    }
    if (newName) {
        if (Status status = takeFreeName(sibling, target); !status) {
            return fail(status);
        }
    } else if (calls_.rename(sibling.c_str(), target.c_str()) != 0) {
        return fail(Status::failure(describe("Could not replace", target, errno)));
    }
    if (keeper >= 0) {
        ::close(keeper);
    }
    // The new file is in place; flushing the folder makes the rename itself durable.
    return flushFolder(folderOf(target), calls_);
}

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
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

FileIdentity PosixFileSystem::identify(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return {};
    }
    FileIdentity id;
    id.exists = true;
    id.size = static_cast<std::uint64_t>(info.st_size);
    id.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                    static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    id.fileId = static_cast<std::uint64_t>(info.st_ino);
    return id;
}

std::unique_ptr<FileLock> PosixFileSystem::tryLock(const std::string& path, Status& status,
                                                   bool& heldElsewhere) {
    heldElsewhere = false;
    // Never through a link: a lock that follows one creates a file wherever it leads.
    const int fd = openFile(&sysOpen, &plainClose, path, O_RDWR | O_CREAT | O_NOFOLLOW, PrivateMode,
                            "Could not open the lock file", status);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_uid != ::geteuid()) {
        ::close(fd);
        status = Status::failure("\"" + path + "\" belongs to another user of this machine.");
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        heldElsewhere = error == EWOULDBLOCK;
        status = heldElsewhere ? Status::failure("\"" + path + "\" is held by another run.")
                               : Status::failure(describe("Could not lock", path, error));
        return nullptr;
    }
    status = {};
    return std::make_unique<PosixLock>(fd);
}

Status PosixFileSystem::linkFile(const std::string& existing, const std::string& newPath) {
    struct stat info {};
    if (::lstat(existing.c_str(), &info) != 0) {
        return Status::failure(describe("Could not find", existing, errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return notAFile(existing, info.st_mode);
    }
    // No AT_SYMLINK_FOLLOW: a link that took the file's place since it was looked at is linked
    // as itself, and then refused below.
    if (::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, newPath.c_str(), 0) != 0) {
        return Status::failure(describe("Could not link", newPath, errno));
    }
    struct stat made {};
    if (::lstat(newPath.c_str(), &made) != 0 || !S_ISREG(made.st_mode) ||
        made.st_ino != info.st_ino || made.st_dev != info.st_dev) {
        ::unlink(newPath.c_str());
        return Status::failure("\"" + existing + "\" changed while it was linked.");
    }
    // Links and folders are made through the system's own calls: calls_ carries the writing
    // of files.
    return flushFolder(folderOf(newPath), PosixCalls::system());
}

Status PosixFileSystem::ensureFolder(const std::string& path, bool privateToUser) {
    mode_t mode = 0700;
    if (!privateToUser) {
        struct stat holder {};
        mode = ::stat(folderOf(path).c_str(), &holder) == 0 ? (holder.st_mode & 07777) : 0755;
    }
    const bool created = ::mkdir(path.c_str(), mode) == 0;
    if (!created && errno != EEXIST) {
        return Status::failure(describe("Could not create the folder", path, errno));
    }
    // Opened without following a link, so that what is examined is what stands at the name.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
            return Status::failure("\"" + path + "\" is " + kindOf(info.st_mode) +
                                   ", not a folder.");
        }
        return Status::failure(describe("Could not open the folder", path, error));
    }
    Fd dir(fd, &::close);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return Status::failure(describe("Could not examine", path, errno));
    }
    if (privateToUser) {
        if (info.st_uid != ::geteuid()) {
            return Status::failure("\"" + path + "\" belongs to another user of this machine.");
        }
        // Only others' access is taken away: what the user took from themselves stays so.
        if ((info.st_mode & 077) != 0 && ::fchmod(fd, info.st_mode & 0700) != 0 && errno != EPERM &&
            errno != ENOTSUP && errno != EOPNOTSUPP) {
            return Status::failure(describe("Could not make private", path, errno));
        }
    }
    return created ? flushFolder(folderOf(path), PosixCalls::system()) : Status();
}

Status PosixFileSystem::listFiles(const std::string& path, std::vector<std::string>& names) {
    // A link in the folder's place is not followed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (dir == nullptr && fd >= 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return listEntries(dir, path, names, [&](const std::string& name) {
        struct stat info {};
        return ::lstat(join(path, name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
    });
}

bool PosixFileSystem::isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Status PosixFileSystem::listFolders(const std::string& path, std::vector<std::string>& names) {
    return listEntries(::opendir(path.c_str()), path, names, [&](const std::string& name) {
        return name != "." && name != ".." && isDirectory(join(path, name));
    });
}

std::vector<std::string> PosixFileSystem::drives() {
    return {"/"};
}

std::unique_ptr<FileSystem> makeNativeFileSystem() {
    return std::make_unique<PosixFileSystem>();
}

} // namespace wrenfold

#endif
