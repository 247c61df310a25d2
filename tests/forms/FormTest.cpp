// Forms: places and sizes in twips, window state, centring, the default button, borders.
#include "SampleForms.h"

#include "forms/Controls.h"
#include "forms/FormSlot.h"
#include "forms/ModalWait.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace wrenfold;
using forms::Bounds;
using forms::Form;

namespace {

// Unloaded forms are destroyed later, not at once; clearing them after each test keeps them out of
// the next.
class FormTest : public ::testing::Test {
protected:
    void TearDown() override { test::deletePendingForms(); }
};

TEST_F(FormTest, TwipsAreFifteenToAPixelRoundedToTheNearest) {
    struct Case {
        int twips;
        int pixels;
    };
    // The cases sit on both sides of the halfway point: 22 twips are 1.47 pixels and give 1, 23
    // are 1.53 and give 2. Negative values round to the nearest too: -8 gives -1 and -7 gives 0.
    for (const Case& c : {Case{0, 0}, Case{7, 0}, Case{8, 1}, Case{15, 1}, Case{22, 1}, Case{23, 2},
                          Case{3885, 259}, Case{1965, 131}, Case{-8, -1}, Case{-7, 0}}) {
        EXPECT_EQ(forms::twipsToPixels(c.twips), c.pixels) << c.twips;
    }
    EXPECT_EQ(forms::pixelsToTwips(259), 3885);
    EXPECT_EQ(forms::pixelsToTwips(-2), -30);
}

TEST_F(FormTest, ClientSizeAndControlPlacesAreInTwips) {
    test::SampleDialog dialog;
    // 3885 / 15 = 259 and 1965 / 15 = 131. The text box goes the same way: 1560, 240, 2055 and 285
    // twips become 104, 16, 137 and 19 pixels, and come back without loss because they are
    // multiples of 15.
    EXPECT_EQ(dialog.QWidget::size(), QSize(259, 131));
    EXPECT_EQ(dialog.clientWidth(), 3885);
    EXPECT_EQ(dialog.clientHeight(), 1965);
    EXPECT_EQ(dialog.UserNameText->geometry(), QRect(104, 16, 137, 19));
    EXPECT_EQ(forms::boundsOf(*dialog.UserNameText), (Bounds{1560, 240, 2055, 285}));

    dialog.setPosition(1500, 3000);
    EXPECT_EQ(dialog.pos(), QPoint(100, 200));
    EXPECT_EQ(dialog.left(), 1500);
    EXPECT_EQ(dialog.top(), 3000);
    // Moves one edge only: the top set before must survive.
    dialog.setLeft(45);
    EXPECT_EQ(dialog.bounds().left, 45);
    EXPECT_EQ(dialog.bounds().top, 3000);
}

TEST_F(FormTest, OuterSizeOfAShownFormIncludesItsFrame) {
    test::SampleDialog dialog;
    // The frame belongs to the window system, so its size is known only once the window is on the
    // screen.
    test::showExposed(dialog);
    const QRect frame = dialog.frameGeometry();
    EXPECT_EQ(dialog.outerWidth(), forms::pixelsToTwips(frame.width()));
    EXPECT_EQ(dialog.outerHeight(), forms::pixelsToTwips(frame.height()));
    // Not strictly greater, since a platform that draws no frame gives equal widths.
    EXPECT_GE(dialog.outerWidth(), dialog.clientWidth());
}

TEST_F(FormTest, AHiddenFormSetMinimisedShowsMinimised) {
    test::SampleDialog dialog;
    // Setting the state must not show the form by itself; it is kept and takes effect at the next
    // show.
    dialog.setMinimised(true);
    EXPECT_FALSE(dialog.isVisible());
    test::showExposed(dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isMinimised());
    EXPECT_TRUE(dialog.windowState().testFlag(Qt::WindowMinimized));

    dialog.setMinimised(false);
    EXPECT_FALSE(dialog.isMinimised());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(FormTest, CenterFormCentresByOuterSizeAndPumpsEvents) {
    test::SampleDialog dialog;
    test::showExposed(dialog);
    bool pumped = false;
    // A zero timer fires only when events are processed. Nothing else between here and the check
    // does that, so pumped proves that CenterForm did.
    QTimer::singleShot(0, &dialog, [&pumped] { pumped = true; });

    forms::CenterForm(dialog);

    const int wantLeft = (forms::screenWidth() - dialog.outerWidth()) / 2;
    const int wantTop = (forms::screenHeight() - dialog.outerHeight()) / 2;
    // Halving and rounding to whole pixels can move the result, so one pixel, 15 twips, is allowed
    // either way.
    EXPECT_NEAR(dialog.left(), wantLeft, forms::TwipsPerPixel);
    EXPECT_NEAR(dialog.top(), wantTop, forms::TwipsPerPixel);
    EXPECT_TRUE(pumped) << "CenterForm lets pending events run";
    EXPECT_EQ(dialog.pos(), dialog.frameGeometry().topLeft());
}

TEST_F(FormTest, CenterFormLeavesAMinimisedFormWhereItIs) {
    test::SampleDialog dialog;
    // Both numbers are multiples of 15 (195 and 64 pixels), so the checks below can ask for exact
    // values.
    dialog.setPosition(2925, 960);
    dialog.setMinimised(true);
    forms::CenterForm(dialog);
    EXPECT_EQ(dialog.left(), 2925);
    EXPECT_EQ(dialog.top(), 960);
}

// A plain form (no dialog) with a default button and one control of each kind.
class EnterForm : public Form {
public:
    // The controls are made in the order Tab is expected to visit them. InFrame is a child of
    // Group and its place is relative to it, which gives the tests a control that is not directly
    // on the form. The two counters record which button was pressed.
    EnterForm() : Form("EnterForm") {
        setClientSize(6000, 4000);
        OneLine = new forms::TextBox(this, "OneLine", {100, 100, 2000, 285});
        Password = new forms::TextBox(this, "Password", {100, 500, 2000, 285},
                                      forms::TextBox::Kind::Password);
        Page = new forms::TextBox(this, "Page", {100, 900, 2000, 1000},
                                  forms::TextBox::Kind::ManyLines);
        Option = new forms::OptionButton(this, "Option", {100, 2000, 1000, 255}, "Option");
        Group = new forms::Frame(this, "Group", {3000, 100, 2500, 1500}, "Group");
        InFrame = new forms::TextBox(Group, "InFrame", {120, 360, 2000, 285});
        First = new forms::CommandButton(this, "First", {100, 3000, 1000, 375}, "First");
        Second = new forms::CommandButton(this, "Second", {1500, 3000, 1000, 375}, "Second");
        connect(First, &forms::CommandButton::clicked, this, [this] { ++firstClicks; });
        connect(Second, &forms::CommandButton::clicked, this, [this] { ++secondClicks; });
        First->setDefault(true);
    }

    forms::TextBox* OneLine;
    forms::TextBox* Password;
    forms::TextBox* Page;
    forms::OptionButton* Option;
    forms::Frame* Group;
    forms::TextBox* InFrame;
    forms::CommandButton* First;
    forms::CommandButton* Second;
    int firstClicks = 0;
    int secondClicks = 0;
};

// What Enter presses is what is drawn as the default: the default button, or the command
// button with the focus, or nothing from a many-line box.
TEST_F(FormTest, EnterPressesTheButtonDrawnAsTheDefault) {
    struct Case {
        // A control's name, or the form's own name to put the focus on the form itself.
        const char* focus;
        Qt::Key key;
        const char* drawn; // the one button drawn as the default, or ""
        int firstClicks;
        int secondClicks;
    };
    const Case cases[] = {
        {"OneLine", Qt::Key_Return, "First", 1, 0},
        {"OneLine", Qt::Key_Enter, "First", 1, 0},
        {"Password", Qt::Key_Return, "First", 1, 0},
        {"Option", Qt::Key_Return, "First", 1, 0},
        {"InFrame", Qt::Key_Return, "First", 1, 0},
        {"EnterForm", Qt::Key_Return, "First", 1, 0},
        {"Page", Qt::Key_Return, "", 0, 0},
        // A focused command button is pressed itself, and drawn as the default meanwhile.
        {"Second", Qt::Key_Return, "Second", 0, 1},
        {"First", Qt::Key_Return, "First", 1, 0},
    };
    for (const Case& c : cases) {
        // A new form for each case, so the counters start at zero and no focus is left over.
        EnterForm form;
        test::showExposed(form);
        form.activateWindow();
        QWidget* focus = form.objectName() == c.focus ? &form : form.control(c.focus);
        ASSERT_NE(focus, nullptr) << c.focus;
        focus->setFocus();
        // Lets the focus change be handled before the test asks which button is drawn as the
        // default.
        QCoreApplication::processEvents();
        EXPECT_EQ(form.First->isDefault(), QString(c.drawn) == "First") << c.focus;
        EXPECT_EQ(form.Second->isDefault(), QString(c.drawn) == "Second") << c.focus;
        // A focused Second is drawn as the default and pressed by Enter, but that is passing: the
        // form's own default is still First.
        EXPECT_EQ(form.defaultButton(), form.First) << "the form's default stays";
        // Qt reports the Enter key of the number pad as Key_Enter with the keypad modifier, and
        // the main one as Key_Return without it.
        const Qt::KeyboardModifiers mods =
            c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        // Sent to the window and not to a widget, so that the key takes its normal way through the
        // control with the focus.
        QTest::keyClick(form.windowHandle(), c.key, mods);
        EXPECT_EQ(form.firstClicks, c.firstClicks) << c.focus;
        EXPECT_EQ(form.secondClicks, c.secondClicks) << c.focus;
        if (QString(c.focus) == "Page") {
            EXPECT_EQ(form.Page->text(), "\n") << "Enter breaks the line in a many-line box";
        }
    }
}

TEST_F(FormTest, MakingOneButtonTheDefaultTakesTheRoleFromTheOther) {
    EnterForm form;
    test::showExposed(form);
    // The focus has to be off the command buttons, since a focused one is drawn as the default
    // whatever role it has.
    form.OneLine->setFocus();
    EXPECT_TRUE(form.First->isDefault());
    EXPECT_FALSE(form.Second->isDefault());

    // The form has one default at a time: giving the role to Second takes it from First without a
    // call on First.
    form.Second->setDefault(true);
    EXPECT_FALSE(form.First->isDefault());
    EXPECT_TRUE(form.Second->isDefault());
    EXPECT_EQ(form.defaultButton(), form.Second);
    QTest::keyClick(form.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(form.firstClicks, 0);
    EXPECT_EQ(form.secondClicks, 1);

    // No default button: Enter presses nothing.
    form.Second->setDefault(false);
    // Taking the role from Second does not give it back to First. The counts below are still those
    // of the earlier press.
    EXPECT_EQ(form.defaultButton(), nullptr);
    QTest::keyClick(form.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(form.firstClicks, 0);
    EXPECT_EQ(form.secondClicks, 1);
}

TEST_F(FormTest, TabMovesThroughTheControlsOnceEach) {
    EnterForm form;
    test::showExposed(form);
    form.activateWindow();
    form.OneLine->setFocus();
    QTest::keyClick(form.windowHandle(), Qt::Key_Tab);
    // The focus lands on the editor inside the text box. One Tab for each control shows that the
    // box around the editor is not a stop of its own.
    EXPECT_EQ(QApplication::focusWidget(), form.Password->editor());
    QTest::keyClick(form.windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.Page->editor());
    QTest::keyClick(form.windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.Option) << "Tab leaves a many-line box";
}

TEST_F(FormTest, EnterDoesNotPressADisabledDefaultButtonOrReachADisabledForm) {
    EnterForm form;
    test::showExposed(form);
    form.OneLine->setFocus();
    // A disabled default button keeps Enter from pressing anything; Second does not step in.
    form.First->setEnabled(false);
    QTest::keyClick(form.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(form.firstClicks, 0);

    form.First->setEnabled(true);
    // The button is enabled again here, so it is the disabled form alone that stops the key.
    form.setEnabled(false);
    QTest::keyClick(form.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(form.firstClicks, 0);
}

// ---- Dialogs belong to the program's window ----

// Sees whether a window was made active.
class ActivationSeen : public QObject {
public:
    // Watches from outside as an event filter, so the window under test needs no changes. The
    // watcher has to be made after the activations that should not count.
    explicit ActivationSeen(QWidget& window) { window.installEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Once true it stays true, even if the window loses the activation again at once.
        // Returning false lets the event go on to the window.
        seen = seen || event->type() == QEvent::WindowActivate;
        return false;
    }
};

// Sees whether a window was minimised.
class MinimisedSeen : public QObject {
public:
    explicit MinimisedSeen(QWidget& window) { window.installEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The same event comes when a window is restored, so the state is checked too. The cast
        // holds because the constructor installs the filter on a QWidget only.
        seen = seen || (event->type() == QEvent::WindowStateChange &&
                        static_cast<QWidget*>(watched)->isMinimized());
        return false;
    }
};

// A dialog shown while the program's window (a form with a task-bar button) is on the screen is
// transient for that window: it stays above it. Before that window is shown, or while it is
// minimised (the progress of the save at exit), a dialog stands alone.
TEST_F(FormTest, ADialogShownOverTheProgramsWindowBelongsToIt) {
    // Made but not shown yet, so the first dialog finds no window on the screen to belong to.
    EnterForm main;
    {
        test::SampleDialog alone;
        test::showExposed(alone);
        EXPECT_EQ(alone.windowHandle()->transientParent(), nullptr);
    }
    test::showExposed(main);
    test::SampleDialog single; // a fixed single border without a task-bar button
    test::HidingDialog fixed;  // a dialog border
    for (Form* dialog : {static_cast<Form*>(&single), static_cast<Form*>(&fixed)}) {
        SCOPED_TRACE(dialog->name().toStdString());
        test::showExposed(*dialog);
        // The link is between the QWindows, which is what the window system goes by when it keeps
        // the dialog above.
        EXPECT_EQ(dialog->windowHandle()->transientParent(), main.windowHandle());
        EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::CustomizeWindowHint));
        // Hidden so that single can be shown once more below; the owner is chosen anew at each
        // show.
        dialog->hide();
    }
    main.setMinimised(true);
    // The same dialog belonged to main a moment ago. With main minimised it must stand alone, or
    // it would be hidden along with its owner.
    test::showExposed(single);
    EXPECT_EQ(single.windowHandle()->transientParent(), nullptr);
}

// A window manager that minimises a dialog (and the window it belongs to with it) would leave
// the program waiting on a dialog that nothing brings back: both are restored. The program's
// own minimising of a dialog stands.
TEST_F(FormTest, ADialogMinimisedByTheWindowManagerComesBackWithItsWindow) {
    EnterForm main;
    test::showExposed(main);
    test::SampleDialog dialog;
    test::showExposed(dialog);
    // Puts the window in the state it has while the program waits on a dialog.
    main.setEnabled(false);
    MinimisedSeen seen(dialog);
    // Goes through the QWindow, as a window manager's change arrives, and not through
    // setMinimised, which would count as the program's own wish.
    main.windowHandle()->setWindowStates(Qt::WindowMinimized);
    dialog.windowHandle()->setWindowStates(Qt::WindowMinimized);
    // Without this wait the next check could pass before the dialog had been minimised at all.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.seen; })) << "the dialog was not minimised";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isMinimised() && !main.isMinimised(); }))
        << "dialog minimised " << dialog.isMinimised() << ", window " << main.isMinimised();
    EXPECT_TRUE(dialog.isVisible());

    QTest::qWait(20); // the window system has done restoring
    // The program's own call, so here the dialog must still be minimised after the wait.
    dialog.setMinimised(true);
    QTest::qWait(20);
    EXPECT_TRUE(dialog.isMinimised());
}

// A click on the window that waits on a dialog (disabled meanwhile) activates it; the dialog is
// brought to the front and made active instead.
TEST_F(FormTest, ActivatingTheWindowThatWaitsOnADialogBringsUpTheDialog) {
    EnterForm main;
    test::showExposed(main);
    test::SampleDialog dialog;
    test::showExposed(dialog);
    main.setEnabled(false);
    // Installed after both windows are up, so that activations from showing them do not count.
    ActivationSeen seen(main);
    main.activateWindow();
    // The dialog may well be active already, so the test first makes sure that main did get the
    // activation and then that it was passed on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.seen; })) << "the window was not activated";
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));

    // A window that takes input keeps the activation.
    main.setEnabled(true);
    main.activateWindow();
    // Time for the activation to be passed to the dialog, which must not happen while main is
    // enabled.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeWindow(), &main);
}

TEST_F(FormTest, BorderKinds) {
    // border and taskbar go into the form; the rest is what the form should make of them.
    struct Case {
        Form::Border border;
        bool taskbar;
        bool fixedSize;
        bool titleBar;
        bool minMax;
    };
    const Case cases[] = {
        {Form::Border::Sizable, true, false, true, true},
        {Form::Border::None, true, false, false, false},
        {Form::Border::FixedSingle, true, true, true, false},
        {Form::Border::FixedSingle, false, true, true, false},
        {Form::Border::FixedDialog, true, true, true, false},
    };
    for (const Case& c : cases) {
        Form form("BorderForm");
        form.setShowInTaskbar(c.taskbar);
        form.setBorder(c.border);
        form.setClientSize(3000, 1500);
        const Qt::WindowFlags flags = form.windowFlags();
        const int kind = static_cast<int>(c.border);
        // A window cannot be resized when its smallest and largest sizes are the same.
        EXPECT_EQ(form.minimumSize() == form.maximumSize(), c.fixedSize) << kind;
        // 3000 x 1500 twips are 200 x 100 pixels of client area, whatever the border.
        EXPECT_EQ(form.QWidget::size(), QSize(200, 100)) << kind;
        EXPECT_EQ(!flags.testFlag(Qt::FramelessWindowHint), c.titleBar) << kind;
        if (c.border == Form::Border::FixedSingle || c.border == Form::Border::FixedDialog) {
            EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint)) << kind;
            EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint)) << kind;
            EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << kind;
        }
        // A window without a task-bar button is a tool window.
        const bool taskbarButton = c.taskbar && c.border != Form::Border::FixedDialog;
        EXPECT_EQ(form.windowType() == Qt::Tool, !taskbarButton) << kind;
    }
}

TEST_F(FormTest, ChangingTheBorderOfAShownFormKeepsItShown) {
    Form form("BorderForm");
    test::showExposed(form);
    // Qt hides a window when its flags are changed, so a form already on the screen has to be
    // shown again after the new border is set.
    form.setBorder(Form::Border::FixedSingle);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(FormTest, FormsAndControlsAreFoundByName) {
    EnterForm form;
    EXPECT_EQ(form.objectName(), "EnterForm");
    // Found although it is a child of Group: the search goes below the form's direct children.
    EXPECT_EQ(form.control("InFrame"), form.InFrame);
    EXPECT_EQ(form.control<forms::CommandButton>("Second"), form.Second);
    // OneLine exists but is a text box, so asking for it as a command button gives null and not a
    // wrong cast.
    EXPECT_EQ(form.control<forms::CommandButton>("OneLine"), nullptr);
    EXPECT_EQ(form.control("Nothing"), nullptr);
    EXPECT_EQ(forms::formOf(form.InFrame), &form);
    EXPECT_EQ(forms::arrayMemberName("TurnPage", 1), "TurnPage(1)");
}

TEST_F(FormTest, PressOnTheFormsSurfaceRaisesItsMouseDown) {
    EnterForm form;
    test::showExposed(form);
    std::vector<Qt::MouseButton> presses;
    QObject::connect(&form, &Form::mouseDown, &form,
                     [&presses](Qt::MouseButton b) { presses.push_back(b); });
    // The form is 400 pixels wide and Group ends at about 367, so x = 390 is bare surface.
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, QPoint(390, 10));
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(390, 10));
    // A press on a control is the control's.
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, test::centreOf(*form.First));
    EXPECT_EQ(presses, (std::vector<Qt::MouseButton>{Qt::RightButton, Qt::LeftButton}));
}

TEST_F(FormTest, SlotCreatesOnFirstTouchAndRunsLoadOnce) {
    forms::FormSlot<test::SampleDialog> slot;
    EXPECT_FALSE(slot.isLoaded());
    EXPECT_EQ(slot.loaded(), nullptr);
    // The first use through the arrow makes the form; isLoaded and loaded, asked before, did not.
    slot->UserNameText->setText("kept");
    EXPECT_TRUE(slot.isLoaded());
    slot->show();
    slot->hide();
    EXPECT_EQ(slot->UserNameText->text(), "kept");
    // Showing and hiding do not load the form again.
    EXPECT_EQ(slot->loads, 1);

    // A QPointer turns null when its object is deleted, so the test can tell a form that is
    // waiting to be destroyed from one that is gone.
    QPointer<test::SampleDialog> old = slot.get();
    // The slot lets go of the form and hides it at once, but the deletion waits, so code still
    // running in that form can finish.
    slot.unload();
    EXPECT_FALSE(slot.isLoaded());
    EXPECT_FALSE(old.isNull()) << "destroyed only once back in the event loop";
    EXPECT_FALSE(old->isVisible());
    // This use makes a second form, so the text "kept" is gone while the old form still exists
    // beside it.
    EXPECT_EQ(slot->UserNameText->text(), "");
    test::deletePendingForms();
    EXPECT_TRUE(old.isNull());
}

TEST_F(FormTest, HourglassPointer) {
    Form form("PointerForm");
    form.setPointer(Form::Pointer::Hourglass);
    EXPECT_EQ(form.cursor().shape(), Qt::WaitCursor);
    form.setPointer(Form::Pointer::Default);
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(form.pointer(), Form::Pointer::Default);
}

} // namespace
