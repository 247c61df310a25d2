#pragma once

#include "forms/Form.h"
#include "forms/FormSlot.h"

#include <string>

namespace wrenfold::forms {
class Label;
class CommandButton;
class DriveList;
class FolderList;
} // namespace wrenfold::forms

namespace wrenfold {

struct UserFiles;

// The finder: the user opens the folder of an earlier installation, and OK moves the user's
// diary file and preferences file from there into the working directory, answers "Found" in
// the missing-file dialog and hides both dialogs. Cancel hides it; the close box unloads it.
//
// While it is shown it is modal: the missing-file dialog beneath it takes no input.
class FindForm : public forms::Form {
    Q_OBJECT

public:
    FindForm();

    forms::FolderList* Dir1 = nullptr;
    forms::DriveList* Drive1 = nullptr;
    forms::Label* Label2 = nullptr;
    forms::Label* FoundLabel = nullptr;
    forms::CommandButton* Command1 = nullptr; // "OK"
    forms::CommandButton* Command2 = nullptr; // "Cancel"

private:
    void Drive1_Change();
    void Dir1_Change();
    void Dir1_OpenFailed(const QString& folder);
    void Command1_Click();
    void Command2_Click();

    // The user's files in the folder open in Dir1.
    UserFiles candidates() const;

    // What the last listing of a folder that could not be read said.
    std::string listingProblem_;
};

// The finder of this run.
forms::FormSlot<FindForm>& findForm();

} // namespace wrenfold
