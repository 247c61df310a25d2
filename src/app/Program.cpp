#include "app/Program.h"

#include "app/AppState.h"
#include "lifecycle/platform/Clock.h"
#include "lifecycle/platform/FileSystem.h"

#include <stdexcept>

namespace wrenfold {

namespace {

// Stands in until the windows install the real host: shows nothing, answers No.
class SilentHost final : public StorageHost {
public:
    std::string memoText() override { return {}; }
    std::string pageText() override { return {}; }
    void displaySelectedDate() override {}
    void setBusyPointer(bool) override {}
    void setMainCaption(const std::string&) override {}
    std::string pageFontName() override { return "Times New Roman"; }
    float pageFontSize() override { return 12.0f; }
    void setPageFontName(const std::string&) override {}
    bool setPageFontSize(float) override { return true; }
    bool cipherChoice() override { return false; }
    void selectCipherChoice(bool) override {}
    void updatePrefForm() override {}
    void showProgress(const std::string&) override {}
    void setProgressText(const std::string&) override {}
    void hideProgress() override {}
    bool askEncryption(const std::string&) override { return false; }
    void warn(const std::string&) override {}
};

struct Services {
    std::unique_ptr<FileSystem> files = makeNativeFileSystem();
    std::unique_ptr<Clock> clock;
    SilentHost silent;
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
    services().host = host != nullptr ? host : &services().silent;
}

StorageContext& storage() {
    // The context refers to the services, so it is rebuilt when one of them changes.
    static StorageContext* context = nullptr;
    static StorageHost* builtFor = nullptr;
    static Clock* builtClock = nullptr;
    static std::unique_ptr<StorageContext> holder;
    if (context == nullptr || builtFor != services().host || builtClock != &clock()) {
        holder = std::make_unique<StorageContext>(
            StorageContext{appState(), fileSystem(), clock(), *services().host});
        context = holder.get();
        builtFor = services().host;
        builtClock = &clock();
    }
    return *context;
}

} // namespace wrenfold
