// Where the user's typing goes: today's page is taken into the book whichever way it is left,
// every change the user makes to it counts, earlier pages take no typing, and every character
// typed or pasted is kept.
#include "MainWindowFixture.h"

#include "forms/ListBox.h"
#include "support/ScriptedUser.h"
#include "window/DateForm.h"
#include "window/SearchForm.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>

namespace wrenfold::test {
namespace {

using namespace std::chrono_literals;

// Answers OK to every message box as it shows, noting its title and text.
class MessageCatcher : public QObject {
public:
    // Installed on the application object, the filter sees the events of every widget, so a box is
    // caught whichever code opens it.
    MessageCatcher() { qApp->installEventFilter(this); }
    ~MessageCatcher() override { qApp->removeEventFilter(this); }
    MessageCatcher(const MessageCatcher&) = delete;
    MessageCatcher& operator=(const MessageCatcher&) = delete;

    QStringList texts;
    QStringList titles;

protected:
    // A box is noted at its first Show event. The click is put off by a zero timer because the box
    // is still in the middle of being shown here. By then the box may be gone, which the QPointer
    // tells, and using this as the timer's context drops the click if the catcher has been
    // destroyed. The event itself is passed on to the base class, so the box shows as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box != nullptr && event->type() == QEvent::Show && !seen_.contains(box)) {
            seen_.append(box);
            texts.append(box->text());
            titles.append(box->windowTitle());
            const QPointer<QMessageBox> shown(box);
            QTimer::singleShot(0, this, [shown] {
                if (!shown.isNull()) {
                    shown->button(QMessageBox::Ok)->click();
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The pointers turn null when their boxes are deleted, so a later box that gets the same
    // address is not taken for one already answered.
    QList<QPointer<QMessageBox>> seen_;
};

// Lets the events run that follow an edit (a message waits for the edit to end).
void settle() {
    // Handling one event may post another, so a single pass might stop short of the message;
    // several rounds let such short chains run out.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

// A text dragged from another program and dropped in the middle of the control.
void dropText(QWidget* target, const QString& text) {
    // The data can live on the stack because sendEvent returns only when the target has handled
    // the event. The drop follows the enter and the move as in a real drag, but it is sent whether
    // or not those were accepted, so a read-only box has to refuse the drop itself.
    QMimeData data;
    data.setText(text);
    const QPoint point = target->rect().center();
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Text composed by an input method and committed into the control with the focus.
void commitText(QWidget* target, const QString& text) {
    QInputMethodEvent event;
    // Only a commit string is set, with no text in composition before it. The event goes straight
    // to target, so callers set the focus themselves.
    event.setCommitString(text);
    QApplication::sendEvent(target, &event);
}

// The middle of a row of a list, in the list's own coordinates.
QPoint rowOf(forms::ListBox* list, int row) {
    // visualRect answers in the viewport's coordinates, which a frame around the list shifts from
    // the list's own; mapTo adds that shift.
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    return list->viewport()->mapTo(list, rect.center());
}

// A multi-line editor is a scroll area whose viewport receives the drag events; a box without a
// page editor takes them in its line edit.
QWidget* dropTarget(forms::TextBox* box) {
    return box->pageEdit() != nullptr ? box->pageEdit()->viewport() : box->lineEdit();
}

// Today's page (5 of 5) was stored earlier today; page 2 and today's page hold " hit ".
class TodaysPageTest : public MainWindowTest {
protected:
    // loadBook takes each page as memo, date, page text, whereas an entry of the book is built as
    // page text, date, memo, as in the first test below. Swapping the two orders still compiles,
    // since all three are strings.
    void SetUp() override {
        MainWindowTest::SetUp();
        loadBook({{"memo 1", "Day 1", "page 1"},
                  {"memo 2", "Day 2", "page 2 has a hit here"},
                  {"memo 3", "Day 3", "page 3"},
                  {"memo 4", "Day 4", "page 4"},
                  {"stored memo", TodayLong, "stored a hit text"}},
                 5);
        ASSERT_TRUE(showNormal());
        form->ModifyMenu();
    }

    // The dialogs a test may have opened are unloaded before the base class takes down its own
    // part.
    void TearDown() override {
        searchForm().unload();
        dateForm().unload();
        MainWindowTest::TearDown();
    }

    // A click in the box, the caret to the end, then the keys.
    void typeAtEnd(forms::TextBox* box, const QString& text) {
        // No mouse event is sent, the focus is only given with the mouse as its reason. In the
        // multi-line page a plain End would stop at the end of the line, so Ctrl+End is used
        // there; the one-line memo needs End alone.
        box->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(window(), Qt::Key_End,
                        box->pageEdit() != nullptr ? Qt::ControlModifier : Qt::NoModifier);
        typeKeys(window(), text);
    }

    // An ASSERT in a helper leaves only the helper: the failure is recorded with the user's
    // report, and the calling test goes on with its next line.
    void run(ScriptedUser& user) {
        ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
    }

    // The item is given by its object name, such as MnuLastEntry, not by the text the menu shows.
    void choose(const char* item) {
        ScriptedUser user;
        chooseFromMenu(user, QString::fromLatin1(item));
        run(user);
    }

    // The step that double-clicks a row of a list of the dialog named form.
    static std::function<void(QWidget*)> doubleClickRow(const char* list, int row) {
        // The step runs after this function has returned, so list and row are captured by value;
        // list has to be a string literal or otherwise outlive the script. The row's point is
        // mapped to the dialog because the clicks go to the dialog's window, not to the list.
        return [list, row](QWidget* dialog) {
            auto* box = dialog->findChild<forms::ListBox*>(QString::fromLatin1(list));
            ASSERT_NE(box, nullptr);
            const QPoint point = box->mapTo(dialog, rowOf(box, row));
            QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
            QTest::mouseDClick(dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
        };
    }

    // The box's own menu opened with the right button, and its item chosen.
    void chooseFromBoxMenu(forms::TextBox* box, const char* item,
                           std::function<void()> meanwhile = {}) {
        // The steps are lined up first and carried out in run: the right click opens the menu,
        // meanwhile runs while the menu is still open, and only then is the item chosen. An empty
        // std::function must not be called, hence the test before it.
        ScriptedUser user;
        user.whenFormShown("DiaryMainForm").click(box->objectName(), Qt::RightButton);
        user.whenPopupMenu()
            .run(
                [meanwhile](QWidget*) {
                    if (meanwhile) {
                        meanwhile();
                    }
                },
                "look")
            .choose(QString::fromLatin1(item));
        run(user);
    }
};

// ---- Leaving today's page ----

TEST_F(TodaysPageTest, LeavingTodaysPageAnyWayTakesItIntoTheBookFirst) {
    // Each row leaves page 5 by another route and names the page it must land on. The actions run
    // inside the loop below, after the typing, not when the table is built.
    const struct {
        const char* way;
        std::function<void()> leave;
        int lands; // the page shown afterwards
    } ways[] = {
        {"the left arrow", [this] { clickAt(at(arrow(0))); }, 4},
        {"Page Backward", [this] { choose("MnuPageBackward"); }, 4},
        {"Go to First Entry", [this] { choose("MnuFirstEntry"); }, 1},
        {"a row of the date list",
         [this] {
             ScriptedUser user;
             chooseFromMenu(user, "MnuGotoDate");
             // Rows count from 0 and pages from 1, so row 2 is page 3.
             user.whenFormShown("DateForm").run(doubleClickRow("MemoList", 2), "double-click");
             run(user);
         },
         3},
        {"a search hit",
         [this] {
             ScriptedUser user(10s);
             chooseFromMenu(user, "MnuSearch");
             user.whenInputBox().type("hit").pressEnter();
             // Only pages 2 and 5 contain "hit", so row 0 of the result is page 2 and row 1 is
             // page 5.
             user.whenFormShown("SearchForm").run(doubleClickRow("DateList", 0), "double-click");
             run(user);
         },
         2},
        {"the search hit of today's page itself",
         [this] {
             ScriptedUser user(10s);
             chooseFromMenu(user, "MnuSearch");
             user.whenInputBox().type("hit").pressEnter();
             // The hit leads back to the page already shown. The typed text must be in the book
             // before the page is displayed again, or the stored text would replace it. The
             // double-click goes to the memo list here, so both lists of the form are tried.
             user.whenFormShown("SearchForm").run(doubleClickRow("MemoList", 1), "double-click");
             run(user);
         },
         5},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        // Each round adds text to page 5, so its entry is put back first; otherwise the second
        // round would end in "and more and more". Entries counts from 0, so Entries[4] is the page
        // that entry(5) reads below. The entry has to be set before DisplayLoadedBook, which
        // brings it into the boxes.
        appState().Entries[4] = {"stored a hit text", TodayLong, "stored memo"};
        appState().CurrentEntry = 5;
        form->DisplayLoadedBook();
        form->ModifyMenu();
        typeAtEnd(form->RightPage, QStringLiteral(" and more"));
        typeAtEnd(form->RightMemoText, QStringLiteral(" too"));

        w.leave();
        EXPECT_EQ(appState().CurrentEntry, w.lands);
        // The book is checked before going back to page 5, so the text must have been stored by
        // the leaving itself and not by a later step.
        EXPECT_EQ(entry(5).PageText, "stored a hit text and more");
        EXPECT_EQ(entry(5).Memo, "stored memo too");
        EXPECT_EQ(entry(5).DateText, TodayLong);
        // Going back to the last page shows that the boxes are filled from what was stored. A way
        // that lands on page 5 is there already.
        if (w.lands != 5) {
            choose("MnuLastEntry");
        }
        EXPECT_EQ(form->RightPage->text(), QStringLiteral("stored a hit text and more"));
        EXPECT_EQ(form->RightMemoText->text(), QStringLiteral("stored memo too"));
        EXPECT_TRUE(appState().Changed);
    }
}

// ---- Every change the user makes ----

TEST_F(TodaysPageTest, EveryChangeTheUserMakesToTodaysPageMarksTheDiaryChanged) {
    using Box = forms::TextBox* DiaryMainForm::*;
    // The table names each box by a pointer to member, and the loop finds the widget with
    // form->*w.box.
    const Box page = &DiaryMainForm::RightPage;
    const Box memo = &DiaryMainForm::RightMemoText;
    const struct {
        const char* way;
        Box box;
        std::function<void(forms::TextBox*)> change;
        const char* after; // the box's text afterwards; for a drop, a part of it
    } ways[] = {
        {"Paste from the page's menu", page,
         [this](forms::TextBox* box) { chooseFromBoxMenu(box, "edit-paste"); },
         "pastedstored a hit text"},
        {"Paste from the memo's menu", memo,
         [this](forms::TextBox* box) { chooseFromBoxMenu(box, "edit-paste"); },
         "pastedstored memo"},
        {"Select All, then Delete, from the page's menu", page,
         [this](forms::TextBox* box) {
             // The menu is opened twice, so the selection made by the first choice has to survive
             // the right click that opens the second menu.
             chooseFromBoxMenu(box, "select-all");
             chooseFromBoxMenu(box, "edit-delete");
         },
         ""},
        {"Undo from the memo's menu", memo,
         [this](forms::TextBox* box) {
             chooseFromBoxMenu(box, "edit-paste");
             // The paste marks the diary changed as well; clearing the flag after it leaves only
             // the undo to set it again.
             appState().Changed = false;
             chooseFromBoxMenu(box, "edit-undo");
         },
         "stored memo"},
        {"a drop on the page", page,
         [](forms::TextBox* box) { dropText(dropTarget(box), "dropped"); }, "dropped"},
        {"a drop on the memo", memo,
         [](forms::TextBox* box) { dropText(dropTarget(box), "dropped"); }, "dropped"},
        {"an input method in the page", page,
         [](forms::TextBox* box) {
             // The caret stays at the start, so the text is committed in front of what is stored.
             // Focus given by the Tab key makes a line edit select all its text, and the commit
             // would then replace it.
             box->setFocus(Qt::MouseFocusReason);
             commitText(box->editor(), "composed");
         },
         "composedstored a hit text"},
        {"an input method in the memo", memo,
         [](forms::TextBox* box) {
             box->setFocus(Qt::MouseFocusReason);
             commitText(box->editor(), "composed");
         },
         "composedstored memo"},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        appState().CurrentEntry = 5;
        form->DisplayLoadedBook(); // the caret at the start of each box
        // Cleared after the book is displayed and just before the change, so that a set flag comes
        // from the change under test.
        appState().Changed = false;
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        forms::TextBox* box = form->*w.box;

        w.change(box);
        settle();
        EXPECT_TRUE(appState().Changed);
        // A drop lands in the middle of the control, and which character lies there depends on
        // font and size, so only the dropped part is looked for. The choice hangs on the wording
        // of way: a new row for a drop has to begin with "a drop" too.
        if (QString::fromLatin1(w.way).startsWith(QStringLiteral("a drop"))) {
            EXPECT_TRUE(box->text().contains(QString::fromLatin1(w.after)))
                << box->text().toStdString();
        } else {
            EXPECT_EQ(box->text(), QString::fromLatin1(w.after));
        }
    }
}

// Moving from page to page replaces the text of both boxes just as an edit would, and the flag
// must tell the two apart. The flag is cleared once and read after all four moves, so any of them
// that set it would be noticed.
TEST_F(TodaysPageTest, ThePageShownByTheProgramIsNoChange) {
    appState().Changed = false;
    clickAt(at(arrow(0)));
    clickAt(at(arrow(1)));
    choose("MnuFirstEntry");
    choose("MnuLastEntry");
    EXPECT_EQ(form->RightPage->text(), QStringLiteral("stored a hit text"));
    EXPECT_FALSE(appState().Changed);
}

// ---- Earlier pages ----

TEST_F(TodaysPageTest, EarlierPagesAreReadOnlyAndSaySoTodaysPageAloneIsEditable) {
    // The colours are taken while page 5 is still shown, and are compared rather than fixed, so
    // the test does not depend on the desktop's palette.
    const QColor todaysPage = form->RightPage->editor()->palette().color(QPalette::Base);
    const QColor todaysMemo = form->RightMemoText->editor()->palette().color(QPalette::Base);
    showPage(2);
    const struct {
        forms::TextBox* box;
        QString first; // the first line of page 2
        QColor today;
    } boxes[] = {{form->RightMemoText, QStringLiteral("memo 2"), todaysMemo},
                 {form->RightPage, QStringLiteral("page 2 has a hit here"), todaysPage}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box->objectName().toStdString());
        QWidget* editor = b.box->editor();
        EXPECT_EQ(editor->toolTip(), QStringLiteral("Earlier page: read only"));
        EXPECT_EQ(editor->accessibleDescription(), QStringLiteral("Earlier page: read only"));
        EXPECT_NE(editor->palette().color(QPalette::Base), b.today);

        // Keys, a paste and a drop change nothing.
        b.box->setFocus(Qt::MouseFocusReason);
        // The copy at the end of each round overwrites the clipboard, so the text to paste is set
        // anew for each box.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        QTest::keyClick(window(), Qt::Key_End);
        typeKeys(window(), QStringLiteral("typed"));
        // With the caret at the end, a Backspace that worked would turn "memo 2" into "memo ", so
        // this key would show even if typing were refused.
        QTest::keyClick(window(), Qt::Key_Backspace);
        QTest::keyClick(window(), Qt::Key_V, Qt::ControlModifier);
        dropText(dropTarget(b.box), QStringLiteral("dropped"));
        EXPECT_EQ(b.box->text(), b.first);

        // The keys still move and select; a selection is copied.
        QTest::keyClick(window(), Qt::Key_Home);
        // Home and then Shift+End select the whole line. The clipboard held "pasted" until now, so
        // finding the line there proves that the copy took place.
        QTest::keyClick(window(), Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(window(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), b.first);
    }
    // This test does not clear the flag itself: it must still be unset from loading, through the
    // page change and every refused edit.
    EXPECT_FALSE(appState().Changed);
    EXPECT_EQ(entry(2).Memo, "memo 2");

    // Back on today's page the same two boxes must lose the tooltip, the other background and the
    // lock, since the widgets are shared by all pages.
    choose("MnuLastEntry");
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box->objectName().toStdString());
        EXPECT_FALSE(b.box->isReadOnly());
        EXPECT_EQ(b.box->editor()->toolTip(), QString());
        EXPECT_EQ(b.box->editor()->palette().color(QPalette::Base), b.today);
    }
    // Typing shows that the memo really takes keys again, beyond what isReadOnly reports.
    typeAtEnd(form->RightMemoText, QStringLiteral("!"));
    EXPECT_EQ(form->RightMemoText->text(), QStringLiteral("stored memo!"));
}

// ---- Every character goes in ----

// Text of other scripts, outside the Basic Multilingual Plane, with combining marks and right to
// left: none of it is in the installation's code page, and all of it is kept.
const QString Foreign =
    QStringLiteral("\u0416\u03A9\u65E5\U0001F600e\u0301\u05E9\u05DC\u05D5\u05DD");

TEST_F(TodaysPageTest, TypedCharactersOfEveryScriptAreKeptWithoutAWord) {
    // The catcher has to exist before the first key. Should a message appear, it is noted and
    // answered, so the test fails at the check of texts instead of waiting for someone to press
    // OK.
    MessageCatcher messages;
    appState().Changed = false;
    form->RightPage->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(window(), Qt::Key_End, Qt::ControlModifier);
    for (const QString& key : {QStringLiteral("\u0416"), QStringLiteral("\u03A9"),
                               QStringLiteral("\u65E5"), QStringLiteral("\U0001F600")}) {
        // The character travels as the text of the key event, because these characters need no key
        // code of their own. U+1F600 is two UTF-16 units, a surrogate pair, and arrives in one
        // event; splitting it would leave two broken halves.
        QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, key, {});
    }
    form->RightMemoText->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(window(), Qt::Key_End);
    QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, QStringLiteral("\U0001F600"), {});
    // Messages wait for the edit to end, so an empty list means something only after the waiting
    // events have run.
    settle();
    EXPECT_EQ(messages.texts, QStringList{});
    EXPECT_EQ(form->RightPage->text(),
              QStringLiteral("stored a hit text\u0416\u03A9\u65E5\U0001F600"));
    EXPECT_EQ(form->RightMemoText->text(), QStringLiteral("stored memo\U0001F600"));
    EXPECT_TRUE(appState().Changed);
    // What the boxes give storage is the UTF-8 of what they show.
    EXPECT_EQ(form->RightMemoText->bytes(), "stored memo\xF0\x9F\x98\x80");
}

TEST_F(TodaysPageTest, PastedDroppedAndComposedTextOfEveryScriptIsKeptWhole) {
    MessageCatcher messages;
    // Foreign is 11 UTF-16 units long: the emoji takes two, and the accent is a unit of its own
    // after the e. The caret is still at the start of both boxes, so the text comes in front of
    // what is stored.
    QGuiApplication::clipboard()->setText(Foreign);
    chooseFromBoxMenu(form->RightPage, "edit-paste");
    chooseFromBoxMenu(form->RightMemoText, "edit-paste");
    settle();
    EXPECT_EQ(form->RightPage->text(), Foreign + QStringLiteral("stored a hit text"));
    EXPECT_EQ(form->RightMemoText->text(), Foreign + QStringLiteral("stored memo"));

    // In an empty box the place of the drop no longer matters, so the whole text can be compared,
    // unlike the drops in the table above.
    form->RightPage->setText(QString());
    dropText(dropTarget(form->RightPage), Foreign);
    form->RightMemoText->setText(QString());
    form->RightMemoText->setFocus(Qt::MouseFocusReason);
    commitText(form->RightMemoText->lineEdit(), Foreign);
    settle();
    EXPECT_EQ(form->RightPage->text(), Foreign);
    EXPECT_EQ(form->RightMemoText->text(), Foreign);
    // The 11 units become 22 bytes: 2 + 2 + 3 for the first three characters, 4 for the emoji, 1 +
    // 2 for the e and its accent, and 8 for the four Hebrew letters.
    EXPECT_EQ(form->RightPage->bytes(), Foreign.toUtf8().toStdString());
    // One catcher covers all four ways in, so a message from any of them would be listed here.
    EXPECT_EQ(messages.texts, QStringList{});
}

} // namespace
} // namespace wrenfold::test
