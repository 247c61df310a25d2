// The commands of the main window's popup menu, its close handling and its timer.
#include "window/DiaryMainForm.h"

#include "app/AppState.h"
#include "app/Program.h"
#include "lifecycle/platform/MessageBox.h"
#include "lifecycle/platform/Program.h"
#include "storage/DiaryFile.h"
#include "storage/EntryBook.h"

namespace wrenfold {

namespace {

// The user name is read again at each call, so a title follows the name as it stands when the box
// opens.
QString messageTitle() {
    return forms::MessageTitle(appState().UserName);
}

} // namespace

void DiaryMainForm::MnuPageForward_Click() {
    AppState& state = appState();
    // Entries count from 1 to EntryCount. With 5 entries, 4 moves on to 5, while 5 stays put and
    // brings up the message; ModifyMenu runs in both cases.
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
    // From entry 2 the test gives 1 and the page turns; from entry 1 it gives 0 and the message
    // appears, so CurrentEntry never drops below 1 here.
    if (state.CurrentEntry - 1 <= 0) {
        forms::msgBox(QStringLiteral("You are at the first entry made."),
                      forms::msg::OkCancel | forms::msg::Exclamation, messageTitle());
    } else {
        // Compared before the decrement: at 5 of 5 this holds, but once CurrentEntry is 4 the last
        // page would no longer be recognised.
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

void DiaryMainForm::MnuSearch_Click() {}

void DiaryMainForm::MnuPreferences_Click() {}

void DiaryMainForm::MnuHelp_Click() {}

void DiaryMainForm::MnuExit_Click() {
    if (forms::msgBox(QStringLiteral("Quit for now?"), forms::msg::YesNo | forms::msg::Question,
                      messageTitle()) == forms::msg::Yes) {
        close(); // runs the close handling
    }
}

void DiaryMainForm::Unload() {
    setCaptionText("Enciphering diary.");
    setMinimised(true);
    // The save has to come before endProgram. It is skipped when nothing is marked as changed; the
    // caption and the minimised state are already set while it runs.
    if (appState().Changed) {
        SaveWork(storage(), true);
    }
    forms::endProgram();
}

void DiaryMainForm::SaveCurrentTimer_Timer() {}

} // namespace wrenfold
