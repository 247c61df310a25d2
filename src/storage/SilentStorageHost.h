#pragma once

#include "storage/StorageHost.h"

namespace wrenfold {

// A host with no windows: it shows nothing and answers No. The program uses it until the
// windows install theirs; benchmarks and tests override what they need.
class SilentStorageHost : public StorageHost {
public:
    void setBusyPointer(bool) override {}
    void setMainCaption(const std::string&) override {}
    void showProgress(const std::string&) override {}
    void setProgressText(const std::string&) override {}
    void hideProgress() override {}
    bool askEncryption(const std::string&) override { return false; }
    void warn(const std::string&) override {}
    bool askYesNo(const std::string&) override { return false; }
};

} // namespace wrenfold
