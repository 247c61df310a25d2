// The forms layer's tree for assistive technology on a small form of its own: which controls a
// window and a frame list, the roles of forms, and a picture box that serves as a button.
#include "forms/AccessibleTree.h"

#include "forms/Form.h"
#include "forms/Frame.h"
#include "forms/Label.h"
#include "forms/OptionButton.h"
#include "forms/PictureBox.h"
#include "forms/ProgressDialog.h"

#include <QAccessible>
#include <QKeySequence>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

using namespace wrenfold;

namespace {

// Shown: Seen, Group with InGroup; never seen: Hidden, Outside (beyond the client area),
// HiddenGroup with its Inner, and HiddenInGroup.
class TreeForm : public forms::Form {
public:
    // Three separate things keep a control out of the tree here. Hidden and HiddenInGroup are
    // hidden themselves. Outside stays visible, but its left edge at 5000 lies beyond the client
    // width of 3000. Inner is neither hidden nor moved, and drops out because its frame is hidden.
    // Moving a control or widening the client area can therefore change what the tests expect.
    TreeForm() : Form("TreeForm") {
        setClientSize(3000, 2000);
        new forms::Label(this, "Seen", {120, 120, 900, 255}, "Seen");
        auto* hidden = new forms::Label(this, "Hidden", {120, 480, 900, 255}, "Hidden");
        hidden->setVisible(false);
        new forms::OptionButton(this, "Outside", {5000, 120, 375, 375});
        auto* group = new forms::Frame(this, "Group", {120, 840, 2400, 900}, "Group");
        new forms::OptionButton(group, "InGroup", {120, 300, 900, 255}, "Yes");
        auto* hiddenInGroup =
            new forms::OptionButton(group, "HiddenInGroup", {1200, 300, 900, 255}, "No");
        hiddenInGroup->setVisible(false);
        auto* hiddenGroup = new forms::Frame(this, "HiddenGroup", {5000, 840, 900, 900}, "Away");
        hiddenGroup->setVisible(false);
        new forms::OptionButton(hiddenGroup, "Inner", {120, 300, 600, 255}, "Inner");
    }
};

// Walks the accessible children by index and returns their object names in tree order. On the way
// it checks that indexOfChild gives back the index a child was fetched by. That check does not
// stop the walk, so the caller still gets the whole list to compare. The widget must have an
// accessible interface and the children must have objects behind them, since neither pointer is
// tested.
QStringList childNames(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    QStringList names;
    for (int i = 0; i < face->childCount(); ++i) {
        names << face->child(i)->object()->objectName();
        EXPECT_EQ(face->indexOfChild(face->child(i)), i);
    }
    return names;
}

TEST(AccessibleTree, AWindowAndAFrameListOnlyTheControlsAPersonSees) {
    TreeForm form;
    form.show();
    // The tree depends on what is visible, so the form has to be on the screen before its children
    // are counted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(childNames(&form), (QStringList{"Seen", "Group"}));
    auto* group = form.control<forms::Frame>("Group");
    EXPECT_EQ(childNames(group), QStringList{"InGroup"});
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(group);
    EXPECT_EQ(frame->role(), QAccessible::Grouping);
    EXPECT_EQ(frame->text(QAccessible::Name), "Group");

    // A control shown later joins the tree; one hidden leaves it.
    form.control("Hidden")->setVisible(true);
    // The names come in the order the controls were created: Hidden was made after Seen and before
    // Group, so it now heads the list.
    form.control("Seen")->setVisible(false);
    EXPECT_EQ(childNames(&form), (QStringList{"Hidden", "Group"}));
}

TEST(AccessibleTree, AFormIsTheProgramsWindowOrADialogNamedByItsCaption) {
    forms::Form form(QStringLiteral("SomeForm"));
    form.setCaption(QStringLiteral("Some caption"));
    // The form is not shown in this test; role and name have to be right without a window on the
    // screen.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&form);
    EXPECT_EQ(face->role(), QAccessible::Window);
    EXPECT_EQ(face->text(QAccessible::Name), "Some caption");
    form.setShowInTaskbar(false);
    // The same interface is asked again, so the role has to follow the form's present settings,
    // not those at the time of the query.
    EXPECT_EQ(face->role(), QAccessible::Dialog);
    // Back in the taskbar first, so that the border alone accounts for the second Dialog.
    form.setShowInTaskbar(true);
    form.setBorder(forms::Form::Border::FixedDialog);
    EXPECT_EQ(face->role(), QAccessible::Dialog);
}

TEST(AccessibleTree, TheProgressDialogIsADialogNamedByItsTitle) {
    forms::Form owner(QStringLiteral("Owner"));
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    forms::ProgressDialog progress(QStringLiteral("Saving"), QStringLiteral("Anna"), &owner);
    // The dialog is made inside ProgressDialog, so the test reaches it by its object name among
    // the owner's descendants.
    QWidget* dialog = owner.findChild<QWidget*>(QString::fromLatin1(forms::ProgressDialogName));
    ASSERT_NE(dialog, nullptr);
    QTest::qWait(450); // it shows itself once the work has lasted a moment
    progress.setFraction(0.5);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(dialog);
    EXPECT_EQ(face->role(), QAccessible::Dialog);
    EXPECT_EQ(face->text(QAccessible::Name), "Anna");
    // As an object the dialog belongs to the owner, as findChild has just shown, yet the owner's
    // accessible children must leave it out.
    EXPECT_FALSE(childNames(&owner).contains(forms::ProgressDialogName)) << "a window of its own";
}

// A picture box is a picture until it serves as a button; its press is then the left button's.
TEST(AccessibleTree, APictureBoxThatServesAsAButtonIsPressedLikeTheLeftButton) {
    forms::Form form(QStringLiteral("ArrowForm"));
    form.setClientSize(3000, 2000);
    auto* box = new forms::PictureBox(&form);
    QPixmap picture(17, 17);
    picture.fill(Qt::blue);
    box->setPicture(picture);
    box->setAccessibleName(QStringLiteral("Page Forward"));
    std::vector<int> presses;
    QObject::connect(box, &forms::PictureBox::mouseDown,
                     [&](int button) { presses.push_back(button); });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
    const QString press = QAccessibleActionInterface::pressAction();
    EXPECT_EQ(face->role(), QAccessible::Graphic);
    // The press action is not offered before setButton, so a plain picture does not announce
    // itself as something to press.
    EXPECT_FALSE(face->actionInterface()->actionNames().contains(press));

    // The interface fetched before this call is kept: switching the box to a button must change
    // its role, actions and key binding in place.
    box->setButton(true, QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    EXPECT_EQ(face->role(), QAccessible::PushButton);
    EXPECT_EQ(face->text(QAccessible::Name), "Page Forward");
    EXPECT_EQ(face->actionInterface()->keyBindingsForAction(press), QStringList{"Ctrl+PgDown"});
    face->actionInterface()->doAction(press);
    EXPECT_TRUE(presses.empty()) << "pressed once the action has returned";
    // The press arrives through the event loop, so the test has to let events run. The wait ends
    // as soon as one press is recorded, and fails after 1000 ms without one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !presses.empty(); }, 1000));
    EXPECT_EQ(presses, std::vector<int>{forms::LeftButtonValue});

    box->setVisible(false); // a hidden box takes no presses
    face->actionInterface()->doAction(press);
    // Gives a press that was wrongly queued time to arrive; without the wait the count would still
    // be 1 and prove nothing.
    QTest::qWait(50);
    EXPECT_EQ(presses.size(), 1u);
}

} // namespace
