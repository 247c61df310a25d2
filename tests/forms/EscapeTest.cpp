// Escape in a form: the dialog's Cancel button where it names one, else its close box; never in
// the program's window.
#include "forms/CommandButton.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/TextBox.h"

#include <QTest>
#include <gtest/gtest.h>

namespace wrenfold::forms {
namespace {

// A form with a text box and a button, which counts what Escape sets off: cancels for a press of
// the button, closeBoxes for a call of Unload. The button is not the form's Cancel until a test
// hands it to setCancelButton.
class EscapeForm : public Form {
public:
    explicit EscapeForm(bool dialog) : Form(QStringLiteral("EscapeForm")) {
        setBorder(dialog ? Border::FixedDialog : Border::Sizable);
        setClientSize(3000, 1500);
        Box = new TextBox(this, QStringLiteral("Box"), {120, 120, 2000, 285});
        Cancel = new CommandButton(this, QStringLiteral("Cancel"), {120, 600, 900, 375},
                                   QStringLiteral("Cancel"));
        connect(Cancel, &CommandButton::clicked, this, [this] { ++cancels; });
    }
    // Counts the call in place of the base class's own unloading.
    void Unload() override { ++closeBoxes; }

    TextBox* Box;
    CommandButton* Cancel;
    int cancels = 0;
    int closeBoxes = 0;
};

TEST(Escape, PressesTheCancelButtonOrTheCloseBoxOfADialogOnly) {
    // A disabled Cancel does not hand Escape on to the close box: the second case expects neither
    // count to move.
    const struct {
        const char* what;
        bool dialog;
        bool namesCancel;
        bool cancelEnabled;
        int cancels;
        int closeBoxes;
    } cases[] = {
        {"a dialog that names its Cancel", true, true, true, 1, 0},
        {"a dialog whose Cancel is disabled", true, true, false, 0, 0},
        {"a dialog that names none", true, false, true, 0, 1},
        {"the program's window", false, true, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EscapeForm form(c.dialog);
        if (c.namesCancel) {
            // The button is on the form in each case; without this call a dialog takes Escape to
            // its close box instead.
            form.setCancelButton(form.Cancel);
        }
        form.Cancel->setEnabled(c.cancelEnabled);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // The focus is in the text box's inner editor, so Escape has to get past it to reach the
        // form.
        form.Box->editor()->setFocus();
        QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
        EXPECT_EQ(form.cancels, c.cancels);
        EXPECT_EQ(form.closeBoxes, c.closeBoxes);
    }
}

} // namespace
} // namespace wrenfold::forms
