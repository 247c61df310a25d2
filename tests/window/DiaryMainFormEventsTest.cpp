/*
 * Drives the diary's main window with simulated mouse and key input, then checks what the user
 * would see together with the book's state behind it. Every test starts on the last page of a
 * five-page book. Clicks go in through clickAt, keys through typeInto, and menu choices and
 * message-box answers through a ScriptedUser. Results are read back from the form's controls,
 * appState() and entry(). Page numbers count from 1 in showPage, entry and CurrentEntry, while
 * appState().Entries is indexed from 0, so entry(5) and Entries[4] are the same page.
 */
#include "MainWindowFixture.h"

#include "forms/MessageBox.h"
#include "support/ScriptedUser.h"

#include <QMessageBox>
#include <QPushButton>

namespace wrenfold::test {
namespace {

// The main window shown normal on a book of five pages, today's page (5 of 5) shown.
class DiaryMainFormEventsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        loadPages(5, 5);
        // A fatal failure here ends SetUp, and the test body is then not run, so no test sends
        // input to a window that failed to show.
        ASSERT_TRUE(showNormal());
        form->ModifyMenu();
    }

    void typeInto(forms::TextBox* box, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // The key is sent to the window, not to the box, so focus decides which control receives
        // it. Without this line a key meant for one box could land in the other.
        box->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(window(), key, modifiers);
    }
};

// ---- The popup menu ----

TEST_F(DiaryMainFormEventsTest, TheRightButtonOnTheMapOrItsLabelsOpensTheMenuAtThePointer) {
    const struct {
        const char* where;
        QWidget* control; // nullptr: the bare map
    } places[] = {{"the map", nullptr},
                  {"IntroLabel", form->IntroLabel},
                  {"Label2", form->Label2},
                  {"DateLabel", form->DateLabel},
                  {"TotalLabel", form->TotalLabel}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.where);
        // The previous pass hid the label with its right press. Showing it again makes the last
        // check of each pass prove that this press hid it.
        form->IntroLabel->setVisible(true); // as at the start of a run
        if (place.control == form->DateLabel) {
            form->DateLabel->setCaption(QStringLiteral("Tuesday, 5 March 2024"));
        }
        // A fresh watcher for each place starts its count at zero, so exactly one opening is
        // expected per pass.
        MenuWatcher menu(*form->MnuRightButton);
        const QPoint point = place.control != nullptr ? at(place.control, {3, 3}) : bareMap();
        clickAt(point, Qt::RightButton);
        // This has to be an assertion that stops the test, because the next line reads
        // positions[0], which exists only if the menu opened.
        ASSERT_EQ(menu.opened(), 1);
        // The click point is relative to the form, while the menu reports a screen position, so
        // the point is converted before comparing.
        EXPECT_EQ(menu.positions[0], form->mapToGlobal(point));
        EXPECT_FALSE(forms::isSetVisible(*form->IntroLabel));
    }
}

TEST_F(DiaryMainFormEventsTest, TheFirstRightPressHidesTheHintForGoodTheNextOnlyOpensTheMenu) {
    MenuWatcher menu(*form->MnuRightButton);
    ASSERT_TRUE(form->IntroLabel->isVisible());
    clickAt(bareMap(), Qt::RightButton);
    EXPECT_EQ(menu.opened(), 1);
    EXPECT_FALSE(form->IntroLabel->isVisible());

    clickAt(at(form->TotalLabel), Qt::RightButton);
    // The same watcher is used throughout, so the count is cumulative: one from the map, two after
    // the label.
    EXPECT_EQ(menu.opened(), 2);
    EXPECT_FALSE(form->IntroLabel->isVisible());
    showPage(2);
    EXPECT_FALSE(form->IntroLabel->isVisible()) << "paging does not bring it back";
}

TEST_F(DiaryMainFormEventsTest, OtherButtonsOnTheMapAndItsLabelsDoNothing) {
    MenuWatcher menu(*form->MnuRightButton);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton}) {
        for (QPoint point :
             {bareMap(), at(form->IntroLabel), at(form->Label2, {3, 3}), at(form->TotalLabel)}) {
            clickAt(point, button);
        }
    }
    // Lets pending events run before checking that nothing happened; a menu opened slightly late
    // would otherwise go unnoticed.
    QTest::qWait(20);
    EXPECT_EQ(menu.opened(), 0);
    EXPECT_TRUE(form->IntroLabel->isVisible());
    EXPECT_EQ(appState().CurrentEntry, 5);
}

// The boxes keep the right button for themselves: their own edit menu opens, not the window's.
TEST_F(DiaryMainFormEventsTest, TheRightButtonInTheBoxesIsTheBoxesOwn) {
    for (forms::TextBox* box : {form->RightMemoText, form->RightPage}) {
        SCOPED_TRACE(box->objectName().toStdString());
        MenuWatcher menu(*form->MnuRightButton);
        bool boxMenuOpened = false;
        bool windowsMenu = false;
        ScriptedUser user(std::chrono::seconds(5));
        user.whenFormShown("DiaryMainForm").click(box->objectName(), Qt::RightButton);
        user.whenPopupMenu()
            .run(
                [&](QWidget* open) {
                    // Runs while the popup is open. The flag keeps the later check on windowsMenu
                    // from passing merely because no menu appeared at all.
                    boxMenuOpened = true;
                    windowsMenu = open == form->MnuRightButton->menu();
                },
                "note the menu")
            .press(Qt::Key_Escape);
        EXPECT_TRUE(user.runUntilFinished()) << user.report().toStdString();
        EXPECT_TRUE(boxMenuOpened);
        EXPECT_FALSE(windowsMenu);
        EXPECT_EQ(menu.opened(), 0);
        EXPECT_TRUE(form->IntroLabel->isVisible());
    }
}

TEST_F(DiaryMainFormEventsTest, ACommandChosenFromTheMenuRuns) {
    // Page 2 leaves room in both directions: forward goes to 3, and backward then returns to 2.
    showPage(2);
    ScriptedUser user;
    chooseFromMenu(user, "MnuPageForward", form->IntroLabel);
    ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
    EXPECT_EQ(appState().CurrentEntry, 3);
    EXPECT_EQ(form->TotalLabel->caption(), QStringLiteral("3 of 5"));

    ScriptedUser back;
    // Opening the menu the first time hid IntroLabel, so the second choice is made from a label
    // that is still showing.
    chooseFromMenu(back, "MnuPageBackward", form->TotalLabel);
    ASSERT_TRUE(back.runUntilFinished()) << back.report().toStdString();
    EXPECT_EQ(appState().CurrentEntry, 2);
}

// ---- The arrows ----

TEST_F(DiaryMainFormEventsTest, AnyButtonOnAVisibleArrowTurnsThePage) {
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(button);
        // Each button starts again from page 3: one press forward gives 4, two presses backward
        // give 2. Both arrows stay available on those pages, so no press falls on a hidden one.
        showPage(3);
        clickAt(at(arrow(1)), button);
        EXPECT_EQ(appState().CurrentEntry, 4);
        EXPECT_EQ(form->TotalLabel->caption(), QStringLiteral("4 of 5"));
        EXPECT_EQ(form->RightMemoText->text(), QStringLiteral("memo 4"));
        clickAt(at(arrow(0)), button);
        clickAt(at(arrow(0)), button);
        EXPECT_EQ(appState().CurrentEntry, 2);
        EXPECT_EQ(form->DateLabel->caption(), QStringLiteral("Day 2"));
    }
    EXPECT_TRUE(form->IntroLabel->isVisible()) << "the arrows do not open the menu";
}

TEST_F(DiaryMainFormEventsTest, AHiddenArrowTakesNoPresses) {
    MenuWatcher menu(*form->MnuRightButton);
    ASSERT_FALSE(arrow(1)->isVisible()); // today's page is the last
    // The point is taken from the arrow's geometry, which can be used even though the arrow is
    // hidden.
    const QPoint rightArrow = at(arrow(1));
    clickAt(rightArrow, Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(appState().CurrentEntry, 5);
    EXPECT_EQ(menu.opened(), 0);
    // The press reaches the map behind it.
    clickAt(rightArrow, Qt::RightButton);
    EXPECT_EQ(menu.opened(), 1);
    EXPECT_EQ(appState().CurrentEntry, 5);

    showPage(1);
    ASSERT_FALSE(arrow(0)->isVisible());
    // Measured from the right arrow, which is visible on page 1. The 396 pixels are tied to the
    // form's layout: if the arrows move apart or together, this press would miss the spot and the
    // test could still pass.
    clickAt(at(arrow(1)) - QPoint(396, 0), Qt::LeftButton); // where the left arrow was
    EXPECT_EQ(appState().CurrentEntry, 1);
}

TEST_F(DiaryMainFormEventsTest, LeavingTodaysPageBackwardTakesItIntoTheBookDatedToday) {
    typeInto(form->RightMemoText, Qt::Key_M);
    typeInto(form->RightPage, Qt::Key_P);
    typeInto(form->RightPage, Qt::Key_Return);
    typeInto(form->RightPage, Qt::Key_Q);
    clickAt(at(arrow(0)));
    EXPECT_EQ(appState().CurrentEntry, 4);
    EXPECT_EQ(entry(5).Memo, "m");
    // The Return key is stored in the book as a carriage return and line feed, while the box gives
    // the same text back with a plain line feed, as checked further down.
    EXPECT_EQ(entry(5).PageText, "p\r\nq");
    EXPECT_EQ(entry(5).DateText, "Tuesday, 5 March 2024");
    EXPECT_EQ(entry(4).Memo, "memo 4") << "the page left is the only one stamped";
    EXPECT_EQ(entry(4).DateText, "Day 4");

    // Going backward from an earlier page does not stamp the last one again.
    appState().Entries[4].DateText = "kept";
    clickAt(at(arrow(0)));
    EXPECT_EQ(appState().CurrentEntry, 3);
    EXPECT_EQ(entry(5).DateText, "kept");

    // Coming back forward shows what was typed, with today's date, and does not stamp.
    appState().Entries[4].DateText = "Tuesday, 5 March 2024";
    clickAt(at(arrow(1)));
    clickAt(at(arrow(1)));
    EXPECT_EQ(appState().CurrentEntry, 5);
    EXPECT_EQ(form->RightMemoText->text(), QStringLiteral("m"));
    EXPECT_EQ(form->RightPage->text(), QStringLiteral("p\nq"));
    EXPECT_EQ(form->DateLabel->caption(), QStringLiteral("Tuesday, 5 March 2024"));
    EXPECT_FALSE(arrow(1)->isVisible());
}

// A quick further press can reach a command at the end of the book before the arrow hides.
TEST_F(DiaryMainFormEventsTest, TheEndsOfTheDiaryAreToldAndChangeNothing) {
    // Each end is tried with both answers, since Ok and Cancel must leave the diary equally
    // untouched.
    const struct {
        int page;
        bool forward; // Page Forward, else Page Backward
        const char* message;
        int answer;
    } cases[] = {
        {5, true, "You are at the last entry made.", forms::msg::Ok},
        {5, true, "You are at the last entry made.", forms::msg::Cancel},
        {1, false, "You are at the first entry made.", forms::msg::Ok},
        {1, false, "You are at the first entry made.", forms::msg::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        showPage(c.page);
        const std::string memoBefore = form->memoText();
        const std::string todayStamp = entry(5).DateText;
        // The script must be in place before the command is called, because the message box is
        // answered while the command is still running. By the time the call returns, the script
        // should be finished and the captured values filled in.
        ScriptedUser user;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        user.whenMessageBox(c.message)
            .run(
                [&](QWidget* window) {
                    auto* box = qobject_cast<QMessageBox*>(window);
                    title = box->windowTitle();
                    icon = box->icon();
                    buttons = box->standardButtons();
                },
                "look at the message")
            .answer(c.answer);
        if (c.forward) {
            // The command is called directly because the arrow for this direction is hidden at the
            // end of the book.
            form->MnuPageForward_Click();
        } else {
            form->MnuPageBackward_Click();
        }
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
        EXPECT_EQ(user.messagesSeen(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(title, QStringLiteral("Anna"));
        EXPECT_EQ(icon, QMessageBox::Warning);
        EXPECT_EQ(buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(appState().CurrentEntry, c.page);
        EXPECT_EQ(form->memoText(), memoBefore);
        EXPECT_EQ(entry(5).DateText, todayStamp) << "today's page is not stamped";
        // On page 5 only the left arrow shows, on page 1 only the right one.
        EXPECT_EQ(arrow(0)->isVisible(), c.page != 1);
        EXPECT_EQ(arrow(1)->isVisible(), c.page != 5);
    }
}

// ---- Typing ----

// A key marks the book changed when it changes today's text, and by the time the change is
// told; a key that changes nothing (a movement, a modifier) leaves Changed as it was.
TEST_F(DiaryMainFormEventsTest, AKeyOnTodaysPageMarksTheBookChangedOnlyWhenItChangesTheText) {
    // The types column gives the expected result for two things at once: whether the box's text
    // differs afterwards and whether Changed is set.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool types;
    } keys[] = {
        {Qt::Key_A, Qt::NoModifier, true},
        {Qt::Key_Left, Qt::NoModifier, false},
        {Qt::Key_Shift, Qt::ShiftModifier, false},
        {Qt::Key_Control, Qt::ControlModifier, false},
    };
    for (forms::TextBox* box : {form->RightMemoText, form->RightPage}) {
        for (const auto& k : keys) {
            SCOPED_TRACE(box->objectName().toStdString() + " " + std::to_string(k.key));
            // Cleared for every key, otherwise the flag left by the letter would make the movement
            // and modifier keys appear to set it.
            appState().Changed = false;
            bool changedWhenTheTextChanged = false;
            // Samples Changed at the moment the box announces its new text, which catches a flag
            // that is set only afterwards. The lambda refers to locals of this pass, so it is
            // disconnected before they go out of scope.
            const auto connection = QObject::connect(box, &forms::TextBox::changed, [&] {
                changedWhenTheTextChanged = appState().Changed;
            });
            const QString before = box->text();
            typeInto(box, k.key, k.modifiers);
            QObject::disconnect(connection);
            EXPECT_EQ(appState().Changed, k.types);
            EXPECT_EQ(box->text() != before, k.types);
            if (k.types) {
                EXPECT_TRUE(changedWhenTheTextChanged) << "set as the text changed";
            }
        }
    }
}

TEST_F(DiaryMainFormEventsTest, ADoubleClickOnThePageMinimisesTheWindow) {
    showPage(3);
    form->RightPage->setFocus();
    clickAt(at(form->RightPage));
    EXPECT_FALSE(form->isMinimised()) << "a single click does not";
    QTest::mouseDClick(window(), Qt::LeftButton, {}, at(form->RightPage));
    EXPECT_TRUE(form->isMinimised());

    // The window is restored first, so that the memo box can be clicked and a minimised state
    // found afterwards could come only from the second double-click.
    form->setMinimised(false);
    QTest::mouseDClick(window(), Qt::LeftButton, {}, at(form->RightMemoText));
    EXPECT_FALSE(form->isMinimised()) << "the memo box keeps its double-click";
}

// ---- Exit ----

TEST_F(DiaryMainFormEventsTest, ExitAsksAndNoKeepsTheWindow) {
    ScriptedUser no;
    chooseFromMenu(no, "MnuExit", form->IntroLabel);
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton;
    // Queued after the menu choice on the same user, since the question appears only once Exit has
    // been chosen. Both steps are played by runUntilFinished.
    no.whenMessageBox("Quit for now?")
        .run(
            [&](QWidget* window) {
                auto* box = qobject_cast<QMessageBox*>(window);
                title = box->windowTitle();
                icon = box->icon();
                // A box without a default button yields an empty string, so the comparison below
                // fails cleanly instead of following a null pointer. The expected text keeps the
                // ampersand, which marks the shortcut letter.
                defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->text() : "";
            },
            "look at the question")
        .answer(forms::msg::No);
    ASSERT_TRUE(no.runUntilFinished()) << no.report().toStdString();
    EXPECT_EQ(title, QStringLiteral("Anna"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(defaultButton, QStringLiteral("&Yes"));
    // After No, the form must be both still showing and not unloaded.
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isUnloaded());
}

} // namespace
} // namespace wrenfold::test
