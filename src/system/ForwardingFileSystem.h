/*
 * Passes file operations through to a second file system, held by reference, and gives back its
 * results as they are. Control goes one way: once a call has been handed on, whatever the other
 * object calls inside itself does not come back through a wrapper's overrides. A wrapper that
 * changes one operation must therefore override each related entry point too. The non-virtual
 * helpers of the base class, join and readFileStart, are not forwarded but run on the wrapper, so
 * readFileStart goes through a wrapper's own openForReading.
 */
#pragma once

#include "system/FileSystem.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wrenfold {

// A file system that hands every call to another one: a wrapper overrides only the calls it
// changes (refuses, fails on request, watches) and passes the rest on unchanged.
class ForwardingFileSystem : public FileSystem {
public:
    explicit ForwardingFileSystem(FileSystem& next) : next_(next) {}

    std::string workingDirectory() const override { return next_.workingDirectory(); }
    char separator() const override { return next_.separator(); }
    bool probeReadable(const std::string& path) override { return next_.probeReadable(path); }
    Status readFile(const std::string& path, std::string& bytes) override {
        return next_.readFile(path, bytes);
    }
    // Forwarded although the base class has a body for it: that default would read the file whole
    // through readFile, and the piecewise reader of next_ would be lost.
    std::unique_ptr<FileReader> openForReading(const std::string& path, Status& status) override {
        return next_.openForReading(path, status);
    }
    Status writeFileDurably(const std::string& path, std::string_view bytes) override {
        return next_.writeFileDurably(path, bytes);
    }
    Status replaceFileAtomically(const std::string& path, std::string_view bytes) override {
        return next_.replaceFileAtomically(path, bytes);
    }
    // Goes straight to the same call of next_, not through this object's replaceFileAtomically. A
    // wrapper that overrides only replaceFileAtomically does not see these replacements. The base
    // default would run ready before the sibling is written, losing the overlap next_ may offer.
    Status replaceFileAtomicallyAfter(const std::string& path, std::string_view bytes,
                                      const std::function<Status()>& ready) override {
        return next_.replaceFileAtomicallyAfter(path, bytes, ready);
    }
    std::vector<std::string> straySiblingsOf(const std::string& path) override {
        return next_.straySiblingsOf(path);
    }
    std::size_t siblingNameLength(std::size_t nameLength) const override {
        return next_.siblingNameLength(nameLength);
    }
    std::size_t nameLimit(const std::string& folder) override { return next_.nameLimit(folder); }
    Status checkIsFile(const std::string& path) override { return next_.checkIsFile(path); }
    // The base default follows links; without this override a link to a file would pass even where
    // next_ refuses it.
    Status checkNameIsFile(const std::string& path) override { return next_.checkNameIsFile(path); }
    // Keeps the guarantee of next_ that a name taken in the meantime is not replaced, which the
    // base default cannot give.
    Status createFileDurably(const std::string& path, std::string_view bytes) override {
        return next_.createFileDurably(path, bytes);
    }
    Status copyFile(const std::string& source, const std::string& destination) override {
        return next_.copyFile(source, destination);
    }
    Status removeFile(const std::string& path) override { return next_.removeFile(path); }
    Status setHidden(const std::string& path, bool hidden) override {
        return next_.setHidden(path, hidden);
    }
    bool nameExists(const std::string& path, bool includeHidden) override {
        return next_.nameExists(path, includeHidden);
    }
    FileIdentity identify(const std::string& path) override { return next_.identify(path); }
    std::unique_ptr<FileLock> tryLock(const std::string& path, Status& status,
                                      bool& heldElsewhere) override {
        return next_.tryLock(path, status, heldElsewhere);
    }
    Status linkFile(const std::string& existing, const std::string& newPath) override {
        return next_.linkFile(existing, newPath);
    }
    Status ensureFolder(const std::string& path, bool privateToUser) override {
        return next_.ensureFolder(path, privateToUser);
    }
    Status listFiles(const std::string& path, std::vector<std::string>& names) override {
        return next_.listFiles(path, names);
    }
    bool isDirectory(const std::string& path) override { return next_.isDirectory(path); }
    Status listFolders(const std::string& path, std::vector<std::string>& names) override {
        return next_.listFolders(path, names);
    }
    std::vector<std::string> drives() override { return next_.drives(); }

private:
    // Not owned: the wrapped file system must outlive this object.
    FileSystem& next_;
};

} // namespace wrenfold
