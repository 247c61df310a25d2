#pragma once

#include "forms/ControlArray.h"
#include "forms/Form.h"
#include "forms/FormSlot.h"

#include <QString>

namespace wrenfold::forms {
class Label;
class TextBox;
class CommandButton;
} // namespace wrenfold::forms

namespace wrenfold {

// The password change dialog, opened from the preferences dialog: the current password once,
// the new one twice, and after a confirmation the new password is taken and the preferences
// file rewritten at once. It is created at its first use and afterwards only shown and hidden;
// its close box acts as Cancel.
class PassChangeForm : public forms::Form {
    Q_OBJECT

public:
    PassChangeForm();

    void Unload() override;

    forms::Label* Label1 = nullptr;
    forms::Label* Label4 = nullptr;
    forms::Label* Label2 = nullptr;
    forms::Label* Label3 = nullptr;
    // 0 the user name (always disabled), 3 the current password, 1 the new password, 2 the
    // new password again.
    forms::ControlArray<forms::TextBox> PassChangeText{QStringLiteral("PassChangeText")};
    forms::CommandButton* OKButton = nullptr;
    forms::CommandButton* CancelButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void PassChangeText_KeyDown(int index, int key);
    void OKButton_Click();
    void CancelButton_Click();
};

// The password change dialog of this run.
forms::FormSlot<PassChangeForm>& passChangeForm();

// Opens the password change: refills the boxes, keeps the new-password boxes closed until the
// first key in the current-password box, makes Cancel the default and returns once the dialog
// is hidden again. Its results are Password and the preferences file.
void runPassChange();

} // namespace wrenfold
