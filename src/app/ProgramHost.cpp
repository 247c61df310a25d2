#include "app/ProgramHost.h"

#include "forms/MessageBox.h"
#include "forms/PendingNews.h"
#include "forms/TextCodec.h"
#include "lifecycle/Closing.h"
#include "lifecycle/EncryptionForm.h"
#include "settings/MainWindowSeam.h"
#include "storage/AppState.h"

namespace wrenfold {

namespace {
// Reads the name afresh for each box, so the title follows UserName when it changes; an empty name
// gives the fixed title.
QString title() {
    const std::string& name = appState().UserName;
    return name.empty() ? QStringLiteral("Wrenfold") : forms::MessageTitle(name);
}
} // namespace

// Storage works while there is a main window; without one there is no pointer or caption to
// change.
void ProgramHost::setBusyPointer(bool busy) {
    if (MainWindowSeam* main = mainWindowSeam()) {
        main->setBusyPointer(busy);
    }
}
void ProgramHost::setMainCaption(const std::string& caption) {
    // A save tells its percentage after every page, mostly the same text again: that is known
    // without converting it while the caption is still the one it made.
    MainWindowSeam* main = mainWindowSeam();
    if (main == nullptr) {
        return;
    }
    const QString shown = main->form().caption();
    if (caption == toldCaption_ && shown == shownCaption_) {
        return;
    }
    main->setCaptionText(caption);
    toldCaption_ = caption;
    shownCaption_ = main->form().caption();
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

namespace {
// What an autosave has to tell or ask waits until the user stops typing; everything else is
// shown at once.
forms::PendingNews* newsOfAutosave() {
    MainWindowSeam* main = mainWindowSeam();
    return QuietSaveRunning() && main != nullptr ? &main->news() : nullptr;
}

int ask(const std::string& prompt, int buttons) {
    if (forms::PendingNews* news = newsOfAutosave()) {
        return news->ask(codec::toUnicode(prompt), buttons, title());
    }
    return forms::msgBox(codec::toUnicode(prompt), buttons, title());
}
} // namespace

bool ProgramHost::askEncryption(const std::string& prompt) {
    return ask(prompt, forms::msg::YesNo | forms::msg::Information) == forms::msg::Yes;
}

void ProgramHost::warn(const std::string& message) {
    const int buttons = forms::msg::OkOnly | forms::msg::Exclamation;
    if (forms::PendingNews* news = newsOfAutosave()) {
        news->tell(codec::toUnicode(message), buttons, title());
        return;
    }
    forms::msgBox(codec::toUnicode(message), buttons, title());
}

bool ProgramHost::askYesNo(const std::string& question) {
    // A question that deletes: No is its default, so Enter keeps the files.
    return ask(question, forms::msg::YesNo | forms::msg::Question | forms::msg::DefaultButton2) ==
           forms::msg::Yes;
}

} // namespace wrenfold
