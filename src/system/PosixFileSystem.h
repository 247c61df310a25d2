/*
 * Declares the FileSystem implementation for platforms other than Windows, where the guard below
 * leaves nothing to compile. Each object carries its own table of function pointers for the
 * writing calls, filled from the real system unless the constructor is given another. The private
 * helpers turn a save into a write to a new sibling, then a rename.
 */
#pragma once

#ifndef _WIN32

#include "system/FileSystem.h"

#include <sys/types.h>

namespace wrenfold {

// The system calls through which PosixFileSystem writes. Tests replace them to make each
// write, flush and rename fail in turn, or to model what a power cut would keep.
struct PosixCalls {
    // POSIX open is variadic, so its address does not fit this type: an entry needs a function of
    // exactly three parameters.
    int (*open)(const char* path, int flags, mode_t mode);
    // May take fewer bytes than asked, so one successful call does not prove the whole buffer was
    // written.
    ssize_t (*write)(int fd, const void* buffer, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    // Replaces an existing target in one step, but only within one file system, hence a sibling in
    // the target's own folder.
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);

    // The pointers have no defaults; start from this table and swap single entries, so that none
    // is left unset.
    static PosixCalls system();
};

class PosixFileSystem final : public FileSystem {
public:
    // The table is copied, so changing the caller's afterwards has no effect here.
    explicit PosixFileSystem(PosixCalls calls = PosixCalls::system()) : calls_(calls) {}

    std::string workingDirectory() const override;
    char separator() const override { return '/'; }
    bool probeReadable(const std::string& path) override;
    Status readFile(const std::string& path, std::string& bytes) override;
    std::unique_ptr<FileReader> openForReading(const std::string& path, Status& status) override;
    Status writeFileDurably(const std::string& path, std::string_view bytes) override;
    Status replaceFileAtomically(const std::string& path, std::string_view bytes) override;
    Status replaceFileAtomicallyAfter(const std::string& path, std::string_view bytes,
                                      const std::function<Status()>& ready) override;
    std::vector<std::string> straySiblingsOf(const std::string& path) override;
    std::size_t siblingNameLength(std::size_t nameLength) const override;
    // Takes the folder because the longest name allowed can differ between mounted file systems.
    std::size_t nameLimit(const std::string& folder) override;
    Status checkIsFile(const std::string& path) override;
    // WindowsFileSystem is instantiated without overriding this or createFileDurably, so the base
    // class must keep a body for both.
    Status checkNameIsFile(const std::string& path) override;
    Status createFileDurably(const std::string& path, std::string_view bytes) override;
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
    Status writeAll(int fd, std::string_view bytes, const std::string& path);
    // Writes a new sibling beside target and renames it over target, or, with newName, gives
    // it target's name only where nothing stands at that name.
    Status replaceName(const std::string& target, std::string_view bytes,
                       const std::function<Status()>& ready, bool newName = false);
    PosixCalls calls_;
};

} // namespace wrenfold

#endif
