#pragma once

#include "forms/ControlArray.h"
#include "forms/Form.h"
#include "forms/FormSlot.h"

namespace wrenfold::forms {
class Label;
class CommandButton;
} // namespace wrenfold::forms

namespace wrenfold {

// The missing-file dialog, shown when a user name has no readable preferences file. Its
// answer is the word in the hidden SelectionLabel: "New" (the first run has written the
// preferences file), "Found" (the user's files were brought in), "Oops", or nothing when it was
// closed with its close box.
class MissingForm : public forms::Form {
    Q_OBJECT

public:
    MissingForm();

    forms::Label* Label1 = nullptr;
    forms::Label* Label2 = nullptr;
    forms::Label* Label3 = nullptr;
    forms::Label* Label4 = nullptr;
    forms::Label* SelectionLabel = nullptr;
    // 0 "New", 1 "Upgrade", 2 "Oops".
    forms::ControlArray<forms::CommandButton> Button{QStringLiteral("Button")};

private:
    void Button_Click(int index);
    void newUser();
};

// The missing-file dialog of this run.
forms::FormSlot<MissingForm>& missingForm();

} // namespace wrenfold
