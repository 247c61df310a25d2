#include "settings/PassChangeForm.h"

#include "forms/CommandButton.h"
#include "forms/Label.h"
#include "forms/MessageBox.h"
#include "forms/ModalWait.h"
#include "forms/TextBox.h"
#include "settings/Password.h"
#include "settings/PreferencesOnForms.h"
#include "storage/AppState.h"
#include "storage/Backups.h"
#include "storage/PreferencesFile.h"
#include "storage/Run.h"
#include "storage/SealedDiary.h"

#include <string>

namespace wrenfold {

namespace {

const QString WrongPassword = QStringLiteral("The current password you entered is incorrect.");
const QString BothBoxes = QStringLiteral(
    "Enter your new password into both 'New Password' and 'Password Verification' boxes.");
const QString Different = QStringLiteral(
    "The new password you have entered in the 'Password Verification' box is different than "
    "the one you've entered in the 'New Password' box.  They must be the same.");
// Two carriage returns, no line feed, between the note and the question.
const QString Confirmation = QStringLiteral(
    "You are about to change your password, please be sure to make note of the new password "
    "for future access to your journal entries.\r\rAre you sure you want to do this now?");

constexpr int UserBox = 0;
constexpr int NewBox = 1;
constexpr int VerifyBox = 2;
constexpr int CurrentBox = 3;

// Return and Enter press the default button and Tab moves the focus: they are the form's keys
// and never reach a box as typing.
bool reachesTheBox(int key) {
    return key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Tab &&
           key != Qt::Key_Backtab;
}

int tell(const QString& text, int buttons) {
    return forms::msgBox(text, buttons | forms::msg::Exclamation,
                         forms::MessageTitle(appState().UserName));
}

forms::Label* rightAligned(forms::Label* label) {
    label->setAlign(forms::Label::Align::Right);
    // The stand-in font is a little wider than the designed one: a long caption
    // ("Password Verification:") grows to the left rather than lose its first letters.
    label->widenToCaption();
    return label;
}

} // namespace

PassChangeForm::PassChangeForm() : forms::Form(QStringLiteral("PassChangeForm")) {
    setCaption(QStringLiteral("Password Change"));
    setBorder(Border::FixedDialog);
    setShowInTaskbar(false);
    setClientSize(4170, 2910);

    using Kind = forms::TextBox::Kind;
    // Created in the order of the rows, which is the order Tab moves in.
    Label1 = rightAligned(new forms::Label(this, "Label1", {240, 240, 1575, 255}, "User Name:"));
    PassChangeText.add(UserBox,
                       new forms::TextBox(this, "PassChangeText(0)", {1920, 240, 2055, 285}));
    Label4 =
        rightAligned(new forms::Label(this, "Label4", {240, 720, 1575, 255}, "Current Password:"));
    PassChangeText.add(CurrentBox, new forms::TextBox(this, "PassChangeText(3)",
                                                      {1920, 720, 2055, 285}, Kind::Password));
    Label2 =
        rightAligned(new forms::Label(this, "Label2", {240, 1200, 1575, 255}, "New Password:"));
    PassChangeText.add(NewBox, new forms::TextBox(this, "PassChangeText(1)",
                                                  {1920, 1200, 2055, 285}, Kind::Password));
    Label3 = rightAligned(
        new forms::Label(this, "Label3", {240, 1680, 1575, 255}, "Password Verification:"));
    PassChangeText.add(VerifyBox, new forms::TextBox(this, "PassChangeText(2)",
                                                     {1920, 1680, 2055, 285}, Kind::Password));
    OKButton = new forms::CommandButton(this, "OKButton", {600, 2280, 1215, 375}, "OK");
    CancelButton =
        new forms::CommandButton(this, "CancelButton", {2280, 2280, 1215, 375}, "Cancel");

    PassChangeText[UserBox]->setEnabled(false);
    CancelButton->setDefault(true);
    setCancelButton(CancelButton);

    PassChangeText.connect(
        &forms::TextBox::keyDown, this,
        [this](int index, int key, Qt::KeyboardModifiers) { PassChangeText_KeyDown(index, key); });
    connect(OKButton, &forms::CommandButton::clicked, this, &PassChangeForm::OKButton_Click);
    connect(CancelButton, &forms::CommandButton::clicked, this,
            &PassChangeForm::CancelButton_Click);
}

void PassChangeForm::showEvent(QShowEvent* event) {
    forms::Form::showEvent(event);
    // The one box that takes typing at the opening.
    PassChangeText[CurrentBox]->editor()->setFocus(Qt::OtherFocusReason);
}

void PassChangeForm::Unload() {
    // The dialog is only ever hidden: its close box cancels.
    CancelButton_Click();
}

void PassChangeForm::PassChangeText_KeyDown(int index, int key) {
    // The first key in the current-password box opens the new-password boxes for the rest of
    // this opening, also a key that types nothing.
    if (index != CurrentBox || defaultButton() == OKButton || !reachesTheBox(key)) {
        return;
    }
    OKButton->setDefault(true);
    PassChangeText[NewBox]->setEnabled(true);
    PassChangeText[VerifyBox]->setEnabled(true);
}

void PassChangeForm::OKButton_Click() {
    AppState& state = appState();
    // The same test as at sign-in: letter case does not count.
    if (!currentPasswordMatches(PassChangeText[CurrentBox]->text())) {
        tell(WrongPassword, forms::msg::OkOnly);
        hide();
        return;
    }
    const QString typed = PassChangeText[NewBox]->text();
    if (typed.isEmpty() || PassChangeText[VerifyBox]->text().isEmpty()) {
        tell(BothBoxes, forms::msg::OkOnly);
        return;
    }
    if (!samePassword(typed, PassChangeText[VerifyBox]->text())) {
        tell(Different, forms::msg::OkOnly);
        return;
    }
    if (tell(Confirmation, forms::msg::YesNo) == forms::msg::Yes) {
        // Taken as typed, letter case included. A file that could not be written has been
        // told to the user and left as it was; memory keeps to it, so that the password
        // that opens the diary next time is the one in force now.
        // The diary as it stands is kept as a version before its password changes.
        KeepBackupNow(storage(), BackupReason::PasswordChange);
        const FormPreferences shown = shownPreferences();
        const StorageState& store = run().store;
        if (store.DiarySealed || shown.sealChoice || !store.PasswordVerifier.empty()) {
            // The sealed diary gets a new key; storage writes the diary and then the
            // preferences so that a crash leaves one of the two passwords opening the diary.
            ChangeSealedPassword(storage(), shown, foldedPassword(typed),
                                 PassChangeText[NewBox]->bytes());
        } else {
            const std::string previous = state.Password;
            state.Password = PassChangeText[NewBox]->bytes();
            if (WritePreferences()) {
                run().keyring.password = foldedPassword(typed);
            } else {
                state.Password = previous;
            }
        }
        for (const int box : {CurrentBox, NewBox, VerifyBox}) {
            PassChangeText[box]->setText(QString());
        }
    }
    hide();
}

void PassChangeForm::CancelButton_Click() {
    hide();
}

forms::FormSlot<PassChangeForm>& passChangeForm() {
    static forms::FormSlot<PassChangeForm> slot;
    return slot;
}

void runPassChange() {
    PassChangeForm& dialog = *passChangeForm();
    forms::CenterForm(dialog);
    dialog.PassChangeText[UserBox]->setBytes(appState().UserName);
    dialog.PassChangeText[CurrentBox]->setText(QString());
    dialog.PassChangeText[NewBox]->setText(QString());
    dialog.PassChangeText[VerifyBox]->setText(QString());
    dialog.PassChangeText[NewBox]->setEnabled(false);
    dialog.PassChangeText[VerifyBox]->setEnabled(false);
    dialog.CancelButton->setDefault(true);
    // The preferences dialog under it stays enabled; the main window stays disabled, as the
    // preferences dialog left it.
    dialog.show();
    forms::waitUntilHidden(&dialog);
}

} // namespace wrenfold
