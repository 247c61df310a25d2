/*
 * Keeps one file system, clock and storage host for the whole process and hands them out together
 * with the program's state, so a clock must be installed before clock() or storage() is called,
 * while the host starts out as the silent one.
 */
#include "app/Program.h"

#include "storage/AppState.h"
#include "lifecycle/system/Clock.h"
#include "lifecycle/system/FileSystem.h"
#include "storage/SilentStorageHost.h"

#include <stdexcept>

namespace wrenfold {

namespace {

struct Services {
    std::unique_ptr<FileSystem> files = makeNativeFileSystem();
    std::unique_ptr<Clock> clock;
    SilentStorageHost silent;
    StorageHost* host = &silent;
};

Services& services() {
    static Services s;
    return s;
}

} // namespace

FileSystem& fileSystem() {
    return *services().files;
}

Clock& clock() {
    if (!services().clock) {
        throw std::logic_error("no clock installed");
    }
    return *services().clock;
}

void installClock(std::unique_ptr<Clock> c) {
    services().clock = std::move(c);
}

void installStorageHost(StorageHost* host) {
    // The host is not owned, so it must outlive its use here; null puts the silent host back.
    services().host = host != nullptr ? host : &services().silent;
}

StorageContext& storage() {
    // The context refers to the services, so it is made anew when one of them has changed.
    static std::unique_ptr<StorageContext> context;
    Services& s = services();
    if (!context || &context->host != s.host || &context->clock != &clock()) {
        context = std::make_unique<StorageContext>(
            StorageContext{appState(), fileSystem(), clock(), *s.host});
    }
    return *context;
}

} // namespace wrenfold
