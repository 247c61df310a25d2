#pragma once

#include <string>

namespace wrenfold {

// What storage reaches of the windows. The program implements it on its forms; storage tests
// implement it on plain fields. All texts are 8-bit text in the files' code page.
class StorageHost {
public:
    virtual ~StorageHost() = default;

    // Main window.
    virtual std::string memoText() = 0;
    virtual std::string pageText() = 0;
    virtual void displaySelectedDate() = 0;
    virtual void setBusyPointer(bool busy) = 0;
    virtual void setMainCaption(const std::string& caption) = 0;
    virtual std::string pageFontName() = 0;
    virtual float pageFontSize() = 0;
    virtual void setPageFontName(const std::string& name) = 0;
    // False when the page box refuses the size.
    virtual bool setPageFontSize(float points) = 0;

    // Preferences dialog: the cipher choice (EncryptOption(1) selected), selecting a member
    // of the pair as a click does, and refilling the dialog from the settings.
    virtual bool cipherChoice() = 0;
    virtual void selectCipherChoice(bool yes) = 0;
    virtual void updatePrefForm() = 0;

    // The progress window.
    virtual void showProgress(const std::string& process) = 0;
    virtual void setProgressText(const std::string& text) = 0;
    virtual void hideProgress() = 0;

    // The encryption question: true for Yes.
    virtual bool askEncryption(const std::string& prompt) = 0;
    // A message box titled MessageTitle with the OK button and the exclamation icon.
    virtual void warn(const std::string& message) = 0;
};

} // namespace wrenfold

namespace wrenfold {

struct AppState;
class FileSystem;
class Clock;

// Everything a storage procedure works on.
struct StorageContext {
    AppState& state;
    FileSystem& files;
    Clock& clock;
    StorageHost& host;
};

} // namespace wrenfold
