#pragma once

#include "forms/Form.h"
#include "forms/FormSlot.h"

namespace wrenfold::forms {
class Label;
class TextBox;
class CommandButton;
class OptionButton;
} // namespace wrenfold::forms

namespace wrenfold {

// The identification dialog: the user name and the password. OK hides it (the flag
// OKnessOption then says so); Cancel and the close box unload it.
class PassWordForm : public forms::Form {
    Q_OBJECT

public:
    PassWordForm();

    forms::Label* Label1 = nullptr;
    forms::TextBox* UserNameText = nullptr;
    forms::Label* Label2 = nullptr;
    forms::TextBox* PasswordText = nullptr;
    forms::CommandButton* OKButton = nullptr;
    forms::CommandButton* CancelButton = nullptr;
    forms::OptionButton* OKnessOption = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UserNameText_Change();
    void PasswordText_Change();
    void OKButton_Click();
    void CancelButton_Click();
};

// The identification dialog of this run.
forms::FormSlot<PassWordForm>& passWordForm();

} // namespace wrenfold
