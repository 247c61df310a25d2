#pragma once

#include "storage/StorageHost.h"

namespace wrenfold {

// A host with no windows: it shows nothing, keeps nothing and answers No. The program uses it
// until the windows install theirs; benchmarks and tests override what they need.
class SilentStorageHost : public StorageHost {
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

} // namespace wrenfold
