#pragma once

// Small forms written on the forms layer the way the program's forms are, for the tests.

#include "forms/CommandButton.h"
#include "forms/Form.h"
#include "forms/Frame.h"
#include "forms/Label.h"
#include "forms/OptionButton.h"
#include "forms/TextBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWindow>

namespace wrenfold::test {

// A dialog like the identification dialog: Cancel is the default at creation, typing makes OK
// the default, OK hides the dialog when both boxes hold text, Cancel hides and unloads it, the
// close box unloads it (the default Unload).
class SampleDialog : public forms::Form {
public:
    SampleDialog() : Form("SampleDialog") {
        using forms::Bounds;
        setCaption("Sample");
        setBorder(Border::FixedSingle);
        setShowInTaskbar(false);
        setClientSize(3885, 1965);
        UserNameText = new forms::TextBox(this, "UserNameText", Bounds{1560, 240, 2055, 285});
        PasswordText = new forms::TextBox(this, "PasswordText", Bounds{1560, 840, 2055, 285},
                                          forms::TextBox::Kind::Password);
        OKButton = new forms::CommandButton(this, "OKButton", {960, 1440, 735, 375}, "OK");
        CancelButton =
            new forms::CommandButton(this, "CancelButton", {2160, 1440, 735, 375}, "Cancel");
        OKnessOption = new forms::OptionButton(this, "OKnessOption", {8520, 4440, 375, 375});
        CancelButton->setDefault(true);

        connect(UserNameText, &forms::TextBox::changed, this,
                [this] { someTextTyped(UserNameText); });
        connect(PasswordText, &forms::TextBox::changed, this,
                [this] { someTextTyped(PasswordText); });
        connect(OKButton, &forms::CommandButton::clicked, this, [this] {
            if (!UserNameText->text().isEmpty() && !PasswordText->text().isEmpty()) {
                OKnessOption->setValue(true);
                hide();
            }
        });
        connect(CancelButton, &forms::CommandButton::clicked, this, [this] {
            OKnessOption->setValue(false);
            hide();
            unloadSelf();
        });
    }

    void Load() override { ++loads; }

    forms::TextBox* UserNameText;
    forms::TextBox* PasswordText;
    forms::CommandButton* OKButton;
    forms::CommandButton* CancelButton;
    forms::OptionButton* OKnessOption;
    int loads = 0;

private:
    void someTextTyped(const forms::TextBox* box) {
        if (!box->text().isEmpty()) {
            OKButton->setDefault(true);
        }
    }
};

// A dialog whose close box only hides it, like the preferences dialog.
class HidingDialog : public forms::Form {
public:
    HidingDialog() : Form("HidingDialog") {
        setBorder(Border::FixedDialog);
        setClientSize(3000, 1500);
        OwnerText = new forms::TextBox(this, "OwnerText", {120, 120, 2500, 285});
    }
    void Unload() override {
        ++unloadEvents;
        hide();
    }

    forms::TextBox* OwnerText;
    int unloadEvents = 0;
};

// Shows the window and waits until it is on the (offscreen) screen.
inline void showExposed(QWidget& window) {
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
}

// The point at the centre of a control, in its window's coordinates.
inline QPoint centreOf(const QWidget& control) {
    return control.mapTo(control.window(), control.rect().center());
}

// Runs the deletions that forms unloaded during a test have left pending.
inline void deletePendingForms() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace wrenfold::test
