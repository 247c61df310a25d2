/*
 * Holds the program's single Run and hands out its services by reference. A clock must be
 * installed before clock() or storage() is called. The context is built on first use and again
 * after a service has been replaced.
 */
#include "storage/Run.h"

#include <stdexcept>

namespace wrenfold {

Run& run() {
    static Run theRun;
    return theRun;
}

void resetRun() {
    Run& r = run();
    // The saves go first: a writing under way uses the file system by reference and must end
    // before files is replaced below.
    r.saves.reset();
    r.diaryLock.reset();
    r.context.reset();
    r.state = AppState();
    r.store = StorageState();
    r.keyring.clear();
    r.clock.reset();
    r.codePage.reset();
    r.host = &r.silentHost;
    r.files = makeNativeFileSystem();
    r.closing = false;
}

AppState& appState() {
    return run().state;
}

FileSystem& fileSystem() {
    return *run().files;
}

Clock& clock() {
    if (!run().clock) {
        throw std::logic_error("no clock installed");
    }
    return *run().clock;
}

void installClock(std::unique_ptr<Clock> c) {
    run().clock = std::move(c);
}

const CodePage& codePage() {
    return run().codePage ? *run().codePage : windows1252();
}

void installCodePage(std::unique_ptr<CodePage> page) {
    run().codePage = std::move(page);
}

void installStorageHost(StorageHost* host) {
    run().host = host != nullptr ? host : &run().silentHost;
}

StorageContext& storage() {
    Run& r = run();
    // Services are compared by address, so installing another one is noticed at the next call.
    if (!r.context || &r.context->host != r.host || &r.context->clock != &clock() ||
        &r.context->files != r.files.get() || &r.context->codePage != &codePage()) {
        r.context = std::make_unique<StorageContext>(r.state, *r.files, clock(), *r.host,
                                                     codePage(), &r.keyring, &r.store, &r.saves);
    }
    return *r.context;
}

} // namespace wrenfold
