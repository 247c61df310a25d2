#pragma once

#include "system/FileSystem.h"

#include <string>

namespace wrenfold::tool {

// A file system through which nothing is written: reading goes to the real one, and every
// change (a write, a removal, a mode, a lock file or a folder made) is refused with a
// message and leaves the folder as it was. For the commands that promise to change nothing.
class ReadOnlyFileSystem final : public FileSystem {
public:
    explicit ReadOnlyFileSystem(FileSystem& real) : real_(real) {}

    std::string workingDirectory() const override { return real_.workingDirectory(); }
    char separator() const override { return real_.separator(); }
    bool probeReadable(const std::string& path) override { return real_.probeReadable(path); }
    Status readFile(const std::string& path, std::string& bytes) override {
        return real_.readFile(path, bytes);
    }
    std::unique_ptr<FileReader> openForReading(const std::string& path, Status& status) override {
        return real_.openForReading(path, status);
    }
    Status writeFileDurably(const std::string& path, std::string_view) override {
        return refused(path);
    }
    Status replaceFileAtomically(const std::string& path, std::string_view) override {
        return refused(path);
    }
    Status replaceFileAtomicallyAfter(const std::string& path, std::string_view,
                                      const std::function<Status()>&) override {
        return refused(path);
    }
    std::vector<std::string> straySiblingsOf(const std::string& path) override {
        return real_.straySiblingsOf(path);
    }
    std::size_t siblingNameLength(std::size_t nameLength) const override {
        return real_.siblingNameLength(nameLength);
    }
    std::size_t nameLimit(const std::string& folder) override { return real_.nameLimit(folder); }
    Status checkIsFile(const std::string& path) override { return real_.checkIsFile(path); }
    Status checkNameIsFile(const std::string& path) override { return real_.checkNameIsFile(path); }
    Status createFileDurably(const std::string& path, std::string_view) override {
        return refused(path);
    }
    Status copyFile(const std::string&, const std::string& destination) override {
        return refused(destination);
    }
    Status removeFile(const std::string& path) override { return refused(path); }
    Status setHidden(const std::string& path, bool) override { return refused(path); }
    bool nameExists(const std::string& path, bool includeHidden) override {
        return real_.nameExists(path, includeHidden);
    }
    FileIdentity identify(const std::string& path) override { return real_.identify(path); }
    std::unique_ptr<FileLock> tryLock(const std::string& path, Status& status,
                                      bool& heldElsewhere) override {
        heldElsewhere = false;
        status = refused(path);
        return nullptr;
    }
    Status linkFile(const std::string&, const std::string& newPath) override {
        return refused(newPath);
    }
    Status ensureFolder(const std::string& path, bool) override { return refused(path); }
    Status listFiles(const std::string& path, std::vector<std::string>& names) override {
        return real_.listFiles(path, names);
    }
    bool isDirectory(const std::string& path) override { return real_.isDirectory(path); }
    Status listFolders(const std::string& path, std::vector<std::string>& names) override {
        return real_.listFolders(path, names);
    }
    std::vector<std::string> drives() override { return real_.drives(); }

private:
    static Status refused(const std::string& path) {
        return Status::failure("\"" + path + "\" is left as it is: this command changes nothing.");
    }

    FileSystem& real_;
};

} // namespace wrenfold::tool
