#include "app/ProgramHost.h"

#include "lifecycle/EncryptionForm.h"
#include "lifecycle/forms/MessageBox.h"
#include "lifecycle/forms/TextCodec.h"
#include "storage/AppState.h"
#include "window/DiaryMainForm.h"

namespace wrenfold {

namespace {
QString title() {
    const std::string& name = appState().UserName;
    return name.empty() ? QStringLiteral("Wrenfold") : forms::MessageTitle(name);
}
} // namespace

void ProgramHost::setBusyPointer(bool busy) {
    diaryMainForm()->setBusyPointer(busy);
}
void ProgramHost::setMainCaption(const std::string& caption) {
    diaryMainForm()->setCaptionText(caption);
}
void ProgramHost::showProgress(const std::string& process) {
    encryptionForm()->showProgress(process);
}
void ProgramHost::setProgressText(const std::string& text) {
    encryptionForm()->setProgressText(text);
}
void ProgramHost::hideProgress() {
    encryptionForm()->hideProgress();
}

bool ProgramHost::askEncryption(const std::string& prompt) {
    return forms::msgBox(codec::toUnicode(prompt), forms::msg::YesNo | forms::msg::Information,
                         title()) == forms::msg::Yes;
}

void ProgramHost::warn(const std::string& message) {
    forms::msgBox(codec::toUnicode(message), forms::msg::OkOnly | forms::msg::Exclamation, title());
}

bool ProgramHost::askYesNo(const std::string& question) {
    return forms::msgBox(codec::toUnicode(question),
                         forms::msg::YesNo | forms::msg::Question | forms::msg::DefaultButton2,
                         title()) == forms::msg::Yes;
}

} // namespace wrenfold
