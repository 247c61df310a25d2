#pragma once

#include "forms/Form.h"
#include "forms/FormSlot.h"

#include <QPointer>

namespace wrenfold::forms {
class Label;
} // namespace wrenfold::forms

namespace wrenfold {

// The help window: three help texts under the heading "Menu Choices", then what came after the
// first version under "Newer Features". One click anywhere on it,
// on its background or on any of its labels, closes and discards it; so does its close box.
// Closing it shows and enables the main window.
class HelpForm : public forms::Form {
    Q_OBJECT

public:
    HelpForm();

    // The dialog closes (by a click or by its close box): the main window is shown and
    // enabled, and the dialog is discarded.
    void Unload() override;

    // Help text 1 (Label2), the heading, help text 2 (Label3), help text 3 (Label4) and
    // "Click to Continue". SetupHelpForm writes the three help texts.
    forms::Label* Label2 = nullptr;
    forms::Label* Label1 = nullptr;
    forms::Label* Label3 = nullptr;
    forms::Label* Label4 = nullptr;
    forms::Label* Label6 = nullptr;
    // The heading "Newer Features" and what came after the first version, under help text 3.
    forms::Label* Label7 = nullptr;
    forms::Label* Label8 = nullptr;

    static const QString HelpText1;
    static const QString HelpText2;
    static const QString HelpText3;
    // The keyboard, sealing, export, backups and the companion command, a line or two each.
    static const QString NewerText;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Escape, Return, Enter and Space close it as a click does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A click on the background or on a label.
    void Form_Click();

    bool backgroundPressed_ = false;
};

// The help window of this run.
forms::FormSlot<HelpForm>& helpForm();

// Writes the help texts into the help window (creating it if need be), Label2, Label3, Label4
// and Label8 in this order, then lets pending events run.
void SetupHelpForm();

} // namespace wrenfold
