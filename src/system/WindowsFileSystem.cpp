// The file system of Windows. Paths are 8-bit text in the ANSI code page, the code page of the
// program's text (with a UTF-8 manifest that code page is UTF-8); every call goes through the
// wide-character API, so the hidden attribute, sharing and locks are the system's own.
#ifdef _WIN32

#include "system/FileSystem.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>

namespace wrenfold {

namespace {

// A virus scanner or the search indexer may hold a file for a moment after it was written.
constexpr int ReplaceAttempts = 50;
constexpr auto ReplaceRetry = std::chrono::milliseconds(20);
// Attributes SetFileAttributesW takes.
constexpr DWORD SettableAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                                     FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_TEMPORARY;
// Windows' file times count 100 ns from 1601; this is 1970 in that count.
constexpr std::int64_t UnixEpochTicks = 116444736000000000LL;

std::wstring wide(const std::string& text) {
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
    const bool utf8 = ::GetACP() == CP_UTF8;
    // UTF-8 takes no default character; it fails only on a lone surrogate.
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : 0;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int length = ::WideCharToMultiByte(CP_ACP, flags, text.data(), size, nullptr, 0, nullptr,
                                             usedDefaultOut);
    if (length <= 0) {
        lossless = false;
        return {};
    }
    std::string result(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, flags, text.data(), size, result.data(), length, nullptr,
                          usedDefaultOut);
    lossless = usedDefault == FALSE;
    return result;
}

std::string narrow(const std::wstring& text) {
    bool lossless = true;
    return narrow(text, lossless);
}

std::string systemMessage(DWORD error) {
    wchar_t* buffer = nullptr;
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
    const bool root = slash == 0 || (slash == 2 && path[1] == ':');
    return path.substr(0, root ? slash + 1 : slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    if (slash == std::string::npos) {
        return path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
    }
    return path.substr(slash + 1);
}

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

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    // Closes now and reports the result; the destructor then does nothing.
    bool close() {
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
    WIN32_FIND_DATAW found_{};
    HANDLE handle_;
    DWORD error_;
};

// What stands at a path when it is no file, in words; nullptr for a file or nothing at all.
// Looked at before anything is opened, so that no device is ever read or written: Windows
// opens the console for CON, the null device for NUL and the like, in any folder. A link is
// followed unless noFollow.
const char* oddKindOf(const std::wstring& name, bool noFollow) {
    const DWORD size = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size > 0) {
        std::wstring full(size, L'\0');
        const DWORD length = ::GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
        full.resize(length < size ? length : 0);
        // A device's full name is in the device space, "\\.\CON".
        if (full.rfind(L"\\\\.\\", 0) == 0 && name.rfind(L"\\\\.\\", 0) != 0) {
            return "a device";
        }
    }
    if (name.rfind(L"\\\\.\\pipe\\", 0) == 0) {
        return "a named pipe";
    }
    if (name.rfind(L"\\\\.\\", 0) == 0) {
        return "a device";
    }
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return nullptr;
    }
    if (noFollow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return "a link";
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return "a folder";
    }
    return nullptr;
}

Status notAFile(const std::string& path, const char* kind) {
    return Status::failure("\"" + path + "\" is " + kind + ", not a file.");
}

Status refuseOddEntry(const std::string& path, bool noFollow) {
    if (const char* kind = oddKindOf(wide(path), noFollow)) {
        return notAFile(path, kind);
    }
    return {};
}

// Opens what is looked at first and must then be a file on a disk; an invalid handle with a
// message otherwise.
Handle openFile(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                const char* what, bool noFollow, Status& status) {
    status = refuseOddEntry(path, noFollow);
    if (!status) {
        return {};
    }
    const std::wstring name = wide(path);
    Handle file(::CreateFileW(name.c_str(), access, share, nullptr, disposition,
                              flags | (noFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr));
    if (!file.valid()) {
        const DWORD error = ::GetLastError();
        // Put there since it was looked at.
        status = refuseOddEntry(path, noFollow);
        if (status) {
            status = Status::failure(describe(what, path, error));
        }
        return {};
    }
    const DWORD type = ::GetFileType(file.get());
    if (type != FILE_TYPE_DISK) {
        status = notAFile(path, type == FILE_TYPE_PIPE ? "a named pipe" : "a device");
        return {};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(file.get(), &info) != FALSE &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        status = notAFile(path, "a folder");
        return {};
    }
    status = {};
    return file;
}

// Files are read sharing everything: a reader never stops a save, nor another reader.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Handle openToRead(const std::string& path, Status& status) {
    return openFile(path, GENERIC_READ, ShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                    "Could not open", false, status);
}

Status writeAll(HANDLE file, std::string_view bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD wrote = 0;
        if (::WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) == FALSE) {
            return Status::failure(describe("Could not write", path, ::GetLastError()));
        }
        if (wrote == 0) {
            return Status::failure(describe("Could not write", path, ERROR_DISK_FULL));
        }
        done += wrote;
    }
    return {};
}

class WindowsFileReader final : public FileReader {
public:
    WindowsFileReader(Handle file, std::string path)
        : file_(std::move(file)), path_(std::move(path)) {}
    Status read(char* buffer, std::size_t size, std::size_t& got) override {
        got = 0;
        DWORD read = 0;
        const auto most = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        if (::ReadFile(file_.get(), buffer, most, &read, nullptr) == FALSE) {
            return Status::failure(describe("Could not read", path_, ::GetLastError()));
        }
        got = read;
        return {};
    }

private:
    Handle file_;
    std::string path_;
};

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
                                        (std::uint64_t{::GetCurrentProcessId()} << 32) ^
                                        ::GetTickCount64());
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

// A replacement holds its sibling open until it is renamed, letting others only rename or
// delete it: a sibling that cannot be opened for reading is still being written.
bool isStray(const std::string& path) {
    const std::wstring name = wide(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return true; // a link, whatever it leads to
    }
    const Handle file(::CreateFileW(name.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return file.valid();
}

// The lock of the lock file's first byte (also where the file is empty): LockFileEx refuses
// it to every other handle, of this process or another, until it is let go.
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

class WindowsFileSystem final : public FileSystem {
public:
    std::string workingDirectory() const override;
    char separator() const override { return '\\'; }
    bool probeReadable(const std::string& path) override;
    Status readFile(const std::string& path, std::string& bytes) override;
    std::unique_ptr<FileReader> openForReading(const std::string& path, Status& status) override;
    Status writeFileDurably(const std::string& path, std::string_view bytes) override;
    Status replaceFileAtomically(const std::string& path, std::string_view bytes) override;
    Status replaceFileAtomicallyAfter(const std::string& path, std::string_view bytes,
                                      const std::function<Status()>& ready) override;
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

private:
    // Writes a new sibling beside target and renames it over target.
    Status replaceName(const std::string& target, std::string_view bytes,
                       const std::function<Status()>& ready);
};

std::string WindowsFileSystem::workingDirectory() const {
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
                if (shortLossless) {
                    result = std::move(spelled);
                }
            }
        }
    }
    return result;
}

bool WindowsFileSystem::probeReadable(const std::string& path) {
    Status status;
    const Handle file = openToRead(path, status);
    if (!file.valid()) {
        return false;
    }
    char c = 0;
    DWORD got = 0;
    return ::ReadFile(file.get(), &c, 1, &got, nullptr) != FALSE && got == 1;
}

Status WindowsFileSystem::readFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    Status status;
    const Handle file = openToRead(path, status);
    if (!file.valid()) {
        return status;
    }
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file.get(), &size) != FALSE && size.QuadPart > 0) {
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    std::string buffer(1 << 16, '\0');
    for (;;) {
        DWORD got = 0;
        if (::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got,
                       nullptr) == FALSE) {
            const DWORD error = ::GetLastError();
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

std::unique_ptr<FileReader> WindowsFileSystem::openForReading(const std::string& path,
                                                              Status& status) {
    Handle file = openToRead(path, status);
    if (!file.valid()) {
        return nullptr;
    }
    return std::make_unique<WindowsFileReader>(std::move(file), path);
}

Status WindowsFileSystem::writeFileDurably(const std::string& path, std::string_view bytes) {
    // The name is replaced, never followed: the file is shared by every user of the folder.
    if (Status status = refuseOddEntry(path, true); !status) {
        return status;
    }
    return replaceName(path, bytes, [] { return Status(); });
}

std::vector<std::string> WindowsFileSystem::straySiblingsOf(const std::string& path) {
    const std::string folder = folderOf(path);
    const std::string prefix = siblingPrefix(nameOf(path));
    std::vector<std::string> stray;
    Search search(wide(join(folder, prefix + "*")));
    if (!search.started()) {
        return stray;
    }
    do {
        const WIN32_FIND_DATAW& found = search.found();
        bool lossless = true;
        const std::string name = narrow(found.cFileName, lossless);
        if (lossless && isSiblingName(name, prefix) && isStray(join(folder, name))) {
            stray.push_back(join(folder, name));
        }
    } while (search.next());
    return stray;
}

std::size_t WindowsFileSystem::siblingNameLength(std::size_t nameLength) const {
    return siblingPrefix(std::string(nameLength, 'x')).size() + 1 + SiblingTagLength;
}

std::size_t WindowsFileSystem::nameLimit(const std::string& /*folder*/) {
    return 255; // as NTFS and FAT long names allow
}

Status WindowsFileSystem::checkIsFile(const std::string& path) {
    return refuseOddEntry(path, false);
}

Status WindowsFileSystem::replaceFileAtomically(const std::string& path, std::string_view bytes) {
    return replaceFileAtomicallyAfter(path, bytes, [] { return Status(); });
}

Status WindowsFileSystem::replaceFileAtomicallyAfter(const std::string& path,
                                                     std::string_view bytes,
                                                     const std::function<Status()>& ready) {
    if (Status status = refuseOddEntry(path, false); !status) {
        return status;
    }
    return replaceName(path, bytes, ready);
}

Status WindowsFileSystem::replaceName(const std::string& target, std::string_view bytes,
                                      const std::function<Status()>& ready) {
    const std::wstring targetName = wide(target);
    // The new file looks like the old one: hidden when that one was.
    const DWORD oldAttributes = ::GetFileAttributesW(targetName.c_str());
    const bool hadOld = oldAttributes != INVALID_FILE_ATTRIBUTES;
    // A read-only file is refused, as its user meant it to be (not every version of
    // MoveFileExW refuses it by itself).
    if (hadOld && (oldAttributes & FILE_ATTRIBUTE_READONLY)) {
        return Status::failure(describe("Could not replace", target, ERROR_ACCESS_DENIED));
    }
    const DWORD attributes = hadOld && (oldAttributes & FILE_ATTRIBUTE_HIDDEN)
                                 ? FILE_ATTRIBUTE_HIDDEN
                                 : FILE_ATTRIBUTE_NORMAL;
    // A name of its own, made with CREATE_NEW: nothing that stands beside the file (a planted
    // folder, another run's sibling) is ever opened or written.
    const std::string prefix = join(folderOf(target), siblingPrefix(nameOf(target))) + "-";
    std::string sibling;
    std::wstring siblingName;
    Handle file;
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        sibling = prefix + randomTag();
        siblingName = wide(sibling);
        // Held open, letting others only rename or delete it, until it is renamed: the
        // clean-up at start-up leaves it alone while it is written.
        file = Handle(::CreateFileW(siblingName.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, attributes, nullptr));
        if (!file.valid()) {
            const DWORD error = ::GetLastError();
            const bool taken =
                error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                (error == ERROR_ACCESS_DENIED &&
                 ::GetFileAttributesW(siblingName.c_str()) != INVALID_FILE_ATTRIBUTES);
            if (!taken) {
                return Status::failure(describe("Could not create", sibling, error));
            }
        }
    }
    if (!file.valid()) {
        return Status::failure(describe("Could not create", sibling, ERROR_FILE_EXISTS));
    }
    auto fail = [&](Status status) {
        file.reset();
        ::DeleteFileW(siblingName.c_str());
        return status;
    };
    if (Status status = writeAll(file.get(), bytes, sibling); !status) {
        return fail(status);
    }
    if (::FlushFileBuffers(file.get()) == FALSE) {
        return fail(Status::failure(describe("Could not flush", sibling, ::GetLastError())));
    }
    if (Status status = ready(); !status) {
        return fail(status);
    }
    // MoveFileExW replaces the old file in one step or not at all; with write-through it
    // returns only once the rename is on the disk.
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(siblingName.c_str(), targetName.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE) {
            break;
        }
        const DWORD error = ::GetLastError();
        const bool maybeBusy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        if (maybeBusy && attempt < ReplaceAttempts) {
            std::this_thread::sleep_for(ReplaceRetry);
            continue;
        }
        return fail(Status::failure(describe("Could not replace", target, error)));
    }
    // The new file is in place and on the disk; its handle is let go.
    file.reset();
    return {};
}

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
    const Handle file(::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr,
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
    id.fileId = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    const std::uint64_t ticks = (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime;
    id.modifiedNs = (static_cast<std::int64_t>(ticks) - UnixEpochTicks) * 100;
    return id;
}

std::unique_ptr<FileLock> WindowsFileSystem::tryLock(const std::string& path, Status& status,
                                                     bool& heldElsewhere) {
    heldElsewhere = false;
    const std::string held = "\"" + path + "\" is held by another run.";
    // Never through a link: a lock that follows one creates a file wherever it leads.
    Handle file = openFile(path, GENERIC_READ | GENERIC_WRITE, ShareAll, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, "Could not open the lock file", true, status);
    if (!file.valid()) {
        return nullptr;
    }
    OVERLAPPED at{};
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
    if (Status status = refuseOddEntry(existing, true); !status) {
        return status;
    }
    if (::CreateHardLinkW(wide(newPath).c_str(), wide(existing).c_str(), nullptr) == FALSE) {
        return Status::failure(describe("Could not link", newPath, ::GetLastError()));
    }
    return {};
}

// A folder in the user's own profile is private by its inherited access list; privateToUser
// asks nothing more of Windows.
Status WindowsFileSystem::ensureFolder(const std::string& path, bool /*privateToUser*/) {
    const std::wstring name = wide(path);
    if (::CreateDirectoryW(name.c_str(), nullptr) == FALSE) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_ALREADY_EXISTS) {
            return Status::failure(describe("Could not create the folder", path, error));
        }
    }
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Status::failure(describe("Could not find", path, ::GetLastError()));
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return Status::failure("\"" + path + "\" is a link, not a folder.");
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return Status::failure("\"" + path + "\" is a file, not a folder.");
    }
    return {};
}

Status WindowsFileSystem::listFiles(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    // A link in the folder's place is not followed.
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return Status::failure("\"" + path + "\" is a link, not a folder.");
    }
    Search search(wide(join(path, "*")));
    if (!search.started()) {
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

bool WindowsFileSystem::isDirectory(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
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
    if (length == 0 || length >= size) {
        return roots;
    }
    // "C:\", "D:\", ... each ended by a null character.
    std::size_t start = 0;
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

std::unique_ptr<FileSystem> makeNativeFileSystem() {
    return std::make_unique<WindowsFileSystem>();
}

} // namespace wrenfold

#endif
