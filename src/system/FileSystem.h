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
    // True when the lines read so far did not all end alike (CR LF, a lone CR, a lone LF).
    bool mixedLineEnds() const { return (endsSeen_ & (endsSeen_ - 1)) != 0; }
    std::size_t size() const { return bytes_.size(); }
    // Goes on reading from pos in other bytes: the same text moved, or grown at its end, as a
    // file read piece by piece is. The line ends seen so far are kept.
    void rebase(std::string_view bytes, std::size_t pos);

private:
    // The position of the next c at or after start, or the size of the text.
    std::size_t find(char c, std::size_t start) const;

    std::string_view bytes_;
    std::size_t pos_ = 0;
    // The next CR and the next LF at or after pos_ (the size of the text when there is none):
    // two memchr scans run far faster than one scan for either character.
    std::size_t cr_;
    std::size_t lf_;
    unsigned endsSeen_ = 0; // one bit for each kind of line end read: CR LF, CR, LF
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

// A file open for reading, read from its start piece by piece.
class FileReader {
public:
    virtual ~FileReader() = default;
    // Reads up to size bytes into buffer; got is 0 at the end of the file.
    virtual Status read(char* buffer, std::size_t size, std::size_t& got) = 0;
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
    // Opens a file to read it piece by piece, so that a big file need not be held whole;
    // nullptr, with status saying why, when it cannot be opened. This default reads the file
    // whole (readFile) and hands it out in pieces.
    virtual std::unique_ptr<FileReader> openForReading(const std::string& path, Status& status);
    // The first bytes of a file, at most most of them (fewer only when the file is shorter),
    // read through openForReading: for a look at what a file is without reading it whole.
    Status readFileStart(const std::string& path, std::size_t most, std::string& bytes);

    // Writes the file whole and flushes it to the disk without ever writing through what
    // stands at path: a flushed sibling is renamed over the name, so a link there, or a file
    // that is also linked from elsewhere, is replaced and never written, and any failure leaves
    // the name as it was. For a copy that every user of the folder shares. Private to the user.
    virtual Status writeFileDurably(const std::string& path, std::string_view bytes) = 0;
    // Replaces the file with these bytes atomically: a sibling is written and flushed, renamed
    // over the file, and the folder is flushed. Any failure leaves the file as it was. A path
    // that is a symbolic link of the user's own is followed: the file it leads to is replaced,
    // in that file's folder, and the link stays. What is not a file (a folder, a named pipe, a
    // device) is refused.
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
    // The siblings that replacements of path cut short by a crash left behind, and that no
    // replacement running now is writing. Each sibling has a name of its own, so nothing
    // planted beside the file can stand in a replacement's way.
    virtual std::vector<std::string> straySiblingsOf(const std::string& path) = 0;
    // How long the name of a sibling is for a file name of nameLength characters.
    virtual std::size_t siblingNameLength(std::size_t nameLength) const = 0;
    // The longest file name the folder can hold.
    virtual std::size_t nameLimit(const std::string& folder) = 0;
    // Ok when path names a file, or nothing at all; otherwise a failure that says what stands
    // there ("... is a named pipe, not a file.").
    virtual Status checkIsFile(const std::string& path) = 0;

    // Ok when what stands at the name itself is a file, or nothing; a symbolic link is refused
    // whatever it leads to, and so is anything else ("... is a symbolic link, not a file.").
    // This default follows links (checkIsFile).
    virtual Status checkNameIsFile(const std::string& path) { return checkIsFile(path); }
    // Writes a new file at path, where nothing stands yet, and flushes it to the disk: written
    // whole beside it before it takes the name, private to the user. Whatever stands at the
    // name (a file, a folder, a symbolic link, even one that leads nowhere) is refused with a
    // message that says what it is, and left as it is: never followed, never written. This
    // default looks at the name first and then replaces it, which is not safe from a link
    // made in between.
    virtual Status createFileDurably(const std::string& path, std::string_view bytes);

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
    // without waiting; nullptr with a message when it cannot be had, with heldElsewhere true
    // when that is because another process holds it. A lock file that is a link, not a file,
    // or another user's is refused.
    virtual std::unique_ptr<FileLock> tryLock(const std::string& path, Status& status,
                                              bool& heldElsewhere) = 0;

    // Gives newPath a second name for the file existing, without copying it (a hard link).
    // Neither name is followed: existing must be a file itself, not a link, and newPath must
    // be free. Fails where the file system has no links or they cannot cross to newPath's
    // folder; the caller then copies.
    virtual Status linkFile(const std::string& existing, const std::string& newPath) = 0;
    // Makes sure path is a real folder, creating it when nothing stands there; a link, a file
    // or anything else standing there is refused. A private folder is the user's alone: it is
    // created private (mode 0700 on POSIX), one of another user is refused, and one that
    // others may enter is made private. A shared one is created with the access of the folder
    // that holds it.
    virtual Status ensureFolder(const std::string& path, bool privateToUser) = 0;
    // The names of the files (not folders, links or anything else) in a folder; a link in the
    // folder's place is refused.
    virtual Status listFiles(const std::string& path, std::vector<std::string>& names) = 0;

    // Folders, for picking the folder of an earlier installation.
    virtual bool isDirectory(const std::string& path) = 0;
    virtual Status listFolders(const std::string& path, std::vector<std::string>& names) = 0;
    // The roots to choose from ("/" on POSIX; "C:\" and the rest on Windows).
    virtual std::vector<std::string> drives() = 0;
};

// The file system of this machine.
std::unique_ptr<FileSystem> makeNativeFileSystem();

} // namespace wrenfold
