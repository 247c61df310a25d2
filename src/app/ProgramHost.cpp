#include "app/ProgramHost.h"

#include "lifecycle/EncryptionForm.h"
#include "lifecycle/forms/MessageBox.h"
#include "lifecycle/forms/TextCodec.h"
#include "settings/PrefForm.h"
#include "storage/AppState.h"
#include "window/DiaryMainForm.h"

namespace wrenfold {

namespace {
QString title() {
    const std::string& name = appState().UserName;
    return name.empty() ? QStringLiteral("Wrenfold") : forms::MessageTitle(name);
}
} // namespace

std::string ProgramHost::memoText() {
    return diaryMainForm()->memoText();
}
std::string ProgramHost::pageText() {
    return diaryMainForm()->pageText();
}
// Called by the loader, once the book it has read is in the table.
void ProgramHost::displaySelectedDate() {
    diaryMainForm()->DisplayLoadedBook();
}
void ProgramHost::setBusyPointer(bool busy) {
    diaryMainForm()->setBusyPointer(busy);
}
void ProgramHost::setMainCaption(const std::string& caption) {
    diaryMainForm()->setCaptionText(caption);
}
std::string ProgramHost::pageFontName() {
    return diaryMainForm()->pageFontName();
}
float ProgramHost::pageFontSize() {
    return diaryMainForm()->pageFontSize();
}
void ProgramHost::setPageFontName(const std::string& name) {
    diaryMainForm()->setPageFontName(name);
}
bool ProgramHost::setPageFontSize(float points) {
    return diaryMainForm()->setPageFontSize(points);
}
bool ProgramHost::cipherChoice() {
    return prefForm()->cipherChoice();
}
void ProgramHost::selectCipherChoice(bool yes) {
    prefForm()->selectCipherChoice(yes);
}
void ProgramHost::updatePrefForm() {
    prefForm()->UpdatePrefForm();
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

} // namespace wrenfold
