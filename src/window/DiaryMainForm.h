#pragma once

#include "lifecycle/platform/Form.h"
#include "lifecycle/platform/FormSlot.h"

#include <string>

namespace wrenfold::forms {
class Label;
class TextBox;
class PictureBox;
class Timer;
class PopupMenu;
} // namespace wrenfold::forms

namespace wrenfold {

// The main window: one page of the diary, and the popup menu with every command.
class DiaryMainForm : public forms::Form {
    Q_OBJECT

public:
    DiaryMainForm();
    ~DiaryMainForm() override;

    // Runs the start-up sequence (identification, loading the diary, showing the window).
    void Load() override;

    // Puts entry CurrentEntry into the window.
    void DisplaySelectedDate();
    // Shows or hides the arrows and enables or disables the navigation items.
    void ModifyMenu();

    forms::Label* TotalLabel = nullptr;
    forms::Label* IntroLabel = nullptr;
    forms::Label* DateLabel = nullptr;
    forms::Label* Label2 = nullptr;
    forms::TextBox* RightMemoText = nullptr;
    forms::TextBox* RightPage = nullptr;
    forms::Timer* SaveCurrentTimer = nullptr;
    forms::PopupMenu* MnuRightButton = nullptr;
};

// The main window of this run.
forms::FormSlot<DiaryMainForm>& diaryMainForm();

} // namespace wrenfold
