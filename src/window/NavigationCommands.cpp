// Moving through the diary: the first, previous, next and last page, and the date list.
#include "window/DiaryMainForm.h"
#include "window/PageLists.h"

#include "forms/ListBox.h"
#include "forms/MessageBox.h"
#include "forms/ModalWait.h"
#include "forms/TextCodec.h"
#include "storage/AppState.h"
#include "storage/EntryBook.h"
#include "storage/Run.h"
#include "window/DateForm.h"

#include <QPointer>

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
        --state.CurrentEntry; // leaving today's page takes it into the book first
        DisplaySelectedDate();
    }
    ModifyMenu();
}

void DiaryMainForm::MnuFirstEntry_Click() {
    appState().CurrentEntry = 1; // leaving today's page takes it into the book first
    DisplaySelectedDate();
    ModifyMenu();
}

void DiaryMainForm::MnuLastEntry_Click() {
    // Today's page is the last: it is never left this way.
    appState().CurrentEntry = appState().EntryCount;
    DisplaySelectedDate();
    ModifyMenu();
}

void DiaryMainForm::MnuGotoDate_Click() {
    AppState& state = appState();
    if (showsTodaysPage()) {
        SaveLastEntry(storage(), shownPage()); // the list shows today's page as it stands
    }

    DateForm& dialog = *dateForm();
    // One row per entry in entry order.
    fillPageLists(*dialog.DateList, *dialog.MemoList, state.Entries, firstPages(state.EntryCount));

    const QPointer<DiaryMainForm> self(this);
    forms::CenterForm(dialog);
    dialog.show();
    setEnabled(false);
    // A double-click hides the dialog, its close box unloads it; either ends the wait.
    forms::waitUntilHidden(&dialog);
    if (self.isNull()) {
        return;
    }
    // Also when no row was chosen: the page is shown again from the book.
    DisplaySelectedDate();
    ModifyMenu();
}

} // namespace wrenfold
