#include "lifecycle/Identification.h"

#include "forms/CommandButton.h"
#include "forms/Label.h"
#include "forms/MessageBox.h"
#include "forms/ModalWait.h"
#include "forms/OptionButton.h"
#include "forms/Program.h"
#include "forms/TextBox.h"
#include "forms/TextCodec.h"
#include "lifecycle/MissingForm.h"
#include "lifecycle/PassWordForm.h"
#include "lifecycle/UserName.h"
#include "settings/Password.h"
#include "settings/PreferencesOnForms.h"
#include "storage/AppState.h"
#include "storage/PreferencesFile.h"
#include "storage/Run.h"
#include "storage/SealedDiary.h"
#include "system/FileSystem.h"

namespace wrenfold {

namespace {

// The password test against the preferences just read, and against the diary when it is
// sealed (SignIn: the verifier and the diary's key at the same time). A password line that
// could not be read leaves nothing to compare with unless the sealed diary opens: the attempt
// fails, and the user learns why (the reader has said what was damaged; this says what it
// means for signing in). The typed password is kept only folded, in guarded memory; the box
// is emptied once the user is identified.
bool passwordTest() {
    const AppState& state = appState();
    const StorageState& store = run().store;
    forms::TextBox& box = *passWordForm()->PasswordText;
    const QString typed = box.text();
    const bool classicMatches = !store.PasswordUnreadable && passwordMatches(typed, state.Password);
    // The key derivation takes a moment: on a thread of its own, the windows answering.
    SecretBytes folded = foldedPassword(typed);
    SecretBytes earlier = earlierFoldedPassword(typed);
    SignInOutcome outcome = SignInOutcome::WrongPassword;
    forms::runWhileAnswering([&] {
        outcome = SignIn(storage(), std::move(folded), classicMatches, std::move(earlier));
    });
    switch (outcome) {
    case SignInOutcome::Accepted:
        box.setText(QString());
        return true;
    case SignInOutcome::WrongPassword:
        // A sealed diary opens with its password alone, so a user who typed it wrong is told
        // so in words, and that it is not a damaged file; the classic check stays silent.
        if (!store.PasswordVerifier.empty()) {
            forms::msgBox(QStringLiteral("That password does not open your sealed diary. "
                                         "Upper and lower case do not matter; please try "
                                         "again."),
                          forms::msg::OkOnly | forms::msg::Exclamation,
                          forms::MessageTitle(state.UserName));
        }
        return false;
    case SignInOutcome::PasswordUnreadable:
        break;
    }
    forms::msgBox(QStringLiteral("Your password could not be read from your preferences "
                                 "file, so Wrenfold cannot check the password you typed. "
                                 "The file has been left as it is."),
                  forms::msg::OkOnly | forms::msg::Exclamation,
                  forms::MessageTitle(state.UserName));
    return false;
}

// Something that is not a file in the place of the preferences file (a named pipe, a folder)
// reads as no file; the user is told what stands there before the missing-file dialog.
void tellOddPreferencesEntry() {
    const AppState& state = appState();
    if (const Status status = fileSystem().checkIsFile(state.PrefsPath); !status) {
        forms::msgBox(QStringLiteral("Your preferences file could not be read: ") +
                          codec::toUnicode(status.message()),
                      forms::msg::OkOnly | forms::msg::Exclamation,
                      forms::MessageTitle(state.UserName));
    }
}

} // namespace

bool ExistFile(const std::string& TheFileName) {
    return fileSystem().probeReadable(TheFileName);
}

void setUserFileSet(const QString& typedName) {
    AppState& state = appState();
    FileSystem& files = fileSystem();
    const std::string folder = files.workingDirectory();
    state.UserName = ExistingUserFileName(codec::fromUnicode(typedName), files, folder);
    state.DiaryPath = files.join(folder, state.UserName + std::string(DiaryFileEnding));
    state.PrefsPath = files.join(folder, state.UserName + std::string(PreferencesFileEnding));
    state.TempPath = files.join(folder, "temp.tmp");
}

bool GoodUser() {
    bool result = false;

    PassWordForm& dialog = *passWordForm();
    forms::CenterForm(dialog);
    dialog.show();
    forms::waitUntilHidden(&dialog);

    // Cancel and the close box unload the dialog: the box read here is a new dialog's, empty.
    const QString name = passWordForm()->UserNameText->text();
    if (name.isEmpty()) {
        forms::endProgram();
    }
    setUserFileSet(name);

    if (ExistFile(appState().PrefsPath)) {
        ReadPreferences();
        if (!passWordForm()->OKnessOption->value()) {
            forms::endProgram();
        }
        result = passwordTest();
    } else {
        tellOddPreferencesEntry();
        MissingForm& missing = *missingForm();
        forms::CenterForm(missing);
        missing.Button[0]->setDefault(true);
        missing.show();
        forms::waitUntilHidden(&missing);

        const QString answer = missingForm()->SelectionLabel->caption();
        if (answer == QLatin1String("New")) {
            result = true;
        } else if (answer == QLatin1String("Found")) {
            ReadPreferences();
            result = passwordTest();
        }
    }
    return result;
}

} // namespace wrenfold
