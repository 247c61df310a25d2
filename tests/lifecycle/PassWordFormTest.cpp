// The identification dialog as designed, and its own events, driven by the scripted user.
#include "lifecycle/PassWordForm.h"

#include "forms/CommandButton.h"
#include "forms/Label.h"
#include "forms/MessageBox.h"
#include "forms/ModalWait.h"
#include "forms/OptionButton.h"
#include "forms/TextBox.h"
#include "support/ScriptedUser.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>
#include <gtest/gtest.h>

using namespace wrenfold;
using forms::Bounds;
using test::ScriptedUser;

namespace {

// Drives the identification dialog by itself, without the rest of the start-up, so what is checked
// is what its own events do.
class PassWordFormTest : public ::testing::Test {
protected:
    // Deferred deletions are normally carried out by a running event loop, and none runs between
    // tests. Sending them here destroys the old form before the next test creates its own.
    void TearDown() override {
        passWordForm().unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Blocks until the form is hidden, either by OK, which keeps it loaded, or by Cancel and the
    // close box, which unload it. The script must therefore be queued beforehand and must end in
    // one of these, or the wait does not end.
    static void openAndWait() {
        forms::CenterForm(*passWordForm());
        passWordForm()->show();
        forms::waitUntilHidden(passWordForm().get());
    }
};

TEST_F(PassWordFormTest, IsCreatedWithItsDesignedWindowAndControls) {
    PassWordForm& form = *passWordForm();
    EXPECT_EQ(form.caption(), "Identification");
    EXPECT_EQ(form.border(), forms::Form::Border::FixedSingle);
    EXPECT_FALSE(form.showsInTaskbar());
    EXPECT_EQ(form.clientWidth(), 3885);
    EXPECT_EQ(form.clientHeight(), 1965);
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));

    EXPECT_EQ(forms::boundsOf(*form.Label1), (Bounds{240, 240, 975, 255}));
    EXPECT_EQ(form.Label1->caption(), "User Name:");
    EXPECT_EQ(form.Label1->align(), forms::Label::Align::Right);
    EXPECT_EQ(forms::boundsOf(*form.UserNameText), (Bounds{1560, 240, 2055, 285}));
    EXPECT_EQ(form.UserNameText->text(), "");
    EXPECT_EQ(forms::boundsOf(*form.Label2), (Bounds{120, 840, 1095, 255}));
    EXPECT_EQ(form.Label2->caption(), "Password:");
    EXPECT_EQ(form.Label2->align(), forms::Label::Align::Right);
    EXPECT_EQ(forms::boundsOf(*form.PasswordText), (Bounds{1560, 840, 2055, 285}));
    EXPECT_EQ(form.PasswordText->kind(), forms::TextBox::Kind::Password);
    // Looks at the inner line edit as well, because its echo mode is what hides the typed
    // characters.
    EXPECT_EQ(form.PasswordText->lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.PasswordText->text(), "");
    EXPECT_EQ(forms::boundsOf(*form.OKButton), (Bounds{960, 1440, 735, 375}));
    EXPECT_EQ(form.OKButton->caption(), "OK");
    EXPECT_EQ(forms::boundsOf(*form.CancelButton), (Bounds{2160, 1440, 735, 375}));
    EXPECT_EQ(form.CancelButton->caption(), "Cancel");
    // Cancel is the default only until something is typed; the next test follows the change to OK.
    EXPECT_EQ(form.defaultButton(), form.CancelButton);
    // The flag lies outside the client area, where it is never seen.
    EXPECT_EQ(forms::boundsOf(*form.OKnessOption), (Bounds{8520, 4440, 375, 375}));
    // With the flag at 8520 and a client width of 3885, the control starts well to the right of
    // the visible area.
    EXPECT_GE(forms::boundsOf(*form.OKnessOption).left, form.clientWidth());
    EXPECT_FALSE(form.OKnessOption->value());
}

// Each round ends with Cancel, which unloads the form, so the second box also starts from a new
// dialog with Cancel as its default.
TEST_F(PassWordFormTest, TypingInEitherBoxMakesOkTheDefaultAndEmptyingItDoesNotUndoThat) {
    for (const char* box : {"UserNameText", "PasswordText"}) {
        SCOPED_TRACE(box);
        ScriptedUser user;
        user.whenFormShown("PassWordForm")
            .typeInto(box, "a")
            .run([](QWidget*) {
                EXPECT_EQ(passWordForm()->defaultButton(), passWordForm()->OKButton);
            })
            .press(Qt::Key_Backspace)
            .run([](QWidget*) {
                // The box is empty again after Backspace, yet the default stays on OK: the change
                // goes one way for as long as the form is loaded.
                EXPECT_EQ(passWordForm()->defaultButton(), passWordForm()->OKButton);
            })
            // Enter now presses OK, which does nothing while a box is empty.
            .pressEnter()
            .run([](QWidget* window) {
                // One box was never filled and the other was emptied, so OK neither hides the
                // dialog nor sets the flag.
                EXPECT_TRUE(window->isVisible());
                EXPECT_FALSE(passWordForm()->OKnessOption->value());
            })
            .click("CancelButton");
        openAndWait();
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
    }
}

// The first click comes with an empty password and must change nothing; the second, with both
// boxes filled, hides the dialog and lets openAndWait() return.
TEST_F(PassWordFormTest, OkHidesTheDialogOnlyWithBothBoxesFilledAndKeepsWhatWasTyped) {
    ScriptedUser user;
    user.whenFormShown("PassWordForm")
        .typeInto("UserNameText", "anna")
        .click("OKButton")
        .run([](QWidget* window) { EXPECT_TRUE(window->isVisible()) << "password empty"; })
        .typeInto("PasswordText", "secret")
        .click("OKButton");
    openAndWait();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_TRUE(user.messagesSeen().isEmpty());

    // Asked before the form is touched, because passWordForm()-> creates a new form when none is
    // loaded, and the checks below would then read that one.
    ASSERT_TRUE(passWordForm().isLoaded());
    EXPECT_FALSE(passWordForm()->isVisible());
    // The flag records that OK was accepted. The form is hidden rather than unloaded, so the name
    // and the password can still be read from its boxes.
    EXPECT_TRUE(passWordForm()->OKnessOption->value());
    EXPECT_EQ(passWordForm()->UserNameText->text(), "anna");
    EXPECT_EQ(passWordForm()->PasswordText->text(), "secret");
}

// Each key is taken before the scripted user acts again, however slowly the dialog handles it:
// OK is clicked only once the whole password is in.
TEST_F(PassWordFormTest, ASlowDialogTakesEveryKeyBeforeTheNextAction) {
    // Each change of the password box now takes at least 15 ms, about 90 ms for the six letters of
    // "secret". The form created by this access is the one that openAndWait() shows later.
    QObject::connect(passWordForm()->PasswordText, &forms::TextBox::changed, passWordForm().get(),
                     [] { QThread::msleep(15); });
    ScriptedUser user;
    user.whenFormShown("PassWordForm")
        .typeInto("UserNameText", "anna")
        .typeInto("PasswordText", "secret")
        .click("OKButton");
    openAndWait();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    // A click on OK that overtook the typing would have hidden the dialog with a shorter password
    // in the box.
    EXPECT_EQ(passWordForm()->PasswordText->text(), "secret");
}

TEST_F(PassWordFormTest, CancelAndTheCloseBoxUnloadTheDialog) {
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        // Set in advance so that the false found at the end can come only from a new form and not
        // from a flag that was never changed.
        passWordForm()->OKnessOption->setValue(true);
        // A QPointer turns null when its object is destroyed, so the comparison below holds even
        // if the new form is given the old one's address.
        QPointer<PassWordForm> first = passWordForm().get();
        ScriptedUser user;
        auto& step = user.whenFormShown("PassWordForm").typeInto("UserNameText", "anna");
        if (closeBox) {
            step.clickCloseBox();
        } else {
            step.click("CancelButton");
        }
        openAndWait();
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
        EXPECT_FALSE(passWordForm().isLoaded());
        // The next touch creates it afresh with its designed values.
        EXPECT_NE(passWordForm().get(), first.data());
        EXPECT_EQ(passWordForm()->UserNameText->text(), "");
        EXPECT_FALSE(passWordForm()->OKnessOption->value());
        // Typing the name had made OK the default of the old form; the new one is back to Cancel.
        EXPECT_EQ(passWordForm()->defaultButton(), passWordForm()->CancelButton);
    }
}

// A name that would put the user's files elsewhere, or that no file can have, is refused at OK
// with a message titled by the dialog; the dialog stays, with the name, for another one.
TEST_F(PassWordFormTest, RefusesANameThatCannotNameTheUsersFiles) {
    ScriptedUser user;
    user.whenFormShown("PassWordForm")
        .typeInto("UserNameText", "../x")
        .typeInto("PasswordText", "secret")
        .click("OKButton");
    // The message is recognised by the quoted slash in its text, the character that makes "../x"
    // unusable as a name.
    user.whenMessageBox("\"/\"")
        .run([](QWidget* box) {
            EXPECT_EQ(box->windowTitle(), "Identification");
            EXPECT_EQ(static_cast<QMessageBox*>(box)->icon(), QMessageBox::Warning);
        })
        .answer(forms::msg::Ok);
    // The dialog never closed, so this step goes on with the same form after the message was
    // answered.
    user.whenFormShown("PassWordForm")
        .run([](QWidget*) {
            EXPECT_FALSE(passWordForm()->OKnessOption->value());
            EXPECT_EQ(passWordForm()->UserNameText->text(), "../x");
        })
        .click("CancelButton");
    openAndWait();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    // The single click on OK gives a single message; cancelling afterwards adds none.
    EXPECT_EQ(user.messagesSeen().size(), 1);
}

// The button drawn as the default is the one Enter presses: Tab moves the default look with the
// focus onto OK, then onto Cancel, and Enter then presses Cancel, which it shows.
TEST_F(PassWordFormTest, TheButtonDrawnAsTheDefaultIsTheOneEnterPresses) {
    // Builds a check to be run later by the script. The inner lambda copies its values because the
    // parameters of drawn are gone by the time it is called.
    auto drawn = [](bool ok, bool cancel, const char* where) {
        return [=](QWidget*) {
            SCOPED_TRACE(where);
            EXPECT_EQ(passWordForm()->OKButton->isDefault(), ok);
            EXPECT_EQ(passWordForm()->CancelButton->isDefault(), cancel);
        };
    };
    // The look goes from Cancel at creation to OK once text is typed. The first Tab puts the focus
    // on OK and changes nothing to see; the second puts it on Cancel, and the look follows.
    ScriptedUser user;
    user.whenFormShown("PassWordForm")
        .run(drawn(false, true, "at creation"))
        .typeInto("UserNameText", "anna")
        .typeInto("PasswordText", "secret")
        .run(drawn(true, false, "in the password box"))
        .press(Qt::Key_Tab)
        .run(drawn(true, false, "on OK"))
        .press(Qt::Key_Tab)
        .run(drawn(false, true, "on Cancel"))
        .pressEnter();
    openAndWait();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    // This tells the two buttons apart: with both boxes filled, OK would have hidden the form and
    // left it loaded.
    EXPECT_FALSE(passWordForm().isLoaded()) << "Enter pressed Cancel, which unloads the dialog";
}

} // namespace
