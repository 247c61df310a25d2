// The file system of Windows. Paths are 8-bit text in the ANSI code page, the code page of the
// program's text (with a UTF-8 manifest that code page is UTF-8); every call goes through the
// wide-character API, so the hidden attribute, sharing and locks are the system's own.
#ifdef _WIN32

#include "lifecycle/system/FileSystem.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace wrenfold {

namespace {

// How long a writer waits for another run that holds the file.
constexpr auto LockWait = std::chrono::seconds(60);
// Both wait loops of writeFileDurably poll at this pace, so a full wait of 60 seconds is at most
// about 6000 tries.
constexpr auto Retry = std::chrono::milliseconds(10);
// A virus scanner or the search indexer may hold a file for a moment after it was written.
constexpr int ReplaceAttempts = 50;
// With 50 attempts there are at most 49 pauses of 20 ms, so a replacement that keeps failing gives
// up after about one second.
constexpr auto ReplaceRetry = std::chrono::milliseconds(20);
// Attributes SetFileAttributesW takes.
constexpr DWORD SettableAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                                     FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_TEMPORARY;
// Windows' file times count 100 ns from 1601; this is 1970 in that count.
constexpr std::int64_t UnixEpochTicks = 116444736000000000LL;

// The API is called twice: first with no buffer to learn the length, then to fill one of that
// size. The byte count is passed explicitly, so the result holds no terminating null of its own. A
// failed conversion gives an empty string, the same as empty input.
std::wstring wide(const std::string& text) {
    // MultiByteToWideChar treats a size of 0 as a bad parameter, so empty text must not reach it.
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, result.data(), length);
    return result;
}

// The text in the ANSI code page; lossless is false when a character had no place in it.
std::string narrow(const std::wstring& text, bool& lossless) {
    lossless = true;
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    // CP_ACP can itself stand for UTF-8, and then the call rejects a pointer for the
    // default-character report. Which arguments are allowed therefore depends on the active code
    // page, not on the constant passed.
    const bool utf8 = ::GetACP() == CP_UTF8;
    // UTF-8 takes no default character; it fails only on a lone surrogate.
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : 0;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int length = ::WideCharToMultiByte(CP_ACP, flags, text.data(), size, nullptr, 0, nullptr,
                                             usedDefaultOut);
    // Text that cannot be converted at all comes back empty with lossless false, so a caller that
    // looks only at the string cannot tell it from an empty name.
    if (length <= 0) {
        lossless = false;
        return {};
    }
    std::string result(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, flags, text.data(), size, result.data(), length, nullptr,
                          usedDefaultOut);
    // Under UTF-8 usedDefault was never handed over and stays FALSE. Reaching this line then means
    // the conversion succeeded, and lossless is true.
    lossless = usedDefault == FALSE;
    return result;
}

// For text where a substituted character does no harm, such as system messages and drive roots.
// Names that will be opened again later should go through the overload that reports lossless.
std::string narrow(const std::wstring& text) {
    bool lossless = true;
    return narrow(text, lossless);
}

// Turns an error code into the system's own wording, without its final period and line break,
// because describe adds its own period. For code 5 on an English system, "Access is denied.\r\n"
// becomes "Access is denied". A code without a text gives "system error " and the number.
std::string systemMessage(DWORD error) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the
    // pointer argument, hence the cast of &buffer; it must be released with LocalFree.
    // IGNORE_INSERTS is needed because no arguments are supplied for placeholders such as %1.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : L"";
    if (buffer != nullptr) {
        ::LocalFree(buffer);
    }
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    std::string message = narrow(text);
    return message.empty() ? "system error " + std::to_string(error) : message;
}

// Builds messages of the form: Could not open "a.txt": Access is denied. The caller passes the
// error code, since a later API call could overwrite the thread's last error.
std::string describe(const std::string& what, const std::string& path, DWORD error) {
    return what + " \"" + path + "\": " + systemMessage(error) + ".";
}

// The folder of a path; a drive's root keeps its backslash ("C:\"), since "C:" alone means
// the current folder of drive C.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    if (slash == std::string::npos) {
        return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string(".");
    }
    // A slash at index 0, or at index 2 after a drive letter and colon, belongs to the root and is
    // kept. So "C:\a.txt" gives "C:\" while "C:\docs\a.txt" gives "C:\docs".
    const bool root = slash == 0 || (slash == 2 && path[1] == ':');
    return path.substr(0, root ? slash + 1 : slash);
}

// The counterpart of folderOf: what follows the last slash of either kind, or what follows the
// colon in a path like "C:a.txt". A path that ends in a slash gives an empty name.
std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    if (slash == std::string::npos) {
        return path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
    }
    return path.substr(slash + 1);
}

// Sole owner of a kernel handle. It can be moved but not copied, so one handle is not closed
// twice, and an early return in any method below closes the file and with it drops locks taken
// through it.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    ~Handle() { reset(); }

    // Both values count as empty because Windows functions differ in how they report failure:
    // CreateFileW returns INVALID_HANDLE_VALUE, others return null.
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    // Closes now and reports the result; the destructor then does nothing.
    bool close() {
        // The member is emptied before the call, so even a failed close is not tried again by the
        // destructor. Call this on a valid handle, as it makes no check of its own.
        const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
        return ::CloseHandle(handle) != FALSE;
    }
    void reset() {
        if (valid()) {
            ::CloseHandle(handle_);
        }
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// One directory search, from FindFirstFileW to FindClose. Check started() first: found() holds a
// match and next() may be called only when it is true. When it is false, error() tells why.
class Search {
public:
    explicit Search(const std::wstring& pattern)
        : handle_(::FindFirstFileW(pattern.c_str(), &found_)),
          error_(handle_ == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS) {}
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;
    ~Search() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::FindClose(handle_);
        }
    }

    bool started() const { return handle_ != INVALID_HANDLE_VALUE; }
    DWORD error() const { return error_; }
    const WIN32_FIND_DATAW& found() const { return found_; }
    // The next match; false at the end (error() is then ERROR_NO_MORE_FILES) or on a failure.
    bool next() {
        if (::FindNextFileW(handle_, &found_) != FALSE) {
            return true;
        }
        error_ = ::GetLastError();
        return false;
    }

private:
    // The order of these three fields matters, since members are initialized in declaration order.
    // found_ must exist before FindFirstFileW fills it, and handle_ must be set before error_ is
    // derived from it.
    WIN32_FIND_DATAW found_{};
    HANDLE handle_;
    DWORD error_;
};

// Shares reading, writing and deleting, so a reader does not keep others from opening the file. A
// folder does not open this way, because that would need FILE_FLAG_BACKUP_SEMANTICS. The caller
// checks valid() and reads the last error before making another API call.
Handle openToRead(const std::wstring& path) {
    return Handle(::CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Writes from the handle's current position until all bytes are out; path serves only the
// messages. Empty input makes no call and succeeds.
Status writeAll(HANDLE file, std::string_view bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // WriteFile takes a 32-bit count, so large data goes out in pieces of at most 1 GiB: 2.5
        // GiB takes at least three calls, of 1, 1 and 0.5 GiB.
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD wrote = 0;
        if (::WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) == FALSE) {
            return Status::failure(describe("Could not write", path, ::GetLastError()));
        }
        // A successful call that wrote nothing would repeat this loop forever, so it is reported
        // as a full disk.
        if (wrote == 0) {
            return Status::failure(describe("Could not write", path, ERROR_DISK_FULL));
        }
        done += wrote;
    }
    return {};
}

// The whole range of a file, also beyond its end.
constexpr DWORD WholeLow = MAXDWORD;
// The low and high halves form one 64-bit length, here the largest there is, counted from the
// offset in the OVERLAPPED, which is 0.
constexpr DWORD WholeHigh = MAXDWORD;

// Holds the lock taken by tryLock for as long as the object lives. The destructor body runs before
// file_ is destroyed, so the byte is unlocked while the handle is still open. The range, one byte
// at offset 0, must match the one tryLock locks. The lock file itself stays on disk.
class WindowsLock final : public FileLock {
public:
    explicit WindowsLock(Handle file) : file_(std::move(file)) {}
    ~WindowsLock() override {
        OVERLAPPED at{};
        ::UnlockFileEx(file_.get(), 0, 1, 0, &at);
    }

private:
    Handle file_;
};

// Declares no fields, so what runs share is on the disk: the files, their locks and the sibling
// names. There are two ways to write: writeFileDurably changes the file in place under a lock,
// while replaceFileAtomically fills a sibling and renames it over the target.
class WindowsFileSystem final : public FileSystem {
public:
    std::string workingDirectory() const override;
    char separator() const override { return '\\'; }
    bool probeReadable(const std::string& path) override;
    Status readFile(const std::string& path, std::string& bytes) override;
    Status writeFileDurably(const std::string& path, std::string_view bytes) override;
    Status replaceFileAtomically(const std::string& path, std::string_view bytes) override;
    std::vector<std::string> straySiblingsOf(const std::string& path) override;
    std::size_t siblingNameLength(std::size_t nameLength) const override;
    std::size_t nameLimit(const std::string& folder) override;
    Status checkIsFile(const std::string& path) override;
    Status copyFile(const std::string& source, const std::string& destination) override;
    Status removeFile(const std::string& path) override;
    Status setHidden(const std::string& path, bool hidden) override;
    bool nameExists(const std::string& path, bool includeHidden) override;
    FileIdentity identify(const std::string& path) override;
    std::unique_ptr<FileLock> tryLock(const std::string& path, Status& status,
                                      bool& heldElsewhere) override;
    Status linkFile(const std::string& existing, const std::string& newPath) override;
    Status ensureFolder(const std::string& path, bool privateToUser) override;
    Status listFiles(const std::string& path, std::vector<std::string>& names) override;
    bool isDirectory(const std::string& path) override;
    Status listFolders(const std::string& path, std::vector<std::string>& names) override;
    std::vector<std::string> drives() override;
};

std::string WindowsFileSystem::workingDirectory() const {
    // Asked with size 0, the call returns the space needed including the terminating null. The
    // second call returns the length without it, so a length that is not below size means the
    // folder changed to a longer one in between.
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    if (size == 0) {
        return ".";
    }
    std::wstring folder(size, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(size, folder.data());
    if (length == 0 || length >= size) {
        return ".";
    }
    folder.resize(length);
    bool lossless = true;
    std::string result = narrow(folder, lossless);
    if (!lossless) {
        // A folder name the code page cannot spell: its short name (8.3) can be, where the
        // volume keeps short names.
        const DWORD shortSize = ::GetShortPathNameW(folder.c_str(), nullptr, 0);
        if (shortSize > 0) {
            std::wstring shortName(shortSize, L'\0');
            const DWORD shortLength =
                ::GetShortPathNameW(folder.c_str(), shortName.data(), shortSize);
            if (shortLength > 0 && shortLength < shortSize) {
                shortName.resize(shortLength);
                bool shortLossless = true;
                std::string spelled = narrow(shortName, shortLossless);
                // The short name is taken only if it survives the conversion whole; otherwise the
                // first spelling stands.
                if (shortLossless) {
                    result = std::move(spelled);
                }
            }
        }
    }
    return result;
}

bool WindowsFileSystem::probeReadable(const std::string& path) {
    const Handle file = openToRead(wide(path));
    if (!file.valid()) {
        return false;
    }
    char c = 0;
    DWORD got = 0;
    // Opening alone does not prove that data can be read, so one byte is fetched. An empty file
    // therefore gives false, as does one whose first byte another handle has locked exclusively.
    return ::ReadFile(file.get(), &c, 1, &got, nullptr) != FALSE && got == 1;
}

Status WindowsFileSystem::readFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    const Handle file = openToRead(wide(path));
    if (!file.valid()) {
        return Status::failure(describe("Could not open", path, ::GetLastError()));
    }
    LARGE_INTEGER size{};
    // The size only saves reallocations. The loop below reads until ReadFile returns no bytes, so
    // a file that grows or shrinks meanwhile, or whose size is unknown, is still read to its
    // actual end.
    if (::GetFileSizeEx(file.get(), &size) != FALSE && size.QuadPart > 0) {
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    std::string buffer(1 << 16, '\0');
    for (;;) {
        DWORD got = 0;
        if (::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got,
                       nullptr) == FALSE) {
            const DWORD error = ::GetLastError();
            // A failed read leaves no partial content with the caller; the error was saved before
            // this line.
            bytes.clear();
            return Status::failure(describe("Could not read", path, error));
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer.data(), got);
    }
    return {};
}

Status WindowsFileSystem::writeFileDurably(const std::string& path, std::string_view bytes) {
    const std::wstring name = wide(path);
    // One deadline serves both loops below, so opening and locking together wait about 60 seconds,
    // not 60 each.
    const auto deadline = std::chrono::steady_clock::now() + LockWait;
    const std::string busy = "Another run of Wrenfold is still writing \"" + path + "\".";
    // OPEN_ALWAYS, not CREATE_ALWAYS: that one refuses a hidden file.
    Handle file;
    for (;;) {
        // Sharing read and write lets several runs open the file at once; the lock taken next
        // decides which may write. A sharing violation here comes from someone who opened the file
        // with stricter sharing, and is waited out. Any other error ends the call at once.
        file = Handle(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.valid()) {
            break;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_SHARING_VIOLATION) {
            return Status::failure(describe("Could not open for writing", path, error));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return Status::failure(busy);
        }
        std::this_thread::sleep_for(Retry);
    }
    // Another run (of this or another user) may be writing the same file: wait for it.
    OVERLAPPED at{};
    while (::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                        WholeLow, WholeHigh, &at) == FALSE) {
        const DWORD error = ::GetLastError();
        // Both codes mean that another handle holds the range; with LOCKFILE_FAIL_IMMEDIATELY the
        // call reports this instead of blocking, which is what lets the deadline work.
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            return Status::failure(describe("Could not lock", path, error));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return Status::failure(busy);
        }
        std::this_thread::sleep_for(Retry);
        at = OVERLAPPED{};
    }
    const LARGE_INTEGER start{};
    // The file is emptied only now that the lock is held; truncating at open would destroy what
    // another run is still writing. From here the old content is gone, and a failure below can
    // leave the file empty or incomplete. replaceFileAtomically is the method that keeps the old
    // content until the new is complete.
    if (::SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN) == FALSE ||
        ::SetEndOfFile(file.get()) == FALSE) {
        return Status::failure(describe("Could not empty", path, ::GetLastError()));
    }
    if (Status status = writeAll(file.get(), bytes, path); !status) {
        return status;
    }
    // Flushed while the lock is still held, so the next writer cannot empty the file before this
    // content has reached the disk.
    if (::FlushFileBuffers(file.get()) == FALSE) {
        return Status::failure(describe("Could not flush", path, ::GetLastError()));
    }
    at = OVERLAPPED{};
    ::UnlockFileEx(file.get(), 0, WholeLow, WholeHigh, &at);
    if (!file.close()) {
        return Status::failure(describe("Could not close", path, ::GetLastError()));
    }
    return {};
}

namespace {

// "C:\docs\a.txt" gives "C:\docs\.a.txt.saving". The sibling lies in the target's own folder so
// that the final move is a rename within one volume. The name is fixed for each target, so a
// leftover can be found again and is overwritten by the next replacement.
std::string siblingFor(const std::string& path) {
    std::string name = ".";
    name += nameOf(path);
    name += ".saving";
    std::string folder = folderOf(path);
    // A root such as "C:\" already ends in a backslash. folderOf does not return an empty string,
    // which back() relies on.
    if (folder.back() != '\\') {
        folder += '\\';
    }
    return folder + name;
}

} // namespace

std::vector<std::string> WindowsFileSystem::straySiblingsOf(const std::string& path) {
    // A running replacement holds its sibling open without sharing: it cannot be deleted.
    const std::string sibling = siblingFor(path);
    if (::GetFileAttributesW(wide(sibling).c_str()) == INVALID_FILE_ATTRIBUTES) {
        return {};
    }
    return {sibling};
}

std::size_t WindowsFileSystem::siblingNameLength(std::size_t nameLength) const {
    // One character for the leading dot and seven for ".saving": "a.txt" has 5 and its sibling 13.
    // This must change together with siblingFor. Under the limit of 255, the longest name that
    // still leaves room for its sibling has 247 characters.
    return nameLength + 8;
}

std::size_t WindowsFileSystem::nameLimit(const std::string& /*folder*/) {
    return 255; // as NTFS and FAT long names allow
}

Status WindowsFileSystem::checkIsFile(const std::string& path) {
    // A path that does not exist passes this check, so a file yet to be created is accepted; only
    // an existing folder is refused.
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return Status::failure("\"" + path + "\" is a folder, not a file.");
    }
    return {};
}

Status WindowsFileSystem::replaceFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string sibling = siblingFor(path);
    const std::wstring target = wide(path);
    const std::wstring temporary = wide(sibling);
    // The new file looks like the old one: hidden when that one was.
    const DWORD oldAttributes = ::GetFileAttributesW(target.c_str());
    const bool hadOld = oldAttributes != INVALID_FILE_ATTRIBUTES;
    const DWORD attributes = hadOld && (oldAttributes & FILE_ATTRIBUTE_HIDDEN)
                                 ? FILE_ATTRIBUTE_HIDDEN
                                 : FILE_ATTRIBUTE_NORMAL;
    // A read-only file is refused, as its user meant it to be (not every version of
    // MoveFileExW refuses it by itself).
    if (hadOld && (oldAttributes & FILE_ATTRIBUTE_READONLY)) {
        return Status::failure(describe("Could not replace", path, ERROR_ACCESS_DENIED));
    }
    // A sibling left behind by a crash may be hidden, which CREATE_ALWAYS refuses.
    ::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    {
        // Share mode 0 keeps everyone else out while the sibling is being written. A second
        // replacement of the same target fails here instead of mixing its bytes in. The attributes
        // are given at creation, so the file is hidden from the start.
        Handle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  attributes, nullptr));
        if (!file.valid()) {
            return Status::failure(describe("Could not create", sibling, ::GetLastError()));
        }
        Status status = writeAll(file.get(), bytes, sibling);
        // Each step runs only if the one before succeeded, so the first error is the one reported.
        // The flush must come before the rename, or a crash could leave the new name on content
        // that never reached the disk.
        if (status && ::FlushFileBuffers(file.get()) == FALSE) {
            status = Status::failure(describe("Could not flush", sibling, ::GetLastError()));
        }
        if (status && !file.close()) {
            status = Status::failure(describe("Could not close", sibling, ::GetLastError()));
        }
        if (!status) {
            // The handle shares nothing, not even deletion, so it must be closed before the
            // sibling can be deleted. For the same reason the block ends before the rename.
            file.reset();
            ::DeleteFileW(temporary.c_str());
            return status;
        }
    }
    // MoveFileExW replaces the old file in one step or not at all; with write-through it
    // returns only once the rename is on the disk.
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(temporary.c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE) {
            return {};
        }
        const DWORD error = ::GetLastError();
        // Access denied can come from a scanner's brief hold or from a lasting lack of rights, and
        // the code does not tell which. Both are retried, so a real refusal is reported only after
        // all 50 attempts.
        const bool maybeBusy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        if (maybeBusy && attempt < ReplaceAttempts) {
            std::this_thread::sleep_for(ReplaceRetry);
            continue;
        }
        ::DeleteFileW(temporary.c_str());
        return Status::failure(describe("Could not replace", path, error));
    }
}

// The whole source is held in memory, then written as a replacement, so the destination keeps its
// old content if any step fails. Attributes of the source are not carried over; a hidden
// destination stays hidden.
Status WindowsFileSystem::copyFile(const std::string& source, const std::string& destination) {
    std::string bytes;
    if (Status status = readFile(source, bytes); !status) {
        return status;
    }
    return replaceFileAtomically(destination, bytes);
}

Status WindowsFileSystem::removeFile(const std::string& path) {
    if (::DeleteFileW(wide(path).c_str()) == FALSE) {
        return Status::failure(describe("Could not delete", path, ::GetLastError()));
    }
    return {};
}

// Only the hidden attribute changes; read-only, archive and the rest stay as the user set them.
Status WindowsFileSystem::setHidden(const std::string& path, bool hidden) {
    const std::wstring name = wide(path);
    const DWORD now = ::GetFileAttributesW(name.c_str());
    if (now == INVALID_FILE_ATTRIBUTES) {
        return Status::failure(describe("Could not find", path, ::GetLastError()));
    }
    // GetFileAttributesW also reports bits that SetFileAttributesW does not take, such as the
    // directory bit, so they are masked out. A file whose only attribute was hidden ends up with 0
    // when shown again, and "no attributes" has to be written as FILE_ATTRIBUTE_NORMAL.
    DWORD next = (hidden ? now | FILE_ATTRIBUTE_HIDDEN : now & ~DWORD{FILE_ATTRIBUTE_HIDDEN}) &
                 SettableAttributes;
    if (next == 0) {
        next = FILE_ATTRIBUTE_NORMAL;
    }
    if (::SetFileAttributesW(name.c_str(), next) == FALSE) {
        return Status::failure(describe("Could not set the attributes of", path, ::GetLastError()));
    }
    return {};
}

// A name may hold the wildcards * and ?; any matching file counts. Without includeHidden, hidden
// and system files are not seen.
bool WindowsFileSystem::nameExists(const std::string& path, bool includeHidden) {
    Search search(wide(path));
    if (!search.started()) {
        return false;
    }
    do {
        const DWORD attributes = search.found().dwFileAttributes;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // In a do-while loop, continue jumps to the condition, so the search still advances to
            // the next match.
            continue;
        }
        if (!includeHidden && (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
            continue;
        }
        return true;
    } while (search.next());
    return false;
}

FileIdentity WindowsFileSystem::identify(const std::string& path) {
    // FILE_READ_ATTRIBUTES asks for no access to the content, so a file that another program holds
    // without sharing can still be identified. FILE_FLAG_BACKUP_SEMANTICS lets folders be opened
    // too.
    const Handle file(::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        return {};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(file.get(), &info) == FALSE) {
        return {};
    }
    FileIdentity id;
    id.exists = true;
    id.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    // The index identifies a file within its volume, so two hard links to one file give the same
    // number.
    id.fileId = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    const std::uint64_t ticks = (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime;
    // Shifts the count to 1970 first, then turns 100 ns units into nanoseconds: a time 10,000,000
    // ticks past the epoch gives 1,000,000,000, one second. Times before 1970 come out negative.
    id.modifiedNs = (static_cast<std::int64_t>(ticks) - UnixEpochTicks) * 100;
    return id;
}

// Tries once and does not wait. On success the returned object owns the open file and the lock; on
// failure it is null and status holds the message. heldElsewhere separates a lock that is merely
// taken, worth trying again, from a real error.
std::unique_ptr<FileLock> WindowsFileSystem::tryLock(const std::string& path, Status& status,
                                                     bool& heldElsewhere) {
    heldElsewhere = false;
    const std::string held = "\"" + path + "\" is held by another run.";
    Handle file(::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD error = ::GetLastError();
        heldElsewhere = error == ERROR_SHARING_VIOLATION;
        status = heldElsewhere
                     ? Status::failure(held)
                     : Status::failure(describe("Could not open the lock file", path, error));
        return nullptr;
    }
    OVERLAPPED at{};
    // One byte is enough, as every run locks the same one, and it may be locked even in an empty
    // file. The lock belongs to the handle, so a second tryLock in the same process is refused as
    // well.
    if (::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                     &at) == FALSE) {
        const DWORD error = ::GetLastError();
        heldElsewhere = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
        status = heldElsewhere ? Status::failure(held)
                               : Status::failure(describe("Could not lock", path, error));
        return nullptr;
    }
    status = {};
    return std::make_unique<WindowsLock>(std::move(file));
}

Status WindowsFileSystem::linkFile(const std::string& existing, const std::string& newPath) {
    const DWORD attributes = ::GetFileAttributesW(wide(existing).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Status::failure(describe("Could not find", existing, ::GetLastError()));
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
        return Status::failure("\"" + existing + "\" is not a file.");
    }
    // CreateHardLinkW takes the new name first. It fails if that name already exists, so nothing
    // is overwritten, and both names must be on the same volume.
    if (::CreateHardLinkW(wide(newPath).c_str(), wide(existing).c_str(), nullptr) == FALSE) {
        return Status::failure(describe("Could not link", newPath, ::GetLastError()));
    }
    return {};
}

// A folder in the user's own profile is private by its inherited access list; privateToUser
// asks nothing more of Windows.
Status WindowsFileSystem::ensureFolder(const std::string& path, bool /*privateToUser*/) {
    const std::wstring name = wide(path);
    // Creates only the last folder of the path; its parent must exist. An existing name is no
    // error yet, since the same code is returned for a file, which is why the attributes are
    // checked below.
    if (::CreateDirectoryW(name.c_str(), nullptr) == FALSE &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
        return Status::failure(describe("Could not create the folder", path, ::GetLastError()));
    }
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Status::failure(describe("Could not find", path, ::GetLastError()));
    }
    // A junction or symbolic link carries the reparse bit and is refused even if it leads to a
    // folder, so the caller gets a real folder at this very path.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return Status::failure("\"" + path + "\" is not a folder.");
    }
    return {};
}

Status WindowsFileSystem::listFiles(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    Search search(wide(join(path, "*")));
    if (!search.started()) {
        // An ordinary folder matches at least "." and "..", so finding nothing happens in the root
        // of an empty drive, and the list is simply empty.
        if (search.error() == ERROR_FILE_NOT_FOUND) {
            return {};
        }
        return Status::failure(describe("Could not read the folder", path, search.error()));
    }
    do {
        const WIN32_FIND_DATAW& found = search.found();
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
            continue;
        }
        bool lossless = true;
        std::string spelled = narrow(found.cFileName, lossless);
        // A name that does not survive the conversion is left out, since the altered spelling
        // would not open the file. Hidden files are listed.
        if (lossless) {
            names.push_back(std::move(spelled));
        }
    } while (search.next());
    // next() returns false both at the end and on a failure; only the error code tells them apart.
    // On a failure the partial list is dropped, so a caller does not take it for the whole folder.
    if (search.error() != ERROR_NO_MORE_FILES) {
        names.clear();
        return Status::failure(describe("Could not read the folder", path, search.error()));
    }
    return {};
}

bool WindowsFileSystem::isDirectory(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    // Links and junctions to folders count as well, unlike in ensureFolder, because their own
    // entry has the directory bit. A missing path gives false.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Hidden and system folders (the recycle bin, System Volume Information) are left out, as the
// Explorer leaves them out. A name the code page cannot spell is given by its short name.
Status WindowsFileSystem::listFolders(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    Search search(wide(join(path, "*")));
    if (!search.started()) {
        if (search.error() == ERROR_FILE_NOT_FOUND) {
            return {}; // an empty drive
        }
        return Status::failure(describe("Could not read the folder", path, search.error()));
    }
    do {
        const WIN32_FIND_DATAW& found = search.found();
        const DWORD attributes = found.dwFileAttributes;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
            continue;
        }
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        bool lossless = true;
        std::string spelled = narrow(name, lossless);
        // The alternate name is empty when the volume keeps no short name for this folder.
        // lossless then stays false and the folder is left out below.
        if (!lossless && found.cAlternateFileName[0] != L'\0') {
            spelled = narrow(found.cAlternateFileName, lossless);
        }
        if (lossless) {
            names.push_back(std::move(spelled));
        }
    } while (search.next());
    if (search.error() != ERROR_NO_MORE_FILES) {
        names.clear();
        return Status::failure(describe("Could not read the folder", path, search.error()));
    }
    return {};
}

std::vector<std::string> WindowsFileSystem::drives() {
    std::vector<std::string> roots;
    const DWORD size = ::GetLogicalDriveStringsW(0, nullptr);
    if (size == 0) {
        return roots;
    }
    std::wstring buffer(size, L'\0');
    const DWORD length = ::GetLogicalDriveStringsW(size, buffer.data());
    // As with the working directory, success returns the length without the last null, which is
    // less than size; a larger value means the list grew between the two calls.
    if (length == 0 || length >= size) {
        return roots;
    }
    // "C:\", "D:\", ... each ended by a null character.
    std::size_t start = 0;
    // With drives C and D the length is 8: the first pass takes positions 0 to 2 and goes on at 4,
    // the second takes 4 to 6 and goes on at 8, where the loop ends.
    while (start < length) {
        const std::size_t end = buffer.find(L'\0', start);
        if (end == std::wstring::npos || end == start) {
            break;
        }
        roots.push_back(narrow(buffer.substr(start, end - start)));
        start = end + 1;
    }
    return roots;
}

} // namespace

// The class is local to this source file, so this function is how the rest of the program obtains
// it, seen only as a FileSystem. The caller owns the object.
std::unique_ptr<FileSystem> makeNativeFileSystem() {
    return std::make_unique<WindowsFileSystem>();
}

} // namespace wrenfold

#endif
