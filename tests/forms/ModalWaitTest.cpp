// The dialog pattern, driven by the scripted user: the wait returns when the dialog hides or
// goes, and a dialog that was unloaded comes back with its designed values.
#include "SampleForms.h"

#include "forms/FormSlot.h"
#include "forms/MessageBox.h"
#include "forms/ModalWait.h"
#include "support/ScriptedUser.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace wrenfold;
using test::HidingDialog;
using test::SampleDialog;
using test::ScriptedUser;

namespace {

class ModalWait : public ::testing::Test {
protected:
    void TearDown() override { test::deletePendingForms(); }

    // Centre, show, wait: the pattern every dialog follows.
    template <class T> void openAndWait(forms::FormSlot<T>& slot) {
        forms::CenterForm(*slot);
        slot->show();
        forms::waitUntilHidden(slot.get());
    }
};

TEST_F(ModalWait, ReturnsWhenTheDialogHidesItselfWhichKeepsItsValues) {
    forms::FormSlot<SampleDialog> dialog;
    ScriptedUser user;
    user.whenFormShown("SampleDialog")
        .typeInto("UserNameText", "anna")
        .typeInto("PasswordText", "secret")
        .click("OKButton");

    openAndWait(dialog);

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    ASSERT_TRUE(dialog.isLoaded());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->OKnessOption->value());
    EXPECT_EQ(dialog->UserNameText->text(), "anna");
    EXPECT_EQ(dialog->loads, 1);

    // Shown again, it still holds what the user left in it.
    ScriptedUser again;
    again.whenFormShown("SampleDialog").run([](QWidget* window) {
        EXPECT_EQ(static_cast<SampleDialog*>(window)->UserNameText->text(), "anna");
    });
    again.whenFormShown("SampleDialog").click("OKButton");
    openAndWait(dialog);
    EXPECT_TRUE(again.finished()) << again.report().toStdString();
    EXPECT_EQ(dialog->loads, 1);
}

TEST_F(ModalWait, CloseBoxUnloadsTheDialogAndTheNextTouchCreatesItAfresh) {
    forms::FormSlot<SampleDialog> dialog;
    QPointer<SampleDialog> first = dialog.get();
    first->OKnessOption->setValue(true);
    ScriptedUser user;
    user.whenFormShown("SampleDialog").typeInto("UserNameText", "anna").clickCloseBox();

    openAndWait(dialog);

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_FALSE(dialog.isLoaded());
    EXPECT_EQ(dialog.loaded(), nullptr);
    // The designed values: what the user typed and the flag the code set are gone.
    EXPECT_EQ(dialog->UserNameText->text(), "");
    EXPECT_FALSE(dialog->OKnessOption->value());
    EXPECT_TRUE(dialog->CancelButton->isDefault());
    EXPECT_NE(dialog.get(), first.data());
    EXPECT_EQ(dialog->loads, 1);
    test::deletePendingForms();
    EXPECT_TRUE(first.isNull()) << "the unloaded form is destroyed";
}

TEST_F(ModalWait, EnterBeforeTypingPressesTheDefaultCancelWhichUnloadsFromItsOwnHandler) {
    forms::FormSlot<SampleDialog> dialog;
    ScriptedUser user;
    user.whenFormShown("SampleDialog").pressEnter();

    openAndWait(dialog);

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_FALSE(dialog.isLoaded());
}

TEST_F(ModalWait, EnterAfterTypingPressesOkWhichTypingMadeTheDefault) {
    forms::FormSlot<SampleDialog> dialog;
    ScriptedUser user;
    user.whenFormShown("SampleDialog")
        .typeInto("UserNameText", "anna")
        .typeInto("PasswordText", "pw")
        .pressEnter();

    openAndWait(dialog);

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    ASSERT_TRUE(dialog.isLoaded());
    EXPECT_TRUE(dialog->OKnessOption->value());
}

TEST_F(ModalWait, AFormMayMakeItsCloseBoxHideItInstead) {
    forms::FormSlot<HidingDialog> dialog;
    ScriptedUser user;
    user.whenFormShown("HidingDialog").typeInto("OwnerText", "Anna Smith").clickCloseBox();

    openAndWait(dialog);

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    ASSERT_TRUE(dialog.isLoaded());
    EXPECT_EQ(dialog->unloadEvents, 1);
    EXPECT_EQ(dialog->OwnerText->text(), "Anna Smith");
}

TEST_F(ModalWait, ReturnsWhenTheFormIsDestroyedWhileItWaits) {
    auto* form = new SampleDialog();
    ScriptedUser user;
    user.whenFormShown("SampleDialog").run([](QWidget* window) { window->deleteLater(); });
    form->show();
    QPointer<SampleDialog> watched = form;

    forms::waitUntilHidden(form);

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_TRUE(watched.isNull());
}

TEST_F(ModalWait, ReturnsAtOnceForAHiddenOrMissingForm) {
    // A wait that did not return at once would wait until the watchdog destroys the form (the
    // wait returns for a form that is gone), and is seen instead of hanging the test.
    auto* hidden = new SampleDialog();
    bool stillWaiting = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        stillWaiting = true;
        delete hidden;
        hidden = nullptr;
    });
    watchdog.start(2000);
    forms::waitUntilHidden(hidden);
    EXPECT_FALSE(stillWaiting) << "the wait for a hidden form did not return at once";
    watchdog.stop();
    delete hidden;
    forms::waitUntilHidden(nullptr);
}

TEST_F(ModalWait, MessageBoxOpenedFromTheDialogIsAnsweredByTheNextStep) {
    // The dialog's OK asks first; the wait holds through the nested message box.
    forms::FormSlot<HidingDialog> dialog;
    QObject::connect(dialog->OwnerText, &forms::TextBox::keyDown, dialog.get(),
                     [&dialog](int key, Qt::KeyboardModifiers) {
                         if (key == Qt::Key_Return && forms::msgBox("Keep it?", forms::msg::YesNo,
                                                                    "Anna") == forms::msg::Yes) {
                             dialog->hide();
                         }
                     });
    ScriptedUser user;
    user.whenFormShown("HidingDialog").typeInto("OwnerText", "x").pressEnter();
    user.whenMessageBox("Keep it?").answer(forms::msg::No);
    user.whenFormShown("HidingDialog").pressEnter();
    user.whenMessageBox("Keep it?").answer(forms::msg::Yes);

    openAndWait(dialog);

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_EQ(user.messagesSeen(), QStringList({"Keep it?", "Keep it?"}));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ModalWait, DisabledFormTakesNoInputFromTheUser) {
    // The step waits until the form can take input: while it is disabled, nothing is typed.
    forms::FormSlot<HidingDialog> dialog;
    dialog->setEnabled(false);
    QTimer::singleShot(150, dialog.get(), [&dialog] {
        EXPECT_EQ(dialog->OwnerText->text(), "");
        dialog->setEnabled(true);
    });
    ScriptedUser user;
    user.whenFormShown("HidingDialog").typeInto("OwnerText", "typed").clickCloseBox();

    openAndWait(dialog);

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_EQ(dialog->OwnerText->text(), "typed");
}

} // namespace
