#pragma once

#include "system/ForwardingFileSystem.h"
#include "system/PosixFileSystem.h"

#include <memory>

namespace wrenfold::test {

// The machine's file system, made before the wrapper that forwards to it.
struct OwnedPosixFileSystem {
    explicit OwnedPosixFileSystem(PosixCalls calls)
        : real_(std::make_unique<PosixFileSystem>(calls)) {}
    std::unique_ptr<PosixFileSystem> real_;
};

// The machine's file system behind a wrapper: every operation goes to the real one, and a test
// overrides the few it makes fail or watches.
class ForwardingFileSystem : protected OwnedPosixFileSystem, public wrenfold::ForwardingFileSystem {
public:
    explicit ForwardingFileSystem(PosixCalls calls = PosixCalls::system())
        : OwnedPosixFileSystem(calls), wrenfold::ForwardingFileSystem(*real_) {}

    // Reading piece by piece goes through readFile (the default of the interface), so that a
    // test's failing or watched readFile meets every reading of a file.
    std::unique_ptr<FileReader> openForReading(const std::string& path, Status& status) override {
        return FileSystem::openForReading(path, status);
    }
};

} // namespace wrenfold::test
