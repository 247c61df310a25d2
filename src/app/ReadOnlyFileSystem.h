#pragma once

#include "system/ForwardingFileSystem.h"

#include <string>

namespace wrenfold::tool {

// A file system through which nothing is written: reading goes to the real one, and every
// change (a write, a removal, a mode, a lock file or a folder made) is refused with a
// message and leaves the folder as it was. For the commands that promise to change nothing.
class ReadOnlyFileSystem final : public ForwardingFileSystem {
public:
    explicit ReadOnlyFileSystem(FileSystem& real) : ForwardingFileSystem(real) {}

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
    Status createFileDurably(const std::string& path, std::string_view) override {
        return refused(path);
    }
    Status copyFile(const std::string&, const std::string& destination) override {
        return refused(destination);
    }
    Status removeFile(const std::string& path) override { return refused(path); }
    Status setHidden(const std::string& path, bool) override { return refused(path); }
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

private:
    static Status refused(const std::string& path) {
        return Status::failure("\"" + path + "\" is left as it is: this command changes nothing.");
    }
};

} // namespace wrenfold::tool
