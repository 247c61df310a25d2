// The main window and its dialogs driven from the keyboard alone: the menu's shortcuts, the keys
// that open the menu, Escape in the dialogs, Enter on a listed page, and the drag of the band.
#include "MainWindowFixture.h"

#include "forms/ListBox.h"
#include "forms/MessageBox.h"
#include "support/ScriptedUser.h"
#include "window/DateForm.h"
#include "window/HelpForm.h"
#include "window/SearchForm.h"

#include <QKeySequence>
#include <QSignalSpy>

namespace wrenfold::test {
namespace {

using namespace std::chrono_literals;

// Each test starts on a shown window with a book of four pages, on page 4, which is today's and
// empty. Keys are sent to the window's QWindow, either directly with QTest::keyClick or as steps
// of a ScriptedUser when the key opens something that has to be answered while it is up.
class KeyboardTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Pages 1 to 3 get a memo and text and page 4 stays empty, so the numbers in the tests,
        // such as "3 of 4" or today being page 4, depend on these two arguments.
        loadPages(4, 4);
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown. The
        // window has to be shown before window() can give the QWindow that the keys are sent to.
        ASSERT_TRUE(showNormal());
        form->ModifyMenu();
        // Key events sent to the QWindow end at the focus widget, so a test that sets no focus of
        // its own types into the page box.
        form->RightPage->editor()->setFocus();
    }

    void TearDown() override {
        // The dialogs go first, while the main window and the run's state still exist; the base
        // TearDown then deletes the form and resets the run.
        dateForm().unload();
        searchForm().unload();
        helpForm().unload();
        MainWindowTest::TearDown();
    }

    // Where a window manager would give the focus back once a dialog has closed; the offscreen
    // platform leaves no window active.
    void activateMain() {
        // The assertion below returns from this helper only, so a caller goes on after the failure
        // is recorded.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }

    // The first test checks the result for null, for the names in Shortcuts. The other tests use
    // the pointer at once, so a name they pass has to be one of those.
    QAction* item(const char* name) const {
        return form->MnuRightButton->item(QString::fromLatin1(name));
    }
};

// ---- The shortcuts of the menu ----

struct Shortcut {
    const char* item;
    QKeyCombination key;
    // Compared with the portable text of the sequence, which does not vary with the platform or
    // the user's language.
    const char* shown;
};

const Shortcut Shortcuts[] = {
    {"MnuFirstEntry", Qt::ALT | Qt::Key_Home, "Alt+Home"},
    {"MnuPageBackward", Qt::CTRL | Qt::Key_PageUp, "Ctrl+PgUp"},
    {"MnuPageForward", Qt::CTRL | Qt::Key_PageDown, "Ctrl+PgDown"},
    {"MnuGotoDate", Qt::CTRL | Qt::Key_G, "Ctrl+G"},
    {"MnuLastEntry", Qt::ALT | Qt::Key_End, "Alt+End"},
    {"MnuSearch", Qt::CTRL | Qt::Key_F, "Ctrl+F"},
    {"MnuPreferences", Qt::CTRL | Qt::Key_Comma, "Ctrl+,"},
    {"MnuExport", Qt::CTRL | Qt::Key_E, "Ctrl+E"},
    {"MnuHelp", QKeyCombination(Qt::Key_F1), "F1"},
    {"MnuExit", Qt::CTRL | Qt::Key_Q, "Ctrl+Q"},
};

TEST_F(KeyboardTest, EveryItemShowsItsShortcutAndTheWindowHoldsIt) {
    for (const Shortcut& s : Shortcuts) {
        SCOPED_TRACE(s.item);
        QAction* action = item(s.item);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), QKeySequence(s.key));
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText),
                  QString::fromLatin1(s.shown));
        // Qt can leave shortcuts out of context menus, so having a shortcut does not by itself
        // mean that the menu shows it.
        EXPECT_TRUE(action->isShortcutVisibleInContextMenu());
        // A QAction's shortcut works only through a widget the action was added to. Being among
        // the form's own actions is what lets the key work while the popup menu is closed.
        EXPECT_TRUE(form->actions().contains(action)) << "active while the window has the focus";
    }
}

TEST_F(KeyboardTest, ThePagingShortcutsTurnThePageFromInsideEitherBox) {
    // Each case starts where its command has somewhere to go: Page Backward takes 3 to 2, Last
    // Entry takes 1 to 4. No case ends on the page it began with, so a key that did nothing would
    // fail.
    const struct {
        const char* item;
        int from;
        int to;
    } cases[] = {
        {"MnuFirstEntry", 3, 1},
        {"MnuPageBackward", 3, 2},
        {"MnuPageForward", 2, 3},
        {"MnuLastEntry", 1, 4},
    };
    for (forms::TextBox* box : {form->RightMemoText, form->RightPage}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(box->objectName().toStdString() + ", " + c.item);
            // Sets the page directly and refreshes the form and the menu, so a case does not
            // depend on where the one before it ended.
            showPage(c.from);
            box->editor()->setFocus();
            // The key is read from the action itself; the table in Shortcuts is what pins its
            // value. Element 0 is the first, and here the only, key combination of the sequence,
            // split below into the key and its modifiers.
            const QKeySequence key = item(c.item)->shortcut();
            QTest::keyClick(window(), key[0].key(), key[0].keyboardModifiers());
            EXPECT_EQ(appState().CurrentEntry, c.to);
            EXPECT_EQ(form->TotalLabel->caption(), QString::number(c.to) + QStringLiteral(" of 4"));
        }
    }
}

TEST_F(KeyboardTest, AShortcutDoesNothingWhileItsItemIsDisabled) {
    // On page 1 there is nothing earlier and on page 4 nothing later, so each case pairs an end of
    // the book with a command that leads past it or to where it already is.
    const struct {
        int page;
        const char* item;
    } cases[] = {
        {1, "MnuFirstEntry"},
        {1, "MnuPageBackward"},
        {4, "MnuPageForward"},
        {4, "MnuLastEntry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        showPage(c.page);
        // If the item were enabled, the case would not be testing a disabled shortcut at all, so
        // it stops here.
        ASSERT_FALSE(item(c.item)->isEnabled());
        const QKeySequence key = item(c.item)->shortcut();
        // Enabled, these commands would say "You are at the first (last) entry made."
        ScriptedUser user(3s);
        user.whenFormShown("DiaryMainForm").press(key[0].key(), key[0].keyboardModifiers());
        // The action is empty on purpose: the step makes the script end with the main window
        // reached again after the key.
        user.whenFormShown("DiaryMainForm").run([](QWidget*) {}, "the window takes input");
        EXPECT_TRUE(user.runUntilFinished()) << user.report().toStdString();
        // The page alone would not tell the two outcomes apart: First Entry run on page 1 also
        // leaves page 1. The absence of a message shows that the command did not run.
        EXPECT_TRUE(user.messagesSeen().isEmpty());
        EXPECT_EQ(appState().CurrentEntry, c.page);
    }
}

// The commands that open a window, each opened by its key from either box, on today's page and
// on an earlier one, and then left with Escape (Exit with the answer No), which leaves the page
// as it was and the main window enabled. A box's own use of a key (the memo line takes Ctrl+E
// as the end of the line) never hides a command's key.
TEST_F(KeyboardTest, TheOtherShortcutsOpenTheirCommandsFromEveryBoxAndEscapeLeavesThem) {
    const struct {
        const char* item;
        const char* opens; // a form's name; empty for a message or the input box
        // Search and Exit both have an empty opens, and this flag tells them apart: true waits for
        // the input box, false for a message box.
        bool inputBox;
    } cases[] = {
        {"MnuGotoDate", "DateForm", false},    {"MnuSearch", "", true},
        {"MnuPreferences", "PrefForm", false}, {"MnuExport", "ExportDialog", false},
        {"MnuHelp", "HelpForm", false},        {"MnuExit", "", false},
    };
    // Page 4 is today's and page 2 an earlier one. Two boxes on two pages with six commands make
    // 24 runs, each with its own script.
    for (const auto& [box, page] :
         {std::pair{form->RightMemoText, 2}, std::pair{form->RightPage, 2},
          std::pair{form->RightMemoText, 4}, std::pair{form->RightPage, 4}}) {
        showPage(page);
        for (const auto& c : cases) {
            SCOPED_TRACE(box->objectName().toStdString() + " of page " + std::to_string(page) +
                         ", " + c.item);
            // Done before every command, because the dialog of the previous one may have left no
            // window active, and focus and shortcuts need an active window.
            activateMain();
            box->editor()->setFocus();
            const QKeySequence key = item(c.item)->shortcut();
            ScriptedUser user(10s);
            // The script is only queued here; nothing is pressed until runUntilFinished. The
            // answer to the dialog has to be queued beforehand, since a modal dialog holds up the
            // code that opened it.
            user.whenFormShown("DiaryMainForm").press(key[0].key(), key[0].keyboardModifiers());
            if (c.inputBox) {
                user.whenInputBox().press(Qt::Key_Escape);
            } else if (*c.opens != '\0') {
                user.whenFormShown(QString::fromLatin1(c.opens)).press(Qt::Key_Escape);
            } else {
                user.whenMessageBox().press(Qt::Key_Escape);
            }
            user.whenFormShown("DiaryMainForm").run([](QWidget*) {}, "the window takes input");
            EXPECT_TRUE(user.runUntilFinished()) << user.report().toStdString();
            EXPECT_EQ(appState().CurrentEntry, page);
            EXPECT_TRUE(form->isEnabled());
            EXPECT_TRUE(form->isVisible());
            // isLoaded is asked first, so the form is reached through the arrow only when it is
            // loaded. Not loaded and loaded but hidden both count as closed.
            EXPECT_FALSE(dateForm().isLoaded() && dateForm()->isVisible());
        }
    }
}

// ---- Keys that change no text ----

// What a person does after a key that opened a window, to leave it again.
enum class Then { Nothing, EscapeForm, EscapeInputBox, EscapeMessage, EscapeMenu, BackToToday };

struct NoChangeKey {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // How the script gets back to today's page in the main window, so that the same checks can
    // follow every key.
    Then then;
    const char* form; // for EscapeForm
};

// All rows start on today's empty page with nothing to undo, which is why Backspace, Delete and
// Ctrl+Z belong here; the same keys do change the text once there is some.
const NoChangeKey KeysThatChangeNothing[] = {
    {"Left", Qt::Key_Left, Qt::NoModifier, Then::Nothing, ""},
    {"Right", Qt::Key_Right, Qt::NoModifier, Then::Nothing, ""},
    {"Up", Qt::Key_Up, Qt::NoModifier, Then::Nothing, ""},
    {"Down", Qt::Key_Down, Qt::NoModifier, Then::Nothing, ""},
    {"Home", Qt::Key_Home, Qt::NoModifier, Then::Nothing, ""},
    {"End", Qt::Key_End, Qt::NoModifier, Then::Nothing, ""},
    {"PgUp", Qt::Key_PageUp, Qt::NoModifier, Then::Nothing, ""},
    {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier, Then::Nothing, ""},
    {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, Then::Nothing, ""},
    {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, Then::Nothing, ""},
    {"Ctrl+Z with nothing to undo", Qt::Key_Z, Qt::ControlModifier, Then::Nothing, ""},
    {"Backspace with nothing before the caret", Qt::Key_Backspace, Qt::NoModifier, Then::Nothing,
     ""},
    {"Delete with nothing after the caret", Qt::Key_Delete, Qt::NoModifier, Then::Nothing, ""},
    {"Shift alone", Qt::Key_Shift, Qt::NoModifier, Then::Nothing, ""},
    {"Ctrl alone", Qt::Key_Control, Qt::NoModifier, Then::Nothing, ""},
    {"Alt alone", Qt::Key_Alt, Qt::NoModifier, Then::Nothing, ""},
    {"Escape", Qt::Key_Escape, Qt::NoModifier, Then::Nothing, ""},
    {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, Then::BackToToday, ""},
    {"Alt+Home", Qt::Key_Home, Qt::AltModifier, Then::BackToToday, ""},
    {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, Then::EscapeMessage, ""},
    {"F1", Qt::Key_F1, Qt::NoModifier, Then::EscapeForm, "HelpForm"},
    {"Ctrl+comma", Qt::Key_Comma, Qt::ControlModifier, Then::EscapeForm, "PrefForm"},
    {"Ctrl+G", Qt::Key_G, Qt::ControlModifier, Then::EscapeForm, "DateForm"},
    {"Ctrl+F", Qt::Key_F, Qt::ControlModifier, Then::EscapeInputBox, ""},
    {"F10", Qt::Key_F10, Qt::NoModifier, Then::EscapeMenu, ""},
};

// A key that leaves today's memo and page as they were (a command's shortcut, a movement, a
// modifier alone, a Backspace with nothing before the caret) does not mark the diary changed:
// reading yesterday's page and leaving writes nothing. Every key that changes the text does.
TEST_F(KeyboardTest, OnlyAKeyThatChangesTodaysTextMarksTheDiaryChanged) {
    for (forms::TextBox* box : {form->RightMemoText, form->RightPage}) {
        for (const NoChangeKey& k : KeysThatChangeNothing) {
            SCOPED_TRACE(box->objectName().toStdString() + ", " + k.what);
            activateMain();
            showPage(4);
            // Cleared after showPage and before the key, so that only what the key and its
            // follow-up do can set it.
            appState().Changed = false;
            box->setFocus(Qt::MouseFocusReason);
            ScriptedUser user(10s);
            user.whenFormShown("DiaryMainForm").press(k.key, k.modifiers);
            switch (k.then) {
            case Then::Nothing:
                break;
            case Then::EscapeForm:
                user.whenFormShown(QString::fromLatin1(k.form)).press(Qt::Key_Escape);
                break;
            case Then::EscapeInputBox:
                user.whenInputBox().press(Qt::Key_Escape);
                break;
            case Then::EscapeMessage:
                user.whenMessageBox("Quit for now?").press(Qt::Key_Escape);
                break;
            case Then::EscapeMenu:
                user.whenPopupMenu().press(Qt::Key_Escape);
                break;
            case Then::BackToToday:
                // Alt+End goes to the last page, which is today's. Ctrl+PgUp has led to page 3 and
                // Alt+Home to page 1, and without this step the check for page 4 below would fail.
                user.whenFormShown("DiaryMainForm").press(Qt::Key_End, Qt::AltModifier);
                break;
            }
            user.whenFormShown("DiaryMainForm").run([](QWidget*) {}, "the window takes input");
            EXPECT_TRUE(user.runUntilFinished()) << user.report().toStdString();
            EXPECT_EQ(appState().CurrentEntry, 4);
            EXPECT_EQ(box->text(), QString());
            EXPECT_FALSE(appState().Changed);
        }

        SCOPED_TRACE(box->objectName().toStdString() + ", keys that change the text");
        activateMain();
        box->setFocus(Qt::MouseFocusReason);
        // The rows form one sequence and cannot be reordered: x is typed, Backspace removes it,
        // Ctrl+Z brings it back, Ctrl+A selects it and leaves the text alone, and Ctrl+X cuts it,
        // which leaves the box empty.
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char* after;
        } changes[] = {{Qt::Key_X, Qt::NoModifier, "x"},
                       {Qt::Key_Backspace, Qt::NoModifier, ""},
                       {Qt::Key_Z, Qt::ControlModifier, "x"},
                       {Qt::Key_A, Qt::ControlModifier, "x"},
                       {Qt::Key_X, Qt::ControlModifier, ""}};
        for (const auto& c : changes) {
            // Ctrl+A is the one row that changes no text, so it is the one for which Changed must
            // stay false.
            const bool selects = c.key == Qt::Key_A;
            // Reset for each key; otherwise the mark left by the first x would make the later rows
            // pass unearned.
            appState().Changed = false;
            QTest::keyClick(window(), c.key, c.modifiers);
            EXPECT_EQ(box->text(), QString::fromLatin1(c.after));
            EXPECT_EQ(appState().Changed, !selects)
                << QKeySequence(c.key | c.modifiers).toString().toStdString();
        }
        box->setText({});
    }
}

// ---- The keys that open the menu ----

// Presses the key with the focus given (nullptr: none) and tells which popup opened: the main
// window's menu (with its active item) or another one (a box's edit menu), closing it again.
struct Opened {
    // Both flags start false, so a key that opens nothing fails the rows that expect the main
    // menu.
    bool mainMenu = false;
    bool otherMenu = false;
    QString active;
};

TEST_F(KeyboardTest, KeysOpenTheMenuAtTheBandWithTheFirstEnabledItemSelected) {
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool inBox;
        // For the two rows with false, the test checks that the main menu stays shut; that the
        // box's own menu opens is the subject of the next test.
        bool mainMenu;
    } cases[] = {
        {"F10 in the page box", Qt::Key_F10, Qt::NoModifier, true, true},
        {"F10 outside the boxes", Qt::Key_F10, Qt::NoModifier, false, true},
        {"Shift+F10 outside the boxes", Qt::Key_F10, Qt::ShiftModifier, false, true},
        {"the Menu key outside the boxes", Qt::Key_Menu, Qt::NoModifier, false, true},
        {"Shift+F10 in the page box", Qt::Key_F10, Qt::ShiftModifier, true, false},
        {"the Menu key in the page box", Qt::Key_Menu, Qt::NoModifier, true, false},
    };
    // With those two disabled, the first enabled item is the third, Page Forward, which is the
    // active item expected below.
    showPage(1); // the first two items are disabled
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.inBox) {
            // A case without a box needs no focus widget at all, so that the key reaches the
            // window itself. focusWidget is null when the previous case has already cleared it.
            form->RightPage->editor()->setFocus();
        } else if (QWidget* focused = form->focusWidget()) {
            focused->clearFocus();
        }
        Opened opened;
        QTimer poll;
        // The key press may not return until the menu has closed, so the popup has to be examined
        // and closed from a timer that runs while it is open. The lambda refers to locals of this
        // pass; poll is declared after opened and so is destroyed first, which ends the
        // connection.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            if (popup == nullptr) {
                return;
            }
            if (popup == form->MnuRightButton->menu()) {
                opened.mainMenu = true;
                const QAction* active = form->MnuRightButton->menu()->activeAction();
                opened.active = active != nullptr ? active->objectName() : QString();
                // A popup's position is in screen coordinates, so it is mapped into the form
                // before it is compared with the top of the memo box, with two pixels of slack.
                const QPoint band = form->mapFromGlobal(popup->pos());
                EXPECT_LE(band.y(), form->RightMemoText->y() + 2) << "at the band";
            } else {
                opened.otherMenu = true;
            }
            popup->close();
        });
        poll.start(20);
        QTest::keyClick(window(), c.key, c.modifiers);
        // Leaves time for about seven ticks of the 20 ms timer, for a popup that opens only after
        // the key press has returned.
        QTest::qWait(150);
        poll.stop();
        EXPECT_EQ(opened.mainMenu, c.mainMenu);
        if (c.mainMenu) {
            EXPECT_EQ(opened.active, QStringLiteral("MnuPageForward"));
        }
        EXPECT_TRUE(form->IntroLabel->isVisible()) << "only the mouse hides the hint";
    }
}

TEST_F(KeyboardTest, ShiftF10InABoxOpensTheBoxsOwnEditMenu) {
    bool other = false;
    // Set before the key is pressed, because the open menu can hold up keyClick. The lambda writes
    // to a local by reference, so the 100 ms wait below must outlast these 50 ms; if no menu
    // opens, the shot still fires within that wait and other stays false.
    QTimer::singleShot(50, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        other = popup != nullptr && popup != form->MnuRightButton->menu();
        if (popup != nullptr) {
            popup->close();
        }
    });
    form->RightMemoText->editor()->setFocus();
    QTest::keyClick(window(), Qt::Key_F10, Qt::ShiftModifier);
    QTest::qWait(100);
    EXPECT_TRUE(other);
}

TEST_F(KeyboardTest, AnItemChosenWithTheKeysInTheOpenedMenuRuns) {
    // On page 2 the first item is enabled, so F10 selects it and one Down reaches the second. On
    // page 1 the first two would be disabled and the selection would start at the third.
    showPage(2);
    ScriptedUser user(5s);
    user.whenFormShown("DiaryMainForm").press(Qt::Key_F10);
    user.whenPopupMenu().press(Qt::Key_Down).pressEnter(); // the second item: Page Backward
    user.whenFormShown("DiaryMainForm").run([](QWidget*) {}, "the window takes input");
    EXPECT_TRUE(user.runUntilFinished()) << user.report().toStdString();
    EXPECT_EQ(appState().CurrentEntry, 1);
}

// ---- The lists and help ----

TEST_F(KeyboardTest, EnterOnASelectedRowOpensItsPageInTheDateListAndTheSearchResults) {
    const struct {
        const char* what;
        const char* dialog;
        bool search;
        // Counted from the first row. In the date list row and page run together, so two Downs
        // give page 3; in the search results one Down also gives page 3, because page 2 does not
        // hold the word and is not listed.
        int downs;
        int page;
    } cases[] = {
        {"the date list, first row", "DateForm", false, 0, 1},
        {"the date list, third row", "DateForm", false, 2, 3},
        {"the search results, first hit", "SearchForm", true, 0, 1},
        {"the search results, second hit", "SearchForm", true, 1, 3},
    };
    // Pages 1 and 3 hold the word.
    loadBook({{"", "Day 1", "a walk in the park at dawn"},
              {"", "Day 2", "rain all day"},
              {"", "Day 3", "the park again"},
              {"", "", ""}},
             4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        activateMain();
        // No case expects page 4, so ending on the expected page shows that Enter opened it.
        showPage(4);
        ScriptedUser user(10s);
        if (c.search) {
            user.whenFormShown("DiaryMainForm").press(Qt::Key_F, Qt::ControlModifier);
            user.whenInputBox().type("park").pressEnter();
        } else {
            user.whenFormShown("DiaryMainForm").press(Qt::Key_G, Qt::ControlModifier);
        }
        // The first row is selected as the list opens.
        auto& step = user.whenFormShown(QString::fromLatin1(c.dialog));
        // The Downs are added to the same step as the Enter that follows, so they all go to the
        // one dialog; with downs at 0 Enter acts on the row selected at the start.
        for (int i = 0; i < c.downs; ++i) {
            step.press(Qt::Key_Down);
        }
        step.pressEnter();
        user.whenFormShown("DiaryMainForm").run([](QWidget*) {}, "the window takes input");
        EXPECT_TRUE(user.runUntilFinished()) << user.report().toStdString();
        EXPECT_EQ(appState().CurrentEntry, c.page);
        EXPECT_TRUE(form->isEnabled());
    }
}

TEST_F(KeyboardTest, HelpClosesOnEscapeEnterAndSpace) {
    // Qt has two Enter keys: Key_Return on the main block and Key_Enter on the keypad. Each has to
    // close the form.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        activateMain();
        ScriptedUser user(5s);
        user.whenFormShown("DiaryMainForm").press(Qt::Key_F1);
        user.whenFormShown("HelpForm").press(key);
        user.whenFormShown("DiaryMainForm").run([](QWidget*) {}, "the window takes input");
        EXPECT_TRUE(user.runUntilFinished()) << user.report().toStdString();
        EXPECT_FALSE(helpForm().isLoaded() && helpForm()->isVisible());
        EXPECT_TRUE(form->isEnabled());
    }
}

TEST_F(KeyboardTest, EscapeDoesNotCloseTheMainWindow) {
    QTest::keyClick(window(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    // Checked apart from visibility, since a form can be hidden without being unloaded.
    EXPECT_FALSE(form->isUnloaded());
}

// ---- Moving the window by its band ----

TEST_F(KeyboardTest, ALeftDragOnTheBandMovesTheWindowAndTheArrowsAndTheMenuStayAsTheyWere) {
    // The signal is what is watched, not the window's position. The count runs on through the
    // whole test, so a step that must not start a move is checked by the number staying at 2.
    QSignalSpy moves(form, &DiaryMainForm::moveByMouseStarted);
    const auto drag = [this](QPoint from) {
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(window(), from + QPoint(30, 12));
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, from + QPoint(30, 12));
    };
    drag(bareMap());
    EXPECT_EQ(moves.count(), 1) << "a drag on the bare map";
    drag(at(form->IntroLabel));
    EXPECT_EQ(moves.count(), 2) << "a drag on the hint";

    // Press and release at one point, with no move between them, on the same spot where a drag did
    // start a move.
    clickAt(bareMap());
    EXPECT_EQ(moves.count(), 2) << "a click that does not move";
    drag(at(form->RightPage));
    EXPECT_EQ(moves.count(), 2) << "a drag in the page selects text";

    // The arrow with index 1 leads forward, so the test starts on page 2, where there is a page 3
    // to turn to.
    showPage(2);
    clickAt(at(arrow(1)));
    EXPECT_EQ(appState().CurrentEntry, 3) << "the arrow still turns the page";
    EXPECT_EQ(moves.count(), 2);

    // Has to exist before the click: it hooks the menu's aboutToShow and closes the menu again
    // from a zero timer, which also keeps the click from waiting on an open menu.
    MenuWatcher watcher(*form->MnuRightButton);
    clickAt(bareMap(), Qt::RightButton);
    EXPECT_EQ(watcher.opened(), 1) << "the right button still opens the menu";
    // The counterpart of the key tests, where the hint stays: after the mouse has opened the menu
    // it is gone.
    EXPECT_FALSE(form->IntroLabel->isVisible());
    EXPECT_EQ(moves.count(), 2);
}

} // namespace
} // namespace wrenfold::test
