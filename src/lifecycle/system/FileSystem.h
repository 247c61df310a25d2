#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wrenfold {

// The outcome of a file operation: ok, or a message that says what failed, fit to show a user.
class Status {
public:
    Status() = default;
    static Status failure(std::string message) { return Status(std::move(message)); }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& message() const { return message_; }

private:
    explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}
    bool failed_ = false;
    std::string message_;
};

// Reads lines from text held in memory. A line ends at CR, CR LF or a lone LF; the line
// break is not part of the line.
class LineReader {
public:
    explicit LineReader(std::string_view bytes)
        : bytes_(bytes), cr_(find('\r', 0)), lf_(find('\n', 0)) {}

    bool atEnd() const { return pos_ >= bytes_.size(); }
    // Gives the next line; false at the end of the text (line is then emptied).
    bool readLine(std::string& line);
    // Same, without copying; the view lives as long as the text.
    bool readLine(std::string_view& line);
    std::size_t position() const { return pos_; }
    std::size_t size() const { return bytes_.size(); }

private:
    // The position of the next c at or after start, or the size of the text.
    std::size_t find(char c, std::size_t start) const;

    std::string_view bytes_;
    std::size_t pos_ = 0;
    // The next CR and the next LF at or after pos_ (the size of the text when there is none):
    // two memchr scans run far faster than one scan for either character.
    std::size_t cr_;
    std::size_t lf_;
};

// What tells one version of a file from another: a save that finds the diary file's identity
// changed since it last loaded or wrote it knows that something else wrote it.
struct FileIdentity {
    bool exists = false;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t fileId = 0; // inode on POSIX, file index on Windows

    bool operator==(const FileIdentity&) const = default;
};

// An exclusive lock, held until the object is destroyed.
class FileLock {
public:
    virtual ~FileLock() = default;
};

// Files and folders as the program's storage uses them. Paths are full paths with the
// native separator.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The process's current folder; ends in a separator only at a root.
    virtual std::string workingDirectory() const = 0;
    virtual char separator() const = 0;
    // dir, a separator unless dir already ends in one, then name.
    std::string join(std::string_view dir, std::string_view name) const;

    // True when the file can be opened for reading and holds at least one character.
    virtual bool probeReadable(const std::string& path) = 0;
    // The whole content of a file.
    virtual Status readFile(const std::string& path, std::string& bytes) = 0;

    // Writes the file in place (created or emptied), all of it, and flushes it to the disk;
    // holds an exclusive lock on the file while it writes, waiting for another writer first.
    // The file is private to the user.
    virtual Status writeFileDurably(const std::string& path, std::string_view bytes) = 0;
    // Replaces the file with these bytes atomically: a sibling is written and flushed, renamed
    // over the file, and the folder is flushed. Any failure leaves the file as it was.
    virtual Status replaceFileAtomically(const std::string& path, std::string_view bytes) = 0;
    // The same, with ready run after the sibling is flushed and before the rename: a failure
    // it gives stops the replacement (the sibling is removed) and is given back. What ready
    // waits for can thus be written at the same time as the sibling. This default runs ready
    // first and then replaces the file.
    virtual Status replaceFileAtomicallyAfter(const std::string& path, std::string_view bytes,
                                              const std::function<Status()>& ready) {
        if (Status status = ready(); !status) {
            return status;
        }
        return replaceFileAtomically(path, bytes);
    }
    // The sibling replaceFileAtomically writes for path; a crash may leave it behind.
    virtual std::string siblingFor(const std::string& path) const = 0;

    // Copies source onto destination (atomically replacing an existing one, hidden or not).
    virtual Status copyFile(const std::string& source, const std::string& destination) = 0;
    virtual Status removeFile(const std::string& path) = 0;
    // Hidden or normal. POSIX has no hidden attribute: there, hiding a file makes it private
    // to the user (mode 0600) instead, and making it normal leaves it as it is.
    virtual Status setHidden(const std::string& path, bool hidden) = 0;
    // Whether a file of that name exists; with includeHidden false, hidden files are not seen.
    virtual bool nameExists(const std::string& path, bool includeHidden) = 0;
    virtual FileIdentity identify(const std::string& path) = 0;

    // Takes an exclusive lock tied to path (a lock file of that name, private to the user),
    // without waiting; nullptr with a message when another process holds it.
    virtual std::unique_ptr<FileLock> tryLock(const std::string& path, Status& status) = 0;

    // Folders, for picking the folder of an earlier installation.
    virtual bool isDirectory(const std::string& path) = 0;
    virtual Status listFolders(const std::string& path, std::vector<std::string>& names) = 0;
    // The roots to choose from ("/" on POSIX; "C:\" and the rest on Windows).
    virtual std::vector<std::string> drives() = 0;
};

// The file system of this machine.
std::unique_ptr<FileSystem> makeNativeFileSystem();

} // namespace wrenfold
