#pragma once

#include "storage/StorageHost.h"

namespace wrenfold {

// Storage's view of the program's windows: the main window, the preferences dialog, the
// progress window and the message boxes.
class ProgramHost final : public StorageHost {
public:
    std::string memoText() override;
    std::string pageText() override;
    void displaySelectedDate() override;
    void setBusyPointer(bool busy) override;
    void setMainCaption(const std::string& caption) override;
    std::string pageFontName() override;
    float pageFontSize() override;
    void setPageFontName(const std::string& name) override;
    bool setPageFontSize(float points) override;
    bool cipherChoice() override;
    void selectCipherChoice(bool yes) override;
    void updatePrefForm() override;
    void showProgress(const std::string& process) override;
    void setProgressText(const std::string& text) override;
    void hideProgress() override;
    bool askEncryption(const std::string& prompt) override;
    void warn(const std::string& message) override;
};

} // namespace wrenfold
