#pragma once

#include "system/CodePage.h"

#include <memory>
#include <string>

namespace wrenfold {

// What storage asks of the windows while it works: showing its progress, telling the user
// and asking the encryption question and others. Everything else goes in and out of storage as
// values. The program implements it on its forms; storage tests on plain fields. All texts are
// UTF-8.
class StorageHost {
public:
    virtual ~StorageHost() = default;

    // Progress: the main window's busy pointer while a load or save runs, the progress window,
    // and the main window's caption while a save at exit enciphers.
    virtual void setBusyPointer(bool busy) = 0;
    virtual void setMainCaption(const std::string& caption) = 0;
    virtual void showProgress(const std::string& process) = 0;
    virtual void setProgressText(const std::string& text) = 0;
    virtual void hideProgress() = 0;

    // The encryption question: true for Yes.
    virtual bool askEncryption(const std::string& prompt) = 0;
    // A message box titled MessageTitle with the OK button and the exclamation icon.
    virtual void warn(const std::string& message) = 0;
    // A message box titled MessageTitle with Yes and No and the question icon: true for Yes.
    // Storage asks only before it removes something, so No is the default: Enter keeps.
    virtual bool askYesNo(const std::string& question) = 0;
};

} // namespace wrenfold

namespace wrenfold {

struct AppState;
struct StorageState;
class SaveQueue;
class FileSystem;
class Clock;
struct SealedKeyring;

// Everything a storage procedure works on. What storage keeps for itself (store) and the
// saves (saves) are the run's; a context made without them keeps its own, for as long as it
// lives (the companion command, tests).
class StorageContext {
public:
    StorageContext(AppState& state, FileSystem& files, Clock& clock, StorageHost& host,
                   const CodePage& codePage = windows1252(), SealedKeyring* keyring = nullptr,
                   StorageState* store = nullptr, SaveQueue* saves = nullptr);
    StorageContext(const StorageContext&) = delete;
    StorageContext& operator=(const StorageContext&) = delete;
    ~StorageContext();

private:
    std::unique_ptr<StorageState> ownStore_;
    std::unique_ptr<SaveQueue> ownSaves_;

public:
    AppState& state;
    FileSystem& files;
    Clock& clock;
    StorageHost& host;
    // The code page of the classic file forms.
    const CodePage& codePage;
    // The password and data key of a sealed diary, kept for the run; nullptr when the run
    // keeps none (nothing sealed can then be opened or written).
    SealedKeyring* keyring;
    StorageState& store;
    SaveQueue& saves;
};

} // namespace wrenfold
