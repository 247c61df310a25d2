#pragma once

#include "system/PosixFileSystem.h"

#include <memory>

namespace wrenfold::test {

// The machine's file system behind a wrapper: every operation goes to the real one, and a test
// overrides the few it makes fail or watches.
class ForwardingFileSystem : public FileSystem {
public:
    explicit ForwardingFileSystem(PosixCalls calls = PosixCalls::system())
        : real_(std::make_unique<PosixFileSystem>(calls)) {}

    std::string workingDirectory() const override { return real_->workingDirectory(); }
    char separator() const override { return real_->separator(); }
    bool probeReadable(const std::string& path) override { return real_->probeReadable(path); }
    Status readFile(const std::string& path, std::string& bytes) override {
        return real_->readFile(path, bytes);
    }
    Status writeFileDurably(const std::string& path, std::string_view bytes) override {
        return real_->writeFileDurably(path, bytes);
    }
    Status replaceFileAtomically(const std::string& path, std::string_view bytes) override {
        return real_->replaceFileAtomically(path, bytes);
    }
    Status replaceFileAtomicallyAfter(const std::string& path, std::string_view bytes,
                                      const std::function<Status()>& ready) override {
        return real_->replaceFileAtomicallyAfter(path, bytes, ready);
    }
    std::vector<std::string> straySiblingsOf(const std::string& path) override {
        return real_->straySiblingsOf(path);
    }
    std::size_t siblingNameLength(std::size_t nameLength) const override {
        return real_->siblingNameLength(nameLength);
    }
    std::size_t nameLimit(const std::string& folder) override { return real_->nameLimit(folder); }
    Status checkIsFile(const std::string& path) override { return real_->checkIsFile(path); }
    Status checkNameIsFile(const std::string& path) override {
        return real_->checkNameIsFile(path);
    }
    Status createFileDurably(const std::string& path, std::string_view bytes) override {
        return real_->createFileDurably(path, bytes);
    }
    Status copyFile(const std::string& source, const std::string& destination) override {
        return real_->copyFile(source, destination);
    }
    Status removeFile(const std::string& path) override { return real_->removeFile(path); }
    Status setHidden(const std::string& path, bool hidden) override {
        return real_->setHidden(path, hidden);
    }
    bool nameExists(const std::string& path, bool includeHidden) override {
        return real_->nameExists(path, includeHidden);
    }
    FileIdentity identify(const std::string& path) override { return real_->identify(path); }
    std::unique_ptr<FileLock> tryLock(const std::string& path, Status& status,
                                      bool& heldElsewhere) override {
        return real_->tryLock(path, status, heldElsewhere);
    }
    Status linkFile(const std::string& existing, const std::string& newPath) override {
        return real_->linkFile(existing, newPath);
    }
    Status ensureFolder(const std::string& path, bool privateToUser) override {
        return real_->ensureFolder(path, privateToUser);
    }
    Status listFiles(const std::string& path, std::vector<std::string>& names) override {
        return real_->listFiles(path, names);
    }
    bool isDirectory(const std::string& path) override { return real_->isDirectory(path); }
    Status listFolders(const std::string& path, std::vector<std::string>& names) override {
        return real_->listFolders(path, names);
    }
    std::vector<std::string> drives() override { return real_->drives(); }

protected:
    std::unique_ptr<PosixFileSystem> real_;
};

} // namespace wrenfold::test
