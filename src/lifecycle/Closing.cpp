// How a run ends: the Exit command and the main window's close handling; and the autosave
// timer's tick.
#include "window/DiaryMainForm.h"

#include "app/AppState.h"
#include "app/Program.h"
#include "lifecycle/platform/MessageBox.h"
#include "lifecycle/platform/Program.h"
#include "storage/DiaryFile.h"

namespace wrenfold {

void DiaryMainForm::MnuExit_Click() {
    if (forms::msgBox(QStringLiteral("Quit for now?"), forms::msg::YesNo | forms::msg::Question,
                      forms::MessageTitle(appState().UserName)) == forms::msg::Yes) {
        close(); // runs the close handling
    }
}

void DiaryMainForm::Unload() {
    setCaptionText("Enciphering diary.");
    setMinimised(true);
    if (appState().Changed) {
        SaveWork(storage(), true);
    }
    forms::endProgram();
}

void DiaryMainForm::SaveCurrentTimer_Timer() {}

} // namespace wrenfold
