// The windows as assistive technology reads them, through Qt's accessibility interface: the
// role and name of every window, only what a person sees in each tree, the popup menu while it
// is open, the key bindings, and actions that do what a click does.
#include "MainWindowFixture.h"

#include "forms/CommandButton.h"
#include "forms/Frame.h"
#include "forms/MessageBox.h"
#include "forms/OptionButton.h"
#include "forms/TextBox.h"
#include "lifecycle/EncryptionForm.h"
#include "lifecycle/FindForm.h"
#include "lifecycle/MissingForm.h"
#include "lifecycle/PassWordForm.h"
#include "settings/PassChangeForm.h"
#include "settings/PrefForm.h"
#include "window/DateForm.h"
#include "window/HelpForm.h"
#include "window/SearchForm.h"

#include <QAccessible>
#include <QKeySequence>
#include <QLineEdit>
#include <QSet>

namespace wrenfold::test {
namespace {

using namespace std::chrono_literals;

QString nameOf(const QAccessibleInterface* face) {
    return face->text(QAccessible::Name);
}

// Every interface below root, depth first. Each child must name its parent back.
std::vector<QAccessibleInterface*> treeBelow(QAccessibleInterface* root) {
    // Each interface is added before those below it, so a parent stands ahead of its children in
    // the result.
    std::vector<QAccessibleInterface*> found;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (child == nullptr) {
            // Recorded as a failure but skipped, so the rest of the tree is still checked.
            ADD_FAILURE() << "child " << i << " of " << nameOf(root).toStdString() << " is null";
            continue;
        }
        // Both directions must agree: asking the parent for child i and asking it for the index of
        // that child have to give the same i.
        EXPECT_EQ(root->indexOfChild(child), i) << nameOf(child).toStdString();
        EXPECT_EQ(child->parent(), root) << nameOf(child).toStdString();
        found.push_back(child);
        const auto below = treeBelow(child);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

// The object names of the widgets in the tree of a window. Each control of the window and of
// its frames must be seen by a person: shown, and not wholly outside the window's client area.
// (The parts inside Qt's own controls are Qt's: a multi-line box lists its scroll bars' hidden
// containers as invisible.)
QSet<QString> widgetsInTree(QWidget* window) {
    QSet<QString> names;
    for (QAccessibleInterface* face : treeBelow(QAccessible::queryAccessibleInterface(window))) {
        // object() is null for an interface without a QObject, and qobject_cast passes that null
        // on.
        auto* widget = qobject_cast<QWidget*>(face->object());
        if (widget == nullptr) {
            continue; // an item of a list or a menu
        }
        // Added before the container test below, so the returned set also includes the inner parts
        // of controls, although those are not checked for visibility.
        names.insert(widget->objectName());
        const QWidget* container = widget->parentWidget();
        if (container != window && qobject_cast<const forms::Frame*>(container) == nullptr) {
            continue;
        }
        const std::string what = widget->objectName().toStdString();
        // isVisible() is also false when a parent is hidden, so a control within a hidden frame
        // fails here too.
        EXPECT_TRUE(widget->isVisible()) << what << " is in the tree but hidden";
        EXPECT_FALSE(face->state().invisible) << what;
        // A window of its own, such as an open popup menu, may lie beyond the edges of its parent.
        if (!widget->isWindow()) {
            // The widget's corner is moved into the coordinates of the window before comparing,
            // since its own position is relative to its frame. Any overlap counts as seen, so a
            // partly clipped control passes.
            const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
            EXPECT_TRUE(inWindow.intersects(window->rect())) << what << " lies out of sight";
        }
    }
    return names;
}

// Gives the first match in depth-first order, or null. If two controls share a name, the later one
// is not reached.
QAccessibleInterface* findByName(QWidget* window, const QString& name) {
    for (QAccessibleInterface* face : treeBelow(QAccessible::queryAccessibleInterface(window))) {
        if (nameOf(face) == name) {
            return face;
        }
    }
    return nullptr;
}

// The interface must offer actions, as buttons and menu items do; actionInterface() is used
// without a null test.
QStringList pressKeys(QAccessibleInterface* face) {
    return face->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction());
}

// Every test starts with the main window shown on a diary of four pages. The base class supplies
// the window and the helpers for paging and clicking.
class AccessibleTreeTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        loadPages(4, 4);
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // window that was not shown.
        ASSERT_TRUE(showNormal());
    }

    void TearDown() override {
        // The dialogs are reached through free functions and not through the fixture, so each is
        // unloaded here, before the base class takes down the main window, to keep state from
        // reaching the next test.
        dateForm().unload();
        searchForm().unload();
        helpForm().unload();
        passWordForm().unload();
        missingForm().unload();
        findForm().unload();
        passChangeForm().unload();
        prefForm().unload();
        encryptionForm().unload();
        MainWindowTest::TearDown();
    }
};

// ---- Roles, names, and nothing hidden ----

struct WindowCase {
    // What one window must look like in the tree. The names in present and absent are object
    // names, while name is the caption a screen reader reads out.
    const char* what;
    // Called when the case's turn comes, not when the table is built, so one window is brought up
    // at a time.
    std::function<QWidget*()> show; // shows the window, gives it
    QAccessible::Role role;
    const char* name;
    std::vector<const char*> present; // controls a person sees
    std::vector<const char*> absent;  // controls of the window that a person never sees
};

// A template because each dialog has its own slot type; the form comes back as a plain QWidget,
// which lets all cases share one function type.
template <class Slot> QWidget* shown(Slot& slot) {
    auto* form = slot.get();
    form->show();
    return form;
}

TEST_F(AccessibleTreeTest, EveryWindowIsAWindowOrADialogNamedByItsCaptionWithOnlyWhatIsSeen) {
    const std::vector<WindowCase> cases = {
        {"the main window on the first page",
         [this]() -> QWidget* {
             // Nothing precedes page 1, so the back arrow, TurnPage(0), must be missing from the
             // tree while the forward arrow, TurnPage(1), is there.
             showPage(1);
             return form;
         },
         QAccessible::Window,
         "Wrenfold - Version 3.00 (Windows '95)",
         {"TotalLabel", "IntroLabel", "DateLabel", "TurnPage(1)", "RightMemoText", "RightPage"},
         {"TurnPage(0)"}},
        {"the main window once the hint is gone",
         [this]() -> QWidget* {
             // Page 4 is the last, so the arrows are the other way round: TurnPage(0) is seen and
             // TurnPage(1) is not.
             showPage(4);
             clickAt(bareMap(), Qt::RightButton); // opens the menu; closed below
             return form;
         },
         QAccessible::Window,
         "Wrenfold - Version 3.00 (Windows '95)",
         {"TotalLabel", "TurnPage(0)"},
         {"IntroLabel", "TurnPage(1)"}},
        {"identification",
         [] { return shown(passWordForm()); },
         QAccessible::Dialog,
         "Identification",
         {"UserNameText", "OKButton", "CancelButton"},
         {"OKnessOption"}},
        {"file missing",
         [] { return shown(missingForm()); },
         QAccessible::Dialog,
         "File missing",
         {"Button(0)"},
         {"SelectionLabel"}},
        {"the finder",
         [] { return shown(findForm()); },
         QAccessible::Dialog,
         "Find Previous Diary File",
         {"Command1", "Command2"},
         {}},
        {"the preferences",
         [] { return shown(prefForm()); },
         QAccessible::Dialog,
         "Enter Your Preferences Here",
         {"Frame1", "BackupYes", "BackupPeriodText", "Frame5", "EncryptOption(1)", "OKButton"},
         {"PreferenceOption", "Frame4", "OfferSaveOption(0)", "OfferSaveOption(1)"}},
        {"the password change",
         [] { return shown(passChangeForm()); },
         QAccessible::Dialog,
         "Password Change",
         {"PassChangeText(3)", "OKButton"},
         {}},
        {"the date list",
         [] { return shown(dateForm()); },
         QAccessible::Dialog,
         "Select the date you wish to go to.",
         {"DateList", "MemoList"},
         {}},
        {"the search results",
         [] { return shown(searchForm()); },
         QAccessible::Dialog,
         "Entries found with this string in them",
         {"DateList", "MemoList"},
         {}},
        {"help",
         [] { return shown(helpForm()); },
         QAccessible::Dialog,
         "How to use Wrenfold",
         {"Label1", "Label6"},
         {}},
        {"the progress window",
         [] { return shown(encryptionForm()); },
         QAccessible::Dialog,
         "Encryption Progress",
         {},
         {}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The menu opened by a right press on the map closes at once.
        QTimer::singleShot(50, [] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
            }
        });
        // The closing timer has to be running by now, because the second case opens the popup menu
        // inside this call.
        QWidget* window = c.show();
        // Visibility and position are checked below, so the window must really be on the screen
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), c.role);
        EXPECT_EQ(nameOf(face), QString::fromLatin1(c.name));
        const QSet<QString> inTree = widgetsInTree(window);
        for (const char* name : c.present) {
            EXPECT_TRUE(inTree.contains(QString::fromLatin1(name))) << name << " is missing";
        }
        for (const char* name : c.absent) {
            // The control has to exist in the window. Without this, a misspelled name would pass
            // the next check, since it is not in the tree either.
            EXPECT_NE(window->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
            EXPECT_FALSE(inTree.contains(QString::fromLatin1(name))) << name << " is in the tree";
        }
        // The main window stays up because the second case and the fixture still use it; a dialog
        // is hidden before the next case.
        if (window != form) {
            window->hide();
        }
    }
}

// Message boxes and the input box are dialogs too, named by their title; Return presses
// their default button (OK), Escape the one that closes them (Cancel).
TEST_F(AccessibleTreeTest, MessageBoxesAndTheInputBoxAreDialogsNamedByTheirTitle) {
    // Used for both boxes. An ASSERT in here leaves only this lambda, so the script still goes on
    // to answer the box.
    const auto check = [](QWidget* window) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window);
        EXPECT_EQ(face->role(), QAccessible::Dialog);
        EXPECT_EQ(nameOf(face), QStringLiteral("Anna"));
        // The returned names are not needed; the call is made for the visibility checks inside it.
        widgetsInTree(window);
        QAccessibleInterface* ok = findByName(window, QStringLiteral("OK"));
        QAccessibleInterface* cancel = findByName(window, QStringLiteral("Cancel"));
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(ok->role(), QAccessible::PushButton);
        EXPECT_EQ(pressKeys(ok), QStringList{"Return"});
        EXPECT_EQ(pressKeys(cancel), QStringList{"Esc"});
    };
    // The replies are laid down before the commands that open the boxes, as each command waits
    // until its box is answered.
    ScriptedUser user(10s);
    user.whenMessageBox("You are at the last entry made.").run(check).answer(forms::msg::Ok);
    user.whenInputBox().run(check).pressCancel();
    form->MnuPageForward_Click(); // on the last page
    form->MnuSearch_Click();
    // Fails if one of the two boxes did not come up, in which case the checks in the lambda would
    // not have run for it.
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
}

// ---- The popup menu ----

TEST_F(AccessibleTreeTest, ThePopupMenuAndItsItemsAreInTheTreeWhileItIsOpen) {
    showPage(4);
    QMenu* menu = form->MnuRightButton->menu();
    QAccessibleInterface* main = QAccessible::queryAccessibleInterface(form);
    bool seenOpen = false;
    bool checked = false;
    // The checks run once the menu is open (looked for every 10 ms, for at most 5 s): how soon
    // F10 opens it depends on how busy the machine is.
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (checked && menu->isVisible()) {
            menu->close(); // opened only after the checks gave up on it
        }
        if (checked || (!menu->isVisible() && waited.elapsed() < 5000)) {
            return;
        }
        checked = true;
        seenOpen = menu->isVisible();
        if (!seenOpen) {
            return;
        }
        QAccessibleInterface* inTree = nullptr;
        for (int i = 0; i < main->childCount(); ++i) {
            if (main->child(i)->object() == menu) {
                inTree = main->child(i);
            }
        }
        ASSERT_NE(inTree, nullptr) << "the open menu is not in the window's tree";
        EXPECT_EQ(inTree->role(), QAccessible::PopupMenu);
        EXPECT_EQ(inTree->parent(), main);
        QStringList names;
        for (int i = 0; i < inTree->childCount(); ++i) {
            QAccessibleInterface* item = inTree->child(i);
            EXPECT_EQ(item->parent(), inTree);
            if (item->role() == QAccessible::Separator) {
                names << QStringLiteral("-");
                continue;
            }
            EXPECT_EQ(item->role(), QAccessible::MenuItem);
            names << nameOf(item);
            const auto* action = qobject_cast<QAction*>(item->object());
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(item->state().disabled, !action->isEnabled())
                << action->objectName().toStdString();
            EXPECT_EQ(pressKeys(item), QStringList{action->shortcut().toString()});
            EXPECT_EQ(item->text(QAccessible::Accelerator), action->shortcut().toString());
        }
        EXPECT_EQ(names, (QStringList{"Go to First Entry", "Page Backward", "Page Forward",
                                      "Go to Date", "Go to Last Entry", "Search", "-",
                                      "Preferences", "Export Diary...", "Help", "Exit"}));
        menu->close();
    });
    poll.start(10);
    QTest::keyClick(window(), Qt::Key_F10);
    QTRY_VERIFY_WITH_TIMEOUT(checked, 6000);
    poll.stop();
    EXPECT_TRUE(seenOpen);
    EXPECT_FALSE(menu->isVisible());
    for (int i = 0; i < main->childCount(); ++i) {
        EXPECT_NE(main->child(i)->object(), menu) << "the closed menu is still in the tree";
    }
}

// The press action of an item chooses it as a click does: the menu closes and the command runs.
TEST_F(AccessibleTreeTest, PressingAMenuItemThroughTheActionRunsItsCommand) {
    showPage(4);
    QMenu* menu = form->MnuRightButton->menu();
    bool pressed = false;
    QTimer poll; // the press once the menu is open, however long F10 takes on a busy machine
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (pressed || !menu->isVisible()) {
            return;
        }
        pressed = true;
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(
            form->MnuRightButton->item(QStringLiteral("MnuPageBackward")));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->parent()->object(), menu);
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    });
    poll.start(10);
    QTest::keyClick(window(), Qt::Key_F10);
    QTRY_VERIFY_WITH_TIMEOUT(pressed, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), 5000);
    poll.stop();
    EXPECT_EQ(appState().CurrentEntry, 3);
}

// ---- The arrows ----

TEST_F(AccessibleTreeTest, TheArrowsAreButtonsNamedAfterTheirCommandsWithTheirKeys) {
    // Page 2 of 4 has a neighbour on both sides, so both arrows are shown and both offer their
    // press action.
    showPage(2);
    const struct {
        int index;
        const char* name;
        const char* key;
    } cases[] = {{0, "Page Backward", "Ctrl+PgUp"}, {1, "Page Forward", "Ctrl+PgDown"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(arrow(c.index));
        EXPECT_EQ(face->role(), QAccessible::PushButton);
        EXPECT_EQ(nameOf(face), QString::fromLatin1(c.name));
        ASSERT_NE(face->actionInterface(), nullptr);
        EXPECT_TRUE(face->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        EXPECT_EQ(pressKeys(face), QStringList{QString::fromLatin1(c.key)});
    }
}

// The press action turns the page as a click on the arrow does: the same page, the same arrows
// and items afterwards.
TEST_F(AccessibleTreeTest, PressingAnArrowThroughTheActionPagesLikeAClick) {
    const struct {
        int index;
        int from;
        int to;
    } cases[] = {{1, 2, 3}, {1, 3, 4}, {0, 4, 3}, {0, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "arrow " << c.index << " on page " << c.from);
        showPage(c.from);
        clickAt(at(arrow(c.index)));
        const int clicked = appState().CurrentEntry;
        const bool backAfterClick = arrow(0)->isVisible();
        const bool forwardAfterClick = arrow(1)->isVisible();

        showPage(c.from);
        QAccessible::queryAccessibleInterface(arrow(c.index))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(QTest::qWaitFor([&] { return appState().CurrentEntry == c.to; }, 1000));
        EXPECT_EQ(appState().CurrentEntry, clicked);
        EXPECT_EQ(form->TotalLabel->caption(), QString::number(c.to) + QStringLiteral(" of 4"));
        EXPECT_EQ(arrow(0)->isVisible(), backAfterClick);
        EXPECT_EQ(arrow(1)->isVisible(), forwardAfterClick);
    }
}

TEST_F(AccessibleTreeTest, AHiddenArrowOrOneOfADisabledWindowTakesNoPress) {
    showPage(4); // the forward arrow is hidden
    QAccessible::queryAccessibleInterface(arrow(1))->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    QTest::qWait(50);
    EXPECT_EQ(appState().CurrentEntry, 4);

    form->setEnabled(false); // a dialog is open
    QAccessibleInterface* back = QAccessible::queryAccessibleInterface(arrow(0));
    EXPECT_FALSE(
        back->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    back->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTest::qWait(50);
    EXPECT_EQ(appState().CurrentEntry, 4);
    form->setEnabled(true);

    // Pressed while enabled, disabled before the press is carried out: nothing happens.
    back->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    form->setEnabled(false);
    QTest::qWait(50);
    EXPECT_EQ(appState().CurrentEntry, 4);
    form->setEnabled(true);
}

// A press or a toggle through the accessibility interface returns at once, as it does on Qt's
// own buttons, also where what it starts waits for a dialog: "Change Password" opens the
// password change, the sealed form asks its question. The dialog opens once the action has
// returned.
TEST_F(AccessibleTreeTest, AnActionReturnsBeforeTheDialogItOpens) {
    struct Case {
        const char* what;
        const char* control;
        QString action;
        std::function<void(ScriptedUser&, const bool&)> dialog;
    };
    const auto sawReturned = [](const bool& returned) {
        return [&returned](QWidget*) { EXPECT_TRUE(returned) << "the action waited for it"; };
    };
    const std::vector<Case> cases = {
        {"Change Password", "ChPasswordButton", QAccessibleActionInterface::pressAction(),
         [&](ScriptedUser& user, const bool& returned) {
             user.whenFormShown("PassChangeForm").run(sawReturned(returned)).click("CancelButton");
         }},
        {"the sealed form, toggled", "EncryptOption(2)", QAccessibleActionInterface::toggleAction(),
         [&](ScriptedUser& user, const bool& returned) {
             user.whenMessageBox("Seal your diary")
                 .run(sawReturned(returned))
                 .answer(forms::msg::No);
         }},
        {"the sealed form, pressed", "EncryptOption(2)", QAccessibleActionInterface::pressAction(),
         [&](ScriptedUser& user, const bool& returned) {
             user.whenMessageBox("Seal your diary")
                 .run(sawReturned(returned))
                 .answer(forms::msg::No);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrefForm& prefs = *prefForm();
        prefs.EncryptOption[0]->setValue(true);
        prefs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&prefs));
        QWidget* control = prefs.findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(face->actionInterface()->actionNames().contains(c.action));

        bool returned = false;
        ScriptedUser user(10s);
        c.dialog(user, returned);
        face->actionInterface()->doAction(c.action);
        returned = true;
        EXPECT_TRUE(user.runUntilFinished()) << user.report().toStdString();
        EXPECT_FALSE(passChangeForm().isLoaded() && passChangeForm()->isVisible());
        EXPECT_TRUE(prefs.EncryptOption[0]->value()) << "No kept the choice before";
        prefs.hide();
    }
}

// A text box is its editor to assistive technology: the editor is named, takes the focus and
// reports it; the widget that holds it is neither focusable nor focused.
TEST_F(AccessibleTreeTest, ATextBoxIsItsEditorAndItsHolderTakesNoFocus) {
    PrefForm& prefs = *prefForm();
    prefs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&prefs));
    for (forms::TextBox* box : {prefs.OwnerText, prefs.BackupPeriodText}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setEnabled(true);
        box->editor()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->editor()->hasFocus(); }, 1000));
        QAccessibleInterface* holder = QAccessible::queryAccessibleInterface(box);
        QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(box->editor());
        EXPECT_FALSE(holder->state().focusable);
        EXPECT_FALSE(holder->state().focused);
        EXPECT_TRUE(editor->state().focusable);
        EXPECT_TRUE(editor->state().focused);
        EXPECT_EQ(editor->role(), QAccessible::EditableText);
        EXPECT_FALSE(nameOf(editor).isEmpty());
        EXPECT_EQ(editor->parent(), holder);
    }
    prefs.hide();
}

// An earlier page's boxes are read-only to assistive technology, and not editable: a reader
// neither offers to edit them nor edits them through the text interfaces; today's are
// editable. The memo is a line edit, the page a multi-line one.
TEST_F(AccessibleTreeTest, AnEarlierPagesBoxesAreReadOnlyAndTodaysEditable) {
    const struct {
        int page;
        bool editable;
    } pages[] = {{2, false}, {4, true}};
    for (const auto& p : pages) {
        showPage(p.page);
        for (forms::TextBox* box : {form->RightMemoText, form->RightPage}) {
            SCOPED_TRACE(box->objectName().toStdString() + " of page " + std::to_string(p.page));
            QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(box->editor());
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->role(), QAccessible::EditableText);
            EXPECT_EQ(editor->state().editable, p.editable);
            EXPECT_EQ(editor->state().readOnly, !p.editable);
            ASSERT_NE(editor->textInterface(), nullptr);
            EXPECT_EQ(editor->textInterface()->text(0, 6), box->text().left(6));
        }
    }
    // So is any line edit of the program's, as it is set.
    QLineEdit line(form);
    for (bool readOnly : {true, false}) {
        line.setReadOnly(readOnly);
        const QAccessible::State state = QAccessible::queryAccessibleInterface(&line)->state();
        EXPECT_EQ(state.editable, !readOnly);
        EXPECT_EQ(state.readOnly, readOnly);
    }
}

// The memo's text and editing interfaces are its line's: the text, its words, the cursor and
// the selection read as they are; while the memo may be edited, an edit changes it, and while
// it may not (an earlier page's), no edit of assistive technology does.
TEST_F(AccessibleTreeTest, TheMemoReadsAndEditsThroughItsTextInterfaces) {
    forms::TextBox& memo = *form->RightMemoText;
    showPage(2);
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(memo.editor());
    QAccessibleTextInterface* text = line->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 6);
    EXPECT_EQ(line->text(QAccessible::Value), "memo 2");
    EXPECT_EQ(line->text(QAccessible::Name), "Memo");
    int start = 0;
    int end = 0;
    EXPECT_EQ(text->textAtOffset(1, QAccessible::WordBoundary, &start, &end), "memo");
    EXPECT_EQ(std::pair(start, end), std::pair(0, 4));
    text->setSelection(0, 5, 6);
    EXPECT_EQ(static_cast<QLineEdit*>(memo.editor())->selectedText(), "2");
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(5, 6));
    EXPECT_FALSE(text->characterRect(0).isEmpty());

    // Read-only: no edit changes it.
    line->setText(QAccessible::Value, "changed");
    if (QAccessibleEditableTextInterface* editing = line->editableTextInterface()) {
        editing->insertText(0, "x");
        editing->deleteText(0, 2);
    }
    EXPECT_EQ(memo.text(), "memo 2");
    EXPECT_FALSE(appState().Changed);

    // Today's: an edit changes it.
    showPage(4);
    ASSERT_NE(line->editableTextInterface(), nullptr);
    line->editableTextInterface()->insertText(0, "Dear ");
    line->editableTextInterface()->replaceText(5, 5, "diary");
    EXPECT_EQ(memo.text(), "Dear diary");
    EXPECT_EQ(text->characterCount(), 10);
}

// ---- Buttons and options of a dialog ----

// Return presses the button drawn as the default, Escape the dialog's Cancel.
TEST_F(AccessibleTreeTest, AButtonsKeyBindingsAreTheKeysThatPressItNow) {
    PrefForm& prefs = *prefForm();
    // Makes Cancel the default as well as the button for Escape, so that one button has to report
    // both keys.
    prefs.CancelButton->setDefault(true);
    prefs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&prefs));
    // With the focus in a text box no button holds it, so Return goes to the default button chosen
    // here.
    prefs.OwnerText->editor()->setFocus();
    const auto keysOf = [](QWidget* button) {
        return pressKeys(QAccessible::queryAccessibleInterface(button));
    };
    // Return is listed ahead of Esc, and the comparison depends on that order.
    EXPECT_EQ(keysOf(prefs.CancelButton), (QStringList{"Return", "Esc"}));
    EXPECT_EQ(keysOf(prefs.OKButton), QStringList());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(prefs.CancelButton)->state().defaultButton);

    // Only Return moves to OK; Escape stays with Cancel. keysOf asks again each time, so a binding
    // remembered from before would fail here.
    prefs.OKButton->setDefault(true);
    EXPECT_EQ(keysOf(prefs.OKButton), QStringList{"Return"});
    EXPECT_EQ(keysOf(prefs.CancelButton), QStringList{"Esc"});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(prefs.OKButton)->role(),
              QAccessible::PushButton);
    prefs.hide();
}

// Autosave "Yes" chosen through the accessibility interface, by its toggle (what a screen
// reader offers for an option) or its press, does what a click does: it enables the minutes
// box and makes OK the default. "No" disables the box again.
TEST_F(AccessibleTreeTest, AutosaveChosenThroughTheActionInterfaceActsLikeAClick) {
    const char* actions[] = {"Toggle", "Press"};
    for (const char* which : actions) {
        SCOPED_TRACE(which);
        PrefForm& prefs = *prefForm();
        // Starts from "No", so that choosing "Yes" is a real change in both rounds.
        prefs.BackupNo->setValue(true);
        // With Cancel as default beforehand, OK can be the default later only because "Yes" was
        // chosen.
        prefs.CancelButton->setDefault(true);
        prefs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&prefs));
        // Confirms the starting point; if the box were enabled already, the check after "Yes"
        // would prove nothing.
        ASSERT_FALSE(prefs.BackupPeriodText->isEnabled());
        const QString action = QString::fromLatin1(which) == QLatin1String("Toggle")
                                   ? QAccessibleActionInterface::toggleAction()
                                   : QAccessibleActionInterface::pressAction();

        // The accessible name joins the question and the answer, which tells this "Yes" from the
        // same answer to another question.
        QAccessibleInterface* yes =
            findByName(&prefs, QStringLiteral("Save at regular intervals?: Yes"));
        ASSERT_NE(yes, nullptr);
        yes->actionInterface()->doAction(action);
        // The option may change only after the event loop has run, so this waits up to a second.
        // The checks on the box and the default button come after it for that reason.
        EXPECT_TRUE(QTest::qWaitFor([&] { return prefs.BackupYes->value(); }, 1000));
        EXPECT_TRUE(prefs.BackupPeriodText->isEnabled());
        EXPECT_EQ(prefs.defaultButton(), prefs.OKButton);

        QAccessibleInterface* no =
            findByName(&prefs, QStringLiteral("Save at regular intervals?: No"));
        ASSERT_NE(no, nullptr);
        // The same action is used on "No", so each round tests one kind of action in both
        // directions.
        no->actionInterface()->doAction(action);
        EXPECT_TRUE(QTest::qWaitFor([&] { return prefs.BackupNo->value(); }, 1000));
        EXPECT_FALSE(prefs.BackupPeriodText->isEnabled());
        // The same form serves the next round, which shows it again after setting its starting
        // state.
        prefs.hide();
    }
}

} // namespace
} // namespace wrenfold::test
