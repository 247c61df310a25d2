// Moving through the diary: the first, previous, next and last page, and the date list.
#include "window/DiaryMainForm.h"

#include "app/AppState.h"
#include "app/Program.h"
#include "lifecycle/platform/MessageBox.h"
#include "storage/EntryBook.h"

namespace wrenfold {

namespace {

QString messageTitle() {
    return forms::MessageTitle(appState().UserName);
}

} // namespace

void DiaryMainForm::MnuPageForward_Click() {
    AppState& state = appState();
    if (state.CurrentEntry < state.EntryCount) {
        ++state.CurrentEntry;
        DisplaySelectedDate();
    } else {
        forms::msgBox(QStringLiteral("You are at the last entry made."),
                      forms::msg::OkCancel | forms::msg::Exclamation, messageTitle());
    }
    ModifyMenu();
}

void DiaryMainForm::MnuPageBackward_Click() {
    AppState& state = appState();
    if (state.CurrentEntry - 1 <= 0) {
        forms::msgBox(QStringLiteral("You are at the first entry made."),
                      forms::msg::OkCancel | forms::msg::Exclamation, messageTitle());
    } else {
        if (state.CurrentEntry == state.EntryCount) {
            SaveLastEntry(storage()); // today's page is being left
        }
        --state.CurrentEntry;
        DisplaySelectedDate();
    }
    ModifyMenu();
}

void DiaryMainForm::MnuFirstEntry_Click() {}

void DiaryMainForm::MnuGotoDate_Click() {}

void DiaryMainForm::MnuLastEntry_Click() {}

} // namespace wrenfold
