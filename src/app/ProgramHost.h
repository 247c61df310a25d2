#pragma once

#include "storage/StorageHost.h"

#include <QString>

#include <string>

namespace wrenfold {

// Storage's view of the program's windows: the main window's pointer and caption and the
// progress window for its progress, and the message boxes.
class ProgramHost final : public StorageHost {
public:
    void setBusyPointer(bool busy) override;
    void setMainCaption(const std::string& caption) override;
    void showProgress(const std::string& process) override;
    void setProgressText(const std::string& text) override;
    void hideProgress() override;
    bool askEncryption(const std::string& prompt) override;
    void warn(const std::string& message) override;
    bool askYesNo(const std::string& question) override;

private:
    std::string toldCaption_; // the last caption told, and the main window's caption it made
    QString shownCaption_;
};

} // namespace wrenfold
