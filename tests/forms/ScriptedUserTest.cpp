// The scripted user itself: popup menus, list double-clicks, and a script that cannot finish.
#include "SampleForms.h"

#include "forms/FormSlot.h"
#include "forms/InputBox.h"
#include "forms/MessageBox.h"
#include "forms/ModalWait.h"
#include "support/ScriptedUser.h"

#include <QListWidget>
#include <QMenu>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace wrenfold;
using test::ScriptedUser;

namespace {

// A borderless window whose right button opens a popup menu, like the main window.
class MenuForm : public forms::Form {
public:
    // Builds the menu and the list, and records what reaches them in chosen and doubleClicked, in
    // the order it happens, so a test can compare whole sequences.
    MenuForm() : Form("MenuForm") {
        setBorder(Border::None);
        setClientSize(6270, 7470);
        Menu = new QMenu(this);
        for (const char* name : {"MnuFirstEntry", "MnuSearch", "MnuExit"}) {
            // The label drops the first three characters, so MnuSearch reads Search; the object
            // name and the entries in chosen keep the whole name.
            QAction* item = Menu->addAction(QString(name).mid(3));
            item->setObjectName(name);
            // Capturing the pointer by value is enough: it points to a string literal, which
            // outlives the loop and the form.
            connect(item, &QAction::triggered, this, [this, name] { chosen.append(name); });
        }
        Menu->actions()[0]->setEnabled(false);
        connect(this, &Form::mouseDown, this, [this](Qt::MouseButton button) {
            if (button == Qt::RightButton) {
                // exec runs its own event loop and returns only when the menu closes, so the mouse
                // handler is still on the stack while the script chooses an entry.
                Menu->exec(mapToGlobal(QPoint(20, 20)));
            }
        });
        DateList = new QListWidget(this);
        DateList->setObjectName("DateList");
        DateList->setGeometry(10, 200, 300, 200);
        DateList->addItems({"Monday", "Tuesday", "Wednesday"});
        connect(DateList, &QListWidget::itemDoubleClicked, this,
                [this](QListWidgetItem* item) { doubleClicked.append(item->text()); });
    }
    QMenu* Menu;
    QListWidget* DateList;
    QStringList chosen;
    QStringList doubleClicked;
};

TEST(ScriptedUser, ChoosesFromAPopupMenuOpenedByTheRightButton) {
    MenuForm form;
    form.show();
    ScriptedUser user;
    user.whenFormShown("MenuForm").click("", Qt::RightButton, QPoint(400, 50));
    user.whenPopupMenu().choose("MnuSearch");
    user.whenFormShown("MenuForm").click("", Qt::RightButton, QPoint(400, 50));
    user.whenPopupMenu().choose("MnuExit");
    EXPECT_TRUE(user.runUntilFinished()) << user.report().toStdString();
    // Lets events still queued after the last choice be handled before the form is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(form.chosen, QStringList({"MnuSearch", "MnuExit"}));
    EXPECT_FALSE(form.Menu->isVisible());
}

TEST(ScriptedUser, DoubleClickOnAListIsAClickThenADoubleClickAtTheSamePoint) {
    MenuForm form;
    form.show();
    const QRect row = form.DateList->visualItemRect(form.DateList->item(1));
    // visualItemRect answers in the viewport's coordinates, but the script aims at the list
    // itself, so the point is mapped from one to the other. Rows count from 0: item 1 is Tuesday.
    const QPoint at = form.DateList->viewport()->mapTo(form.DateList, row.center());
    ScriptedUser user;
    user.whenFormShown("MenuForm").doubleClick("DateList", at);
    EXPECT_TRUE(user.runUntilFinished()) << user.report().toStdString();
    EXPECT_EQ(form.doubleClicked, QStringList{"Tuesday"});
    EXPECT_EQ(form.DateList->currentRow(), 1);
}

TEST(ScriptedUser, InputGoesNowhereWhileAMessageBoxBlocksTheForm) {
    // The QWindow overloads respect modality: keys sent to a form behind a message box are
    // dropped, as a person's would be.
    forms::FormSlot<test::HidingDialog> dialog;
    test::showExposed(*dialog);
    // With the focus on OwnerText, a key that did get through would show up in its text; otherwise
    // the empty text at the end would prove little.
    dialog->OwnerText->setFocus();
    ScriptedUser user;
    user.whenMessageBox().run([&dialog](QWidget*) {
        // Going over a std::string leaves out the terminating null that a range-for over the bare
        // literal would send as a sixth key.
        for (char c : std::string("typed")) {
            QTest::keyClick(dialog->windowHandle(), c);
        }
    });
    user.whenMessageBox().answer(forms::msg::Ok);
    // This call blocks until the box is answered, so the steps have to be scripted before it, and
    // both run inside it.
    forms::msgBox("Wait", forms::msg::OkOnly, "Anna");
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_EQ(dialog->OwnerText->text(), "");
}

TEST(ScriptedUser, AScriptThatCannotFinishFailsTheTestAndFreesTheWait) {
    // The macro passes only if the block raises exactly one non-fatal failure containing the given
    // text, so a failing EXPECT inside it would be a second one and fail the test.
    EXPECT_NONFATAL_FAILURE(
        {
            forms::FormSlot<test::SampleDialog> dialog;
            ScriptedUser user(std::chrono::milliseconds(200));
            user.whenFormShown("NoSuchForm").click("OKButton");
            dialog->show();
            forms::waitUntilHidden(dialog.get()); // would wait for ever without the timeout
            EXPECT_TRUE(user.timedOut());
            EXPECT_FALSE(user.finished());
            EXPECT_TRUE(user.report().contains("never reached: when NoSuchForm is shown"));
        },
        "the scripted user timed out");
}

TEST(ScriptedUser, TimeoutAlsoAnswersAMessageBoxNobodyExpected) {
    // The script waits for another text, so only the timeout can end this box; the Yes it holds
    // must not be used, and the call returns No.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUser user(std::chrono::milliseconds(200));
            user.whenMessageBox("something else").answer(forms::msg::Yes);
            EXPECT_EQ(forms::msgBox("Unexpected", forms::msg::YesNo, "Anna"), forms::msg::No);
            EXPECT_EQ(user.messagesSeen(), QStringList{"Unexpected"});
        },
        "message box: \"Unexpected\"");
}

} // namespace

namespace {

TEST(ScriptedUser, AnActionRunsToItsEndBeforeTheNextOneStarts) {
    // Typing pumps events after every key; the next action must still wait for all of them.
    const QString text = QString("a long line of text typed key by key ").repeated(8);
    ScriptedUser user;
    user.whenInputBox().type(text).pressOk();
    EXPECT_EQ(forms::inputBox("Type", "Anna"), text);
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
}

} // namespace
