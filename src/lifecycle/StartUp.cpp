#include "lifecycle/StartUp.h"

#include "forms/Label.h"
#include "forms/MessageBox.h"
#include "forms/ModalWait.h"
#include "forms/Program.h"
#include "forms/TextBox.h"
#include "forms/TextCodec.h"
#include "lifecycle/Identification.h"
#include "lifecycle/PassWordForm.h"
#include "lifecycle/UserName.h"
#include "settings/PreferencesOnForms.h"
#include "storage/AppState.h"
#include "storage/DiaryFile.h"
#include "storage/Run.h"
#include "system/Clock.h"
#include "system/EventPump.h"
#include "system/FileSystem.h"

#include <memory>

namespace wrenfold {

namespace {

constexpr int Attempts = 3;

// Takes the user's lock beside the diary. When another run holds it, the user is told and the
// program ends before the diary is read. When the lock cannot be taken at all (a folder that
// cannot hold the lock file), the user is told and the run goes on without it.
void lockTheDiary() {
    const AppState& state = appState();
    FileSystem& files = fileSystem();
    const std::string lockPath =
        files.join(files.workingDirectory(), state.UserName + std::string(LockFileEnding));
    Status status;
    bool heldElsewhere = false;
    run().diaryLock = files.tryLock(lockPath, status, heldElsewhere);
    if (run().diaryLock) {
        return;
    }
    const QString title = forms::MessageTitle(state.UserName);
    if (heldElsewhere) {
        forms::msgBox(QStringLiteral("Your diary is already open in another Wrenfold window.\r"
                                     "Use that window, or close it and start Wrenfold again."),
                      forms::msg::OkOnly | forms::msg::Exclamation, title);
        forms::endProgram();
    }
    forms::msgBox(QStringLiteral("Wrenfold could not check whether your diary is open in "
                                 "another Wrenfold window: ") +
                      codec::toUnicode(status.message()) +
                      QStringLiteral("\rDo not open your diary twice at the same time."),
                  forms::msg::OkOnly | forms::msg::Exclamation, title);
}

} // namespace

void runStartUp(const std::function<void()>& showLoadedBook) {
    pump::pumpNow();

    int attempts = 1;
    bool identified = GoodUser();
    while (!identified && attempts < Attempts) {
        passWordForm()->PasswordText->setText(QString());
        identified = GoodUser();
        ++attempts;
    }
    if (!identified) {
        forms::endProgram();
    }
    lockTheDiary();

    pump::pumpNow();
    AppState& state = appState();
    const LoadedDiary loaded =
        LoadDiaryFile(storage(), ExistFile(state.DiaryPath), state.CurrentEntry);
    showLoadedBook();
    FinishDiaryLoad(storage(), loaded, shownPreferences());
}

} // namespace wrenfold
