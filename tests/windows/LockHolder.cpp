// Another process for the lock tests: takes the lock of the file named by its first argument,
// writes "held" to its standard output, and lets the lock go when its standard input ends (or
// after ten seconds, so that it never outlives a test that lost it).
#include "system/FileSystem.h"

#include <cstdio>
#include <memory>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lock_holder FILE\n");
        return 2;
    }
    const std::unique_ptr<wrenfold::FileSystem> files = wrenfold::makeNativeFileSystem();
    wrenfold::Status status;
    bool held = false;
    const std::unique_ptr<wrenfold::FileLock> lock = files->tryLock(argv[1], status, held);
    if (!lock) {
        std::fprintf(stderr, "%s\n", status.message().c_str());
        return 1;
    }
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    // Waits for the end of standard input, at most ten seconds.
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    const ULONGLONG deadline = ::GetTickCount64() + 10000;
    while (::GetTickCount64() < deadline) {
        DWORD available = 0;
        if (::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) == FALSE) {
            break;
        }
        ::Sleep(10);
    }
    return 0;
}
