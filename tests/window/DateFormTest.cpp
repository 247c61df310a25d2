// The date list: its design, and Go to Date chosen from the popup menu with the dialog driven
// as a person drives it (clicks and double-clicks on rows, the keys, the close box).
#include "window/DateForm.h"

#include "ListRowsFit.h"
#include "MainWindowFixture.h"

#include "forms/ListBox.h"
#include "forms/ModalWait.h"
#include "forms/Twips.h"
#include "support/ScriptedUser.h"

#include <QScrollBar>

namespace wrenfold::test {
namespace {

using forms::Bounds;
using forms::ListBox;

// The slot is local to the test, so the form it creates is apart from the shared one that
// dateForm() gives. No main window is set up here: only the state the form has straight after
// creation is checked.
TEST(DateFormDesign, IsCreatedWithItsDesignedControlsAndValues) {
    forms::FormSlot<DateForm> slot;
    DateForm& form = *slot;
    EXPECT_EQ(form.caption(), "Select the date you wish to go to.");
    EXPECT_EQ(form.border(), forms::Form::Border::FixedDialog);
    EXPECT_FALSE(form.showsInTaskbar());
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Equal limits leave the window a single possible size, whatever the window manager offers.
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "not resizable";
    EXPECT_EQ(form.clientWidth(), 7695);
    EXPECT_EQ(form.clientHeight(), 5880);
    EXPECT_TRUE(form.autoFillBackground());
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_FALSE(form.isVisible()) << "created hidden";

    // The two lists overlap by 15 units so that they look joined: the dates end at 2415, the memos
    // start at 2400. The memos end at 2400 + 5295 = 7695, which is the client width checked above.
    const struct {
        ListBox* list;
        const char* name;
        Bounds bounds;
    } lists[] = {{form.DateList, "DateList", {0, 0, 2415, 5880}},
                 {form.MemoList, "MemoList", {2400, 0, 5295, 5880}}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        ASSERT_NE(l.list, nullptr);
        EXPECT_EQ(l.list->objectName(), l.name);
        EXPECT_EQ(l.list->parentWidget(), &form);
        EXPECT_EQ(forms::boundsOf(*l.list), l.bounds);
        EXPECT_EQ(l.list->columns(), 1);
        EXPECT_EQ(l.list->count(), 0);
        EXPECT_EQ(l.list->selectedRow(), -1);
        // Each list scrolls up and down by itself.
        EXPECT_EQ(l.list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }
    EXPECT_NE(form.DateList->verticalScrollBar(), form.MemoList->verticalScrollBar());
}

// The main window shown normal on a book of five pages, today's page (5 of 5) empty.
class GoToDateTest : public MainWindowTest {
protected:
    // The book is loaded before the window is shown, and the menu is brought up to date last, so
    // that its items match the five pages. If the window does not show, the fatal failure here
    // keeps the test body from running.
    void SetUp() override {
        MainWindowTest::SetUp();
        loadPages(5, 5);
        ASSERT_TRUE(showNormal());
        form->ModifyMenu();
    }

    // A double-click on a row only hides the dialog, so it would outlive the test with its rows
    // and selection. It is unloaded before the base class takes the main window's state down.
    void TearDown() override {
        dateForm().unload();
        MainWindowTest::TearDown();
    }

    static QPoint bareMap() { return {250, 24}; }

    // Goes to a page directly, without a paging command. Numbers count from 1, so page 5 is
    // Entries[4]. The entry number must be set before the display call, which shows the page that
    // the number points at.
    void showPage(int number) {
        appState().CurrentEntry = number;
        form->DisplaySelectedDate();
        form->ModifyMenu();
    }

    // The keys are sent to the main window, which hands them to the widget with the focus. The box
    // must therefore have the focus first, or the text would land elsewhere.
    void typeInto(forms::TextBox* box, const QString& text) {
        box->setFocus(Qt::MouseFocusReason);
        typeKeys(window(), text);
    }

    // The steps of a person who opens the date list from the menu. The steps that follow are
    // about the dialog.
    void chooseGoToDate(ScriptedUser& user) { chooseFromMenu(user, "MnuGotoDate"); }

    // Gives null when the dialog has no list of that name; the steps that click through the
    // dialog's window check for it before they use the list.
    static ListBox* listOf(QWidget* dialog, const char* name) {
        return dialog->findChild<ListBox*>(QString::fromLatin1(name));
    }

    // A point of a row, in the list's own coordinates (what the scripted user clicks at).
    static QPoint rowPoint(ListBox* list, int row) {
        // visualRect answers in the viewport's coordinates, and the viewport can be inset by the
        // list's frame, hence the mapping. A row scrolled out of view gives a point outside the
        // visible part, so a caller must have the row in sight.
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        return list->viewport()->mapTo(list, rect.center());
    }

    // A point of the list below its last row.
    static QPoint belowTheRows(ListBox* list) {
        // Four pixels above the bottom edge of the viewport. This is below the rows only while
        // they do not fill the list, as with the five-page book; in a long book the point would
        // fall on a row.
        const QWidget* viewport = list->viewport();
        return viewport->mapTo(list, QPoint(20, viewport->height() - 4));
    }

    // A click and then a double-click on the row, as a person double-clicks. The row is found
    // when the step runs, once the list holds its rows.
    static std::function<void(QWidget*)> doubleClickRow(const char* name, int row) {
        return [name, row](QWidget* dialog) {
            ListBox* list = listOf(dialog, name);
            ASSERT_NE(list, nullptr);
            // A failed ASSERT returns from this function only, not from the test that queued the
            // step. The bound keeps the click from going to a row that does not exist, whose
            // rectangle would be empty.
            ASSERT_LT(row, list->count());
            list->scrollTo(list->model()->index(row, 0)); // the person scrolls to it first
            // Worked out after the scrolling, which moves the row. The mouse events below go to
            // the dialog's native window, so the point is needed in the dialog's coordinates, not
            // the list's.
            const QPoint point = list->mapTo(dialog, rowPoint(list, row));
            // The first click runs the dialog's own handlers. Should the native window be
            // destroyed by then, the QPointer is null and the second half of the gesture is left
            // out instead of using a dangling pointer.
            QPointer<QWindow> handle = dialog->windowHandle();
            QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, point);
            if (handle) {
                QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, point);
            }
        };
    }

    // Unlike doubleClickRow this does not scroll, so the row must already be in view. One single
    // click selects the row and leaves the dialog open.
    static std::function<void(QWidget*)> clickRow(const char* name, int row) {
        return [name, row](QWidget* dialog) {
            ListBox* list = listOf(dialog, name);
            ASSERT_NE(list, nullptr);
            QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              list->mapTo(dialog, rowPoint(list, row)));
        };
    }

    // Runs the script, which ends with the dialog closed or hidden.
    static void run(ScriptedUser& user) {
        // A script that fails ends this helper, not the test: the checks after the call still run
        // and may fail as a consequence. The first failure reported, with the script's report, is
        // the one to read.
        ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
        // isLoaded is asked first because reaching through the slot creates the form when there is
        // none. After the close box, the second half alone would bring a new dialog to life.
        EXPECT_FALSE(dateForm().isLoaded() && dateForm()->isVisible());
    }

    // Collects the texts from top to bottom, so that a single comparison covers the number of
    // rows, their order and their contents.
    static std::vector<std::string> rows(const ListBox& list) {
        std::vector<std::string> texts;
        for (int row = 0; row < list.count(); ++row) {
            texts.push_back(list.itemText(row));
        }
        return texts;
    }

    // Checks that the window and the book agree on the page: on page 3 of 5 the caption is "3 of
    // 5" and both arrows are set visible, on page 1 the back arrow is not, on page 5 the forward
    // one is not. The texts are compared with the entry as it is now, so a test that cares which
    // words are there must check them as well.
    void expectShown(int number) const {
        EXPECT_EQ(appState().CurrentEntry, number);
        EXPECT_EQ(form->TotalLabel->caption(),
                  QString::number(number) + " of " + QString::number(appState().EntryCount));
        EXPECT_EQ(form->memoText(), entry(number).Memo);
        EXPECT_EQ(form->pageText(), entry(number).PageText);
        EXPECT_EQ(form->DateLabel->caption(), QString::fromStdString(entry(number).DateText));
        EXPECT_EQ(forms::isSetVisible(*arrow(0)), number != 1);
        EXPECT_EQ(forms::isSetVisible(*arrow(1)), number != appState().EntryCount);
    }
};

TEST_F(GoToDateTest, TakesTodaysPageInAndListsEveryPageWithTodaysMemoAsTyped) {
    typeInto(form->RightMemoText, QStringLiteral("walk"));
    typeInto(form->RightPage, QStringLiteral("rain"));
    appState().Entries[1].Memo = ""; // an empty memo gives an empty row

    ScriptedUser user;
    chooseGoToDate(user);
    user.whenFormShown("DateForm")
        .run(
            [this](QWidget* dialog) {
                // The fifth date was not typed by anyone: opening the list from today's page
                // stamps that entry with today's date.
                EXPECT_EQ(
                    rows(*listOf(dialog, "DateList")),
                    (std::vector<std::string>{"Day 1", "Day 2", "Day 3", "Day 4", TodayLong}));
                EXPECT_EQ(rows(*listOf(dialog, "MemoList")),
                          (std::vector<std::string>{"memo 1", "", "memo 3", "memo 4", "walk"}));
                EXPECT_EQ(listOf(dialog, "DateList")->selectedRow(), 0);
                EXPECT_EQ(listOf(dialog, "MemoList")->selectedRow(), 0);
                // Looked at while the dialog is still open, which shows that the typed texts reach
                // the book on opening and not only when a row is chosen.
                EXPECT_EQ(entry(5).Memo, "walk");
                EXPECT_EQ(entry(5).PageText, "rain");
                EXPECT_EQ(entry(5).DateText, TodayLong);
                EXPECT_FALSE(form->isEnabled()) << "the main window waits for the dialog";
                const auto* date = static_cast<forms::Form*>(dialog);
                // Centred on the screen; before its first showing the frame is not known yet,
                // so it may lie a few pixels off.
                EXPECT_NEAR(date->left(), (forms::screenWidth() - date->outerWidth()) / 2, 75);
                EXPECT_NEAR(date->top(), (forms::screenHeight() - date->outerHeight()) / 2, 75);
            },
            "look at the dialog")
        .run(doubleClickRow("MemoList", 4), "double-click today's memo");
    run(user);

    // Back on today's page: what was typed, with today's date.
    expectShown(5);
    // expectShown would also pass if window and book had both lost the text, so the typed words
    // are checked by themselves.
    EXPECT_EQ(form->RightMemoText->text(), QStringLiteral("walk"));
    EXPECT_EQ(form->RightPage->text(), QStringLiteral("rain"));
    EXPECT_TRUE(form->isEnabled());
}

// Long dates widen the date column so that each shows whole, the memos still beside them
// inside the dialog; a list whose dates fit has the designed layout again.
TEST_F(GoToDateTest, ShowsEveryDateWholeAndTheDesignedLayoutWhenTheDatesFit) {
    const std::string longDates[] = {"Wednesday, September 30, 2026",
                                     "quarta-feira, 30 de setembro de 2026",
                                     "Mittwoch, 30. September 2026", "2026年9月30日水曜日"};
    const std::string shortDates[] = {"Day 1", "Day 2", "Day 3", "Day 4"};
    // The order matters. The dialog is only hidden between the rounds, so the round with short
    // dates meets a form that was widened before and must get its designed layout back.
    for (const auto* book : {longDates, shortDates}) {
        // Only pages 1 to 4 get the dates of the round. The fifth is today's and is stamped when
        // the list opens.
        for (std::size_t i = 0; i < 4; ++i) {
            appState().Entries[i].DateText = book[i];
        }
        // Compares addresses, not texts: both arrays have become pointers in the loop's list, and
        // this asks which one the round uses.
        const bool fit = book == shortDates;
        SCOPED_TRACE(fit ? "short dates" : "long dates");
        ScriptedUser user;
        chooseGoToDate(user);
        user.whenFormShown("DateForm")
            .run(
                [fit](QWidget* dialog) {
                    const auto* dateForm = static_cast<forms::Form*>(dialog);
                    ListBox* dates = listOf(dialog, "DateList");
                    ListBox* memos = listOf(dialog, "MemoList");
                    ASSERT_EQ(dates->count(), 5);
                    expectRowsWhole(*dates);
                    const Bounds date = forms::boundsOf(*dates);
                    const Bounds memo = forms::boundsOf(*memos);
                    // The designed overlap of 15 is kept at any width: for the designed one, 0 +
                    // 2415 - 15 = 2400. Together with the next check, the memos fill the rest of
                    // the dialog exactly.
                    EXPECT_EQ(memo.left, date.left + date.width - 15) << "side by side";
                    EXPECT_EQ(memo.left + memo.width, dateForm->clientWidth());
                    // Wide dates may take room from the memos, but not below half their designed
                    // width: 5295 / 2 is 2647 in whole numbers.
                    EXPECT_GE(memo.width, 5295 / 2);
                    EXPECT_LE(dateForm->outerWidth(), forms::screenWidth());
                    if (fit) {
                        EXPECT_EQ(date, (Bounds{0, 0, 2415, 5880}));
                        EXPECT_EQ(memo, (Bounds{2400, 0, 5295, 5880}));
                        EXPECT_EQ(dateForm->clientWidth(), 7695);
                    } else {
                        EXPECT_GT(date.width, 2415);
                    }
                },
                "look at the lists")
            .run(doubleClickRow("DateList", 4), "double-click today's date");
        run(user);
        expectShown(5);
    }
}

TEST_F(GoToDateTest, LeavesTheLastEntryAloneWhenOpenedFromAnEarlierPage) {
    showPage(2);
    // The fields are the page text, the date and the memo. "kept" stands where the date belongs,
    // so a stamp made by mistake would replace it with today's date and be noticed.
    appState().Entries[4] = {"stored", "kept", "stored memo"};
    typeInto(form->RightMemoText, QStringLiteral("x"));
    ScriptedUser user;
    chooseGoToDate(user);
    user.whenFormShown("DateForm")
        .run(
            [](QWidget* dialog) {
                EXPECT_EQ(listOf(dialog, "DateList")->itemText(4), "kept");
                EXPECT_EQ(listOf(dialog, "MemoList")->itemText(4), "stored memo");
                EXPECT_EQ(listOf(dialog, "MemoList")->itemText(1), "memo 2")
                    << "typing on an earlier page is not listed";
            },
            "look at the rows")
        .run(doubleClickRow("DateList", 2), "double-click a date");
    run(user);
    // Rows count from 0 and pages from 1: row 2 is page 3.
    expectShown(3);
    EXPECT_EQ(entry(5).DateText, "kept");
    EXPECT_EQ(entry(2).Memo, "memo 2");
}

TEST_F(GoToDateTest, ADoubleClickOnTheFirstOrLastRowOfEitherListOpensThatPage) {
    // Each case starts on a page other than the one its row opens (row 0 opens page 1, row 4 page
    // 5), so a double-click that did nothing would fail.
    const struct {
        const char* list;
        int row;
        int from;
    } cases[] = {
        {"DateList", 0, 5},
        {"DateList", 4, 2},
        {"MemoList", 0, 3},
        {"MemoList", 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " row " + std::to_string(c.row));
        showPage(c.from);
        ScriptedUser user;
        chooseGoToDate(user);
        user.whenFormShown("DateForm").run(doubleClickRow(c.list, c.row), "double-click the row");
        run(user);
        expectShown(c.row + 1);
        EXPECT_TRUE(form->isEnabled());
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(dateForm().isLoaded()) << "hidden, not unloaded";
        EXPECT_EQ(dateForm()->DateList->count(), 5);
    }
}

// Every opening selects the first row, whichever row was opened the time before: Enter opens
// it at once.
TEST_F(GoToDateTest, EveryOpeningListsTheBookAfreshWithTheFirstRowSelected) {
    // The rounds open rows 0, 1 and 2 in turn. The third is the telling one for the selection, as
    // row 1 was chosen before it. The count of 5 shows that the rows are replaced: if they were
    // added to, the second round would find 10.
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        ScriptedUser user;
        chooseGoToDate(user);
        user.whenFormShown("DateForm")
            .run(
                [](QWidget* dialog) {
                    EXPECT_EQ(listOf(dialog, "DateList")->count(), 5);
                    EXPECT_EQ(listOf(dialog, "MemoList")->count(), 5);
                    EXPECT_EQ(listOf(dialog, "DateList")->selectedRow(), 0);
                    EXPECT_EQ(listOf(dialog, "MemoList")->selectedRow(), 0);
                },
                "count the rows")
            .run(doubleClickRow("DateList", opening), "double-click a date");
        run(user);
        expectShown(opening + 1);
    }
}

TEST_F(GoToDateTest, SelectingARowInEitherListSelectsTheSameRowInTheOther) {
    int dateClicks = 0;
    int memoClicks = 0;
    std::vector<std::pair<int, int>> seen;
    ScriptedUser user;
    chooseGoToDate(user);
    user.whenFormShown("DateForm")
        .run(
            [&](QWidget*) {
                DateForm* dialog = dateForm().loaded();
                // The dialog is the context object of both connections, so they end with it. The
                // counters live in the test and outlast the script that closes the dialog.
                QObject::connect(dialog->DateList, &ListBox::Click, dialog, [&] { ++dateClicks; });
                QObject::connect(dialog->MemoList, &ListBox::Click, dialog, [&] { ++memoClicks; });
            },
            "count the clicks")
        .run(clickRow("DateList", 2), "click a date")
        .run([&](QWidget*) { seen.emplace_back(dateClicks, memoClicks); }, "note")
        .run(clickRow("MemoList", 4), "click a memo")
        .run([&](QWidget*) { seen.emplace_back(dateClicks, memoClicks); }, "note")
        .run(
            [](QWidget*) {
                DateForm* dialog = dateForm().loaded();
                EXPECT_EQ(dialog->DateList->selectedRow(), 4);
                EXPECT_EQ(dialog->MemoList->selectedRow(), 4);
            },
            "look at the rows")
        .press(Qt::Key_Up) // the memo list has the focus
        .run(
            [](QWidget*) {
                DateForm* dialog = dateForm().loaded();
                EXPECT_EQ(dialog->MemoList->selectedRow(), 3);
                EXPECT_EQ(dialog->DateList->selectedRow(), 3);
            },
            "look at the rows")
        .clickCloseBox();
    run(user);
    // Each user's selection raised one Click, in its own list only: no bouncing.
    ASSERT_EQ(seen.size(), 2u);
    // The pairs are date clicks and memo clicks so far. The click on a date gives (1, 0) and the
    // one on a memo (1, 1); had the list that follows raised Click too, the first pair would
    // already be (1, 1).
    EXPECT_EQ(seen[0], std::make_pair(1, 0));
    EXPECT_EQ(seen[1], std::make_pair(1, 1));
    EXPECT_EQ(appState().CurrentEntry, 5) << "selecting alone opens nothing";
}

TEST_F(GoToDateTest, AfterAClickInOneListADoubleClickInTheOtherOpensTheSameRow) {
    showPage(1);
    ScriptedUser user;
    chooseGoToDate(user);
    user.whenFormShown("DateForm")
        .run(clickRow("DateList", 3), "click a date")
        .run(
            [](QWidget* dialog) {
                // A double-click on the selected memo row: its first click changes nothing.
                ListBox* memos = listOf(dialog, "MemoList");
                // A double-click event without the separate click that doubleClickRow sends first.
                // The row was selected through the other list, so this list has had no click of
                // its own before.
                QTest::mouseDClick(dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                   memos->mapTo(dialog, rowPoint(memos, 3)));
            },
            "double-click the memo of that row");
    run(user);
    expectShown(4);
}

// While the dialog's wait ends, a save may run (the timer): the window must already hold the
// page the book points at, or today's entry would take the texts of an earlier page.
TEST_F(GoToDateTest, TheChosenPageIsShownAsSoonAsTheBookPointsAtIt) {
    showPage(3);
    appState().Entries[4] = {"today's text", TodayLong, "today's memo"};
    ScriptedUser user;
    chooseGoToDate(user);
    user.whenFormShown("DateForm")
        .run(
            [this](QWidget* dialog) {
                // The step is called directly so that the checks follow the double-click at once,
                // within the same step. After run() the dialog's wait is over, and a page shown
                // too late could no longer be told from one shown in time.
                doubleClickRow("DateList", 4)(dialog);
                EXPECT_EQ(appState().CurrentEntry, 5);
                EXPECT_EQ(form->memoText(), "today's memo");
                EXPECT_EQ(form->pageText(), "today's text");
            },
            "double-click today's date");
    run(user);
    expectShown(5);
    // Had a save put the texts of page 3 under today's entry, this memo would be "memo 3".
    EXPECT_EQ(entry(5).Memo, "today's memo");
}

TEST_F(GoToDateTest, TheCloseBoxKeepsThePageAndShowsItAgainFromTheBook) {
    showPage(3);
    // A QPointer becomes null when its object is destroyed, so it can be tested later without
    // touching a deleted dialog.
    QPointer<DateForm> before;
    ScriptedUser user;
    chooseGoToDate(user);
    user.whenFormShown("DateForm")
        .run(clickRow("DateList", 0), "click the first date")
        .run([&](QWidget*) { before = dateForm().loaded(); }, "note the dialog")
        .clickCloseBox();
    run(user);
    expectShown(3);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(dateForm().isLoaded()) << "the close box unloads the dialog";
    // Objects given to deleteLater normally go when control returns to the event loop. This
    // carries out the pending deletions now, so that the check below does not depend on when that
    // happens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before.isNull()) << "and destroys it";

    // The next use creates it afresh and lists the book again.
    ScriptedUser again;
    chooseGoToDate(again);
    again.whenFormShown("DateForm")
        .run(
            [](QWidget* dialog) {
                EXPECT_EQ(listOf(dialog, "DateList")->count(), 5);
                EXPECT_EQ(listOf(dialog, "DateList")->selectedRow(), 0);
            },
            "count the rows")
        .run(doubleClickRow("DateList", 1), "double-click a date");
    run(again);
    expectShown(2);
}

// The counterpart of closing from an earlier page: here opening has already put the memo and the
// date into the entry, and closing without a choice does not take them back.
TEST_F(GoToDateTest, TheCloseBoxOnTodaysPageLeavesItStampedAndShown) {
    typeInto(form->RightMemoText, QStringLiteral("kept"));
    ScriptedUser user;
    chooseGoToDate(user);
    user.whenFormShown("DateForm").clickCloseBox();
    run(user);
    expectShown(5);
    EXPECT_EQ(entry(5).Memo, "kept");
    EXPECT_EQ(entry(5).DateText, TodayLong);
    EXPECT_TRUE(form->isEnabled());
}

// The lists open with their first row selected; with none selected (the selection taken away
// here), a double-click below the rows does nothing.
TEST_F(GoToDateTest, ADoubleClickBelowTheRowsWithNoRowSelectedDoesNothing) {
    showPage(2);
    appState().Entries[4] = {"stored", "kept", "stored memo"};
    ScriptedUser user;
    chooseGoToDate(user);
    // Both rounds only queue steps; nothing runs until run() below. The dialog stays open
    // throughout, so all the steps meet the same showing of it. The name is captured by value
    // because the loop is over by the time they run.
    for (const char* name : {"DateList", "MemoList"}) {
        user.whenFormShown("DateForm")
            .run(
                [name](QWidget* dialog) {
                    ListBox* list = listOf(dialog, name);
                    // Both selections are cleared, not just that of the list under test, since the
                    // two lists follow each other and a row left selected in either could be
                    // opened.
                    listOf(dialog, "DateList")->setSelectedRow(-1);
                    listOf(dialog, "MemoList")->setSelectedRow(-1);
                    const QPoint point = list->mapTo(dialog, belowTheRows(list));
                    // Makes sure the point really misses the rows, or the test would prove
                    // nothing. indexAt expects viewport coordinates, so the point is mapped back
                    // from the list's.
                    ASSERT_FALSE(list->indexAt(list->viewport()->mapFrom(list, belowTheRows(list)))
                                     .isValid());
                    QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                      point);
                    QTest::mouseDClick(dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                       point);
                },
                QStringLiteral("double-click below the rows of ") + name);
    }
    user.whenFormShown("DateForm")
        .run(
            [this](QWidget* dialog) {
                EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
                EXPECT_EQ(appState().CurrentEntry, 2);
                EXPECT_FALSE(form->isEnabled());
                EXPECT_EQ(entry(5).DateText, "kept") << "nothing is stamped";
            },
            "look")
        .run(doubleClickRow("DateList", 0), "double-click the first date");
    run(user);
    expectShown(1);
}

TEST_F(GoToDateTest, ADoubleClickBelowTheRowsAfterAChoiceOpensTheRowChosen) {
    ScriptedUser user;
    chooseGoToDate(user);
    user.whenFormShown("DateForm")
        .run(clickRow("MemoList", 1), "click a memo")
        .run(
            [](QWidget* dialog) {
                ListBox* list = listOf(dialog, "DateList");
                // The selection decides, not the place of the click: row 1 was chosen in the
                // memos, the date list followed, and so page 2 opens although no row lies under
                // the mouse.
                QTest::mouseDClick(dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                   list->mapTo(dialog, belowTheRows(list)));
            },
            "double-click below the dates");
    run(user);
    expectShown(2);
}

TEST_F(GoToDateTest, OnCreationTheDialogEnablesTheMainWindowAndStaysHidden) {
    // Disabled first, so that finding the window enabled below can only come from creating the
    // dialog, which the dereference on the next line does.
    form->setEnabled(false);
    DateForm& dialog = *dateForm();
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(GoToDateTest, TheLastRowOfALongBookIsReachedWithTheKeysAndOpensTodaysPage) {
    // Replaces the five pages loaded by SetUp. The menu was set for the old book and has to be
    // brought up to date again.
    loadPages(60, 60);
    form->ModifyMenu();
    typeInto(form->RightMemoText, QStringLiteral("today"));
    ScriptedUser user;
    chooseGoToDate(user);
    user.whenFormShown("DateForm")
        .run(clickRow("DateList", 0), "click the first date")
        .press(Qt::Key_End)
        .run(
            [](QWidget* dialog) {
                // The last row of 60 pages is 59. The click before gave the date list the focus,
                // so End moved its selection, and the memo list followed.
                EXPECT_EQ(listOf(dialog, "DateList")->selectedRow(), 59);
                EXPECT_EQ(listOf(dialog, "MemoList")->selectedRow(), 59);
                EXPECT_EQ(listOf(dialog, "MemoList")->itemText(59), "today");
            },
            "look at the rows")
        .run(doubleClickRow("DateList", 59), "double-click the last date");
    run(user);
    expectShown(60);
    EXPECT_EQ(form->RightMemoText->text(), QStringLiteral("today"));
}

// A book of one page: Go to Date lists it, and a double-click opens it.
class OnePageGoToDateTest : public GoToDateTest {
protected:
    void SetUp() override {
        // Calls the base of GoToDateTest and not GoToDateTest itself, whose SetUp would load five
        // pages. The remaining steps are repeated here, while the TearDown that unloads the dialog
        // is inherited.
        MainWindowTest::SetUp();
        loadPages(1, 1);
        ASSERT_TRUE(showNormal());
        form->ModifyMenu();
    }
};

TEST_F(OnePageGoToDateTest, ListsTheOnePage) {
    typeInto(form->RightMemoText, QStringLiteral("alone"));
    ScriptedUser user;
    chooseGoToDate(user);
    user.whenFormShown("DateForm")
        .run(
            [](QWidget* dialog) {
                // The only page is today's as well as the first, so row 0 carries today's date and
                // the memo just typed.
                EXPECT_EQ(rows(*listOf(dialog, "DateList")), std::vector<std::string>{TodayLong});
                EXPECT_EQ(rows(*listOf(dialog, "MemoList")), std::vector<std::string>{"alone"});
            },
            "look at the rows")
        .run(doubleClickRow("MemoList", 0), "double-click the memo");
    run(user);
    expectShown(1);
    EXPECT_EQ(form->TotalLabel->caption(), QStringLiteral("1 of 1"));
    // With one page there is nowhere else to go, so the first, last, back and forward items must
    // all be disabled.
    for (const char* item :
         {"MnuFirstEntry", "MnuPageBackward", "MnuPageForward", "MnuLastEntry"}) {
        EXPECT_FALSE(form->MnuRightButton->isItemEnabled(QString::fromLatin1(item))) << item;
    }
}

} // namespace
} // namespace wrenfold::test
