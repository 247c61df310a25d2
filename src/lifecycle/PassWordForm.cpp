#include "lifecycle/PassWordForm.h"

#include "forms/CommandButton.h"
#include "forms/Label.h"
#include "forms/MessageBox.h"
#include "forms/OptionButton.h"
#include "forms/TextBox.h"
#include "lifecycle/UserName.h"

namespace wrenfold {

namespace {
// No user name is known yet, so the dialog's own messages carry its caption.
const QString Title = QStringLiteral("Identification");
} // namespace

PassWordForm::PassWordForm() : forms::Form(QStringLiteral("PassWordForm")) {
    setCaption(Title);
    setBorder(Border::FixedSingle);
    setShowInTaskbar(false);
    setClientSize(3885, 1965);

    Label1 = new forms::Label(this, "Label1", {240, 240, 975, 255}, "User Name:");
    Label1->setAlign(forms::Label::Align::Right);
    Label1->widenToCaption(); // leftwards, where the stand-in font needs more room
    UserNameText = new forms::TextBox(this, "UserNameText", {1560, 240, 2055, 285});
    Label2 = new forms::Label(this, "Label2", {120, 840, 1095, 255}, "Password:");
    Label2->setAlign(forms::Label::Align::Right);
    Label2->widenToCaption();
    PasswordText = new forms::TextBox(this, "PasswordText", {1560, 840, 2055, 285},
                                      forms::TextBox::Kind::Password);
    OKButton = new forms::CommandButton(this, "OKButton", {960, 1440, 735, 375}, "OK");
    CancelButton = new forms::CommandButton(this, "CancelButton", {2160, 1440, 735, 375}, "Cancel");
    // Never seen: it lies outside the client area, and no key reaches it.
    OKnessOption = new forms::OptionButton(this, "OKnessOption", {8520, 4440, 375, 375});
    OKnessOption->setFocusPolicy(Qt::NoFocus);
    CancelButton->setDefault(true);
    setCancelButton(CancelButton);

    connect(UserNameText, &forms::TextBox::changed, this, &PassWordForm::UserNameText_Change);
    connect(PasswordText, &forms::TextBox::changed, this, &PassWordForm::PasswordText_Change);
    connect(OKButton, &forms::CommandButton::clicked, this, &PassWordForm::OKButton_Click);
    connect(CancelButton, &forms::CommandButton::clicked, this, &PassWordForm::CancelButton_Click);
}

void PassWordForm::showEvent(QShowEvent* event) {
    forms::Form::showEvent(event);
    // The box that wants typing: the name, or once a name is there, the password.
    (UserNameText->text().isEmpty() ? UserNameText : PasswordText)
        ->editor()
        ->setFocus(Qt::OtherFocusReason);
}

void PassWordForm::UserNameText_Change() {
    if (!UserNameText->text().isEmpty()) {
        OKButton->setDefault(true);
    }
}

void PassWordForm::PasswordText_Change() {
    if (!PasswordText->text().isEmpty()) {
        OKButton->setDefault(true);
    }
}

void PassWordForm::OKButton_Click() {
    if (UserNameText->text().isEmpty() || PasswordText->text().isEmpty()) {
        return;
    }
    // The name becomes part of the user's file names: one that would put them elsewhere, or
    // that no file can have, is refused here, before any file is looked at.
    if (const QString problem = userNameProblem(UserNameText->text()); !problem.isEmpty()) {
        forms::msgBox(problem, forms::msg::OkOnly | forms::msg::Exclamation, Title);
        return;
    }
    OKnessOption->setValue(true);
    hide();
}

void PassWordForm::CancelButton_Click() {
    OKnessOption->setValue(false);
    hide();
    unloadSelf();
}

forms::FormSlot<PassWordForm>& passWordForm() {
    static forms::FormSlot<PassWordForm> slot;
    return slot;
}

} // namespace wrenfold
