/*
 * Plays a queue of scripted user actions against live Qt windows while the code under test waits
 * in its own event loops. The calls that name a window create steps holding a finder, and the
 * calls chained on a step append actions with a copy of that finder to one shared queue. A
 * repeating timer checks whether the front action's window is ready, then a zero-delay shot takes
 * the action off the queue and runs it. Actions may nest, and a stack of window snapshots tells a
 * wait inside a newly opened window from mere event pumping. Once the deadline passes with the
 * script unfinished, the test fails and each later poll closes what it finds, so waiting code can
 * return.
 */
#include "support/ScriptedUser.h"

#include "forms/Form.h"
#include "forms/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace wrenfold::test {

namespace {

constexpr auto PollInterval = std::chrono::milliseconds(10);
constexpr const char* SeenProperty = "wrenfoldScriptSaw";

// A message as the reader reads it: line ends as "\n".
QString normalised(QString text) {
    // The pair must go first: "a\r\nb" becomes "a\nb", whereas replacing the lone "\r" first would
    // leave "a\n\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// A window can take a person's input: shown, enabled, in front of any modal window and with
// no popup menu open (unless it is that menu).
bool takesInput(const QWidget* window) {
    if (window == nullptr || !window->isVisible() || !window->isEnabled()) {
        return false;
    }
    // A form that reports itself unloaded is passed over even if its widget is still visible.
    if (const auto* form = qobject_cast<const forms::Form*>(window); form && form->isUnloaded()) {
        return false;
    }
    // An open popup takes the mouse and keyboard for itself, so any other window has to wait until
    // it closes.
    const QWidget* popup = QApplication::activePopupWidget();
    if (popup != nullptr && popup != window) {
        return false;
    }
    const QWidget* modal = QApplication::activeModalWidget();
    return modal == nullptr || modal == window;
}

QWindow* windowOf(QWidget* widget) {
    QWidget* top = widget->window();
    return top->windowHandle();
}

// An empty name, or the window's own name, stands for the window itself. Otherwise the search
// covers children at any depth and yields null when nothing matches, which the callers report as a
// test failure.
QWidget* controlOf(QWidget* window, const QString& name) {
    if (name.isEmpty() || name == window->objectName()) {
        return window;
    }
    return window->findChild<QWidget*>(name);
}

// The point of the control, in its window's coordinates.
QPoint pointIn(QWidget* control, QPoint at) {
    // Only x is tested, so a negative x means the centre whatever y is. For an 80 by 20 control
    // placed at (20, 30) the centre is (39, 9), which maps to (59, 39) in the window, the
    // coordinates QTest's QWindow overloads expect.
    const QPoint local = at.x() < 0 ? control->rect().center() : at;
    return control->mapTo(control->window(), local);
}

// Qt's key codes for Latin letters and digits equal the upper-case character code, so 'a' and 'A'
// both give Qt::Key_A. The case is carried by the text sent along with the key.
Qt::Key keyFor(QChar c) {
    if (c == QLatin1Char('\n')) {
        return Qt::Key_Return;
    }
    if (c == QLatin1Char('\t')) {
        return Qt::Key_Tab;
    }
    return static_cast<Qt::Key>(c.toUpper().unicode());
}

// QTest processes pending events after every key it sends, timers included: while keys of a
// text are still to come, the script must not start its next action in between.
int keysPending = 0;

// Counts for as long as it lives, so the count also drops on an early exit. Copying is barred
// because a copy would lower the count a second time.
class KeysPending {
public:
    KeysPending() { ++keysPending; }
    ~KeysPending() { --keysPending; }
    KeysPending(const KeysPending&) = delete;
    KeysPending& operator=(const KeysPending&) = delete;
};

void typeText(QWindow* window, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString one = text.mid(i, 1);
        // A character outside the basic plane is two QChars and is sent as one key event with
        // both. Advancing i here also lets the test below see a closing pair as the last key.
        if (text[i].isHighSurrogate() && i + 1 < text.size()) {
            one = text.mid(i, 2);
            ++i;
        }
        const QChar first = one[0];
        const QString typed = first == QLatin1Char('\n') ? QStringLiteral("\r") : one;
        const Qt::Key key = one.size() == 2 ? Qt::Key_unknown : keyFor(first);
        // The last key may open a nested wait (Enter on a default button), which the next
        // action drives.
        std::optional<KeysPending> pending;
        // For "ab\n" the guard is held while "a" and "b" are sent, but not for the Return.
        if (i + 1 < text.size()) {
            pending.emplace();
        }
        QTest::sendKeyEvent(QTest::Click, window, key, typed, Qt::NoModifier);
    }
}

void clickButton(QAbstractButton* button) {
    QTest::mouseClick(windowOf(button), Qt::LeftButton, Qt::NoModifier, pointIn(button, {-1, -1}));
}

// An answer without a counterpart gives NoButton, for which a message box has no button, so
// answer() reports a failure instead of clicking something else.
QMessageBox::StandardButton standardFor(int answer) {
    switch (answer) {
    case forms::msg::Ok:
        return QMessageBox::Ok;
    case forms::msg::Cancel:
        return QMessageBox::Cancel;
    case forms::msg::Abort:
        return QMessageBox::Abort;
    case forms::msg::Retry:
        return QMessageBox::Retry;
    case forms::msg::Ignore:
        return QMessageBox::Ignore;
    case forms::msg::Yes:
        return QMessageBox::Yes;
    case forms::msg::No:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

template <class T> QList<T*> shownWindows() {
    QList<T*> found;
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        if (auto* t = qobject_cast<T*>(top); t != nullptr && t->isVisible()) {
            found.append(t);
        }
    }
    return found;
}

} // namespace

// ---- Steps ----

ScriptedUser::Step& ScriptedUser::Step::add(const QString& what,
                                            std::function<void(QWidget*)> act) {
    // The action joins the end of the user's one queue, so the order of these calls decides the
    // order of play, even when an earlier step is used again. Each action has its own copy of the
    // finder and looks its window up afresh when its turn comes.
    user_.actions_.push_back({about_ + ": " + what, find_, std::move(act)});
    return *this;
}

ScriptedUser::Step& ScriptedUser::Step::typeInto(const QString& control, const QString& text) {
    return add("type \"" + text + "\" into " + control, [control, text](QWidget* window) {
        QWidget* target = controlOf(window, control);
        if (target == nullptr) {
            // The failure is not fatal: the action counts as done and the script moves on to the
            // next one.
            ADD_FAILURE() << "no control " << control.toStdString() << " on "
                          << window->objectName().toStdString();
            return;
        }
        // Key events are sent to the window, which passes them to its focus widget, so the focus
        // has to be moved before typing.
        target->setFocus(Qt::MouseFocusReason);
        typeText(windowOf(window), text);
    });
}

ScriptedUser::Step& ScriptedUser::Step::click(const QString& control, Qt::MouseButton button,
                                              QPoint at) {
    return add("click " + control, [control, button, at](QWidget* window) {
        QWidget* target = controlOf(window, control);
        if (target == nullptr) {
            ADD_FAILURE() << "no control " << control.toStdString() << " on "
                          << window->objectName().toStdString();
            return;
        }
        QTest::mouseClick(windowOf(window), button, Qt::NoModifier, pointIn(target, at));
    });
}

// Press and release are sent in the same action. If the press is handled in a nested wait, such as
// a popup menu's, the release follows only when that wait has ended.
ScriptedUser::Step& ScriptedUser::Step::mouseDown(const QString& control, Qt::MouseButton button) {
    return add("press a mouse button on " + control, [control, button](QWidget* window) {
        QWidget* target = controlOf(window, control);
        if (target == nullptr) {
            ADD_FAILURE() << "no control " << control.toStdString() << " on "
                          << window->objectName().toStdString();
            return;
        }
        const QPoint at = pointIn(target, {-1, -1});
        QWindow* handle = windowOf(window);
        QTest::mousePress(handle, button, Qt::NoModifier, at);
        if (handle != nullptr) {
            QTest::mouseRelease(handle, button, Qt::NoModifier, at);
        }
    });
}

ScriptedUser::Step& ScriptedUser::Step::doubleClick(const QString& control, QPoint at) {
    return add("double-click " + control, [control, at](QWidget* window) {
        QWidget* target = controlOf(window, control);
        if (target == nullptr) {
            ADD_FAILURE() << "no control " << control.toStdString() << " on "
                          << window->objectName().toStdString();
            return;
        }
        const QPoint point = pointIn(target, at);
        // The first click may destroy the window. The QPointer then turns null and the
        // double-click is left out.
        QPointer<QWindow> handle = windowOf(window);
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, point);
        if (handle) {
            QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, point);
        }
    });
}

ScriptedUser::Step& ScriptedUser::Step::clickCloseBox() {
    return add("click the close box", [](QWidget* window) {
        // What a window manager sends when its close box is clicked.
        QCloseEvent close;
        // sendEvent delivers before it returns, so an event on the stack lives long enough. It
        // goes to the QWindow, so the widget meets it as it would a close from the platform.
        QCoreApplication::sendEvent(windowOf(window), &close);
    });
}

ScriptedUser::Step& ScriptedUser::Step::restore() {
    return add("restore the window", [](QWidget* window) {
        // Only the minimised bit is cleared: a window that was both maximised and minimised comes
        // back maximised. Qt counts a minimised window as visible, so a step can still find it.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    });
}

ScriptedUser::Step& ScriptedUser::Step::type(const QString& text) {
    return add("type \"" + text + "\"",
               [text](QWidget* window) { typeText(windowOf(window), text); });
}

ScriptedUser::Step& ScriptedUser::Step::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    return add(
        "press " + QKeySequence(key | modifiers).toString(),
        [key, modifiers](QWidget* window) { QTest::keyClick(windowOf(window), key, modifiers); });
}

ScriptedUser::Step& ScriptedUser::Step::run(std::function<void(QWidget*)> action,
                                            const QString& what) {
    return add(what, std::move(action));
}

ScriptedUser::Step& ScriptedUser::Step::answer(int answer) {
    return add("answer " + QString::number(answer), [answer](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        // A window that is not a message box and a box without the wanted button both end as null
        // and share the failure below. The box then stays open.
        QAbstractButton* button = box != nullptr ? box->button(standardFor(answer)) : nullptr;
        if (button == nullptr) {
            ADD_FAILURE() << "the message box has no button for answer " << answer;
            return;
        }
        clickButton(button);
    });
}

namespace {
// Shared by pressOk() and pressCancel(). The button is found by its standard role, not by its
// caption, so translated texts do not matter.
void clickDialogButton(QWidget* window, QDialogButtonBox::StandardButton which) {
    auto* buttons = window->findChild<QDialogButtonBox*>();
    QAbstractButton* button = buttons != nullptr ? buttons->button(which) : nullptr;
    if (button == nullptr) {
        ADD_FAILURE() << "the input box has no such button";
        return;
    }
    clickButton(button);
}
} // namespace

ScriptedUser::Step& ScriptedUser::Step::pressOk() {
    return add("press OK",
               [](QWidget* window) { clickDialogButton(window, QDialogButtonBox::Ok); });
}

ScriptedUser::Step& ScriptedUser::Step::pressCancel() {
    return add("press Cancel",
               [](QWidget* window) { clickDialogButton(window, QDialogButtonBox::Cancel); });
}

ScriptedUser::Step& ScriptedUser::Step::choose(const QString& actionName) {
    return add("choose " + actionName, [actionName](QWidget* window) {
        auto* menu = qobject_cast<QMenu*>(window);
        QAction* item = nullptr;
        // A window that is not a menu gives an empty list and so ends in the same failure as an
        // unknown name. If several items share the name, the last one is clicked.
        const auto items = menu != nullptr ? menu->actions() : QList<QAction*>();
        for (QAction* each : items) {
            if (each->objectName() == actionName) {
                item = each;
            }
        }
        if (item == nullptr) {
            ADD_FAILURE() << "the popup menu has no item " << actionName.toStdString();
            return;
        }
        // A popup menu is a window of its own, so the item's geometry is already in window
        // coordinates and needs no mapping.
        QTest::mouseClick(windowOf(menu), Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(item).center());
    });
}

// ---- The user ----

ScriptedUser::ScriptedUser(std::chrono::milliseconds timeout) {
    // Both timers start here, so the timeout counts from the creation of the user, not from its
    // first step. They fire in whichever event loop is running, nested modal ones included, which
    // is how the script reaches windows the tested code is waiting on.
    poller_.setInterval(PollInterval);
    connect(&poller_, &QTimer::timeout, this, &ScriptedUser::poll);
    poller_.start();
    deadline_.setSingleShot(true);
    deadline_.setInterval(timeout);
    connect(&deadline_, &QTimer::timeout, this, &ScriptedUser::onTimeout);
    deadline_.start();
}

ScriptedUser::~ScriptedUser() = default;

ScriptedUser::Step& ScriptedUser::addStep(std::function<QWidget*()> find, const QString& about) {
    // The caller keeps a reference to the new step while it chains calls. A deque's push_back
    // leaves references to its elements valid, where a growing vector would not. A step on its own
    // queues nothing; only its actions are waited for.
    steps_.push_back(Step(*this, std::move(find), about));
    return steps_.back();
}

ScriptedUser::Step& ScriptedUser::whenFormShown(const QString& formName) {
    return addStep(
        [formName]() -> QWidget* {
            const auto tops = QApplication::topLevelWidgets();
            for (QWidget* top : tops) {
                if (top->objectName() == formName && takesInput(top)) {
                    return top;
                }
            }
            return nullptr;
        },
        "when " + formName + " is shown");
}

ScriptedUser::Step& ScriptedUser::whenMessageBox(const QString& textContains) {
    // Both sides are normalised, so a script may write "\n" where the box uses "\r\n". An empty
    // text is contained in every message, so it matches any box.
    const QString wanted = normalised(textContains);
    return addStep(
        [wanted]() -> QWidget* {
            for (QMessageBox* box : shownWindows<QMessageBox>()) {
                if (takesInput(box) && normalised(box->text()).contains(wanted)) {
                    return box;
                }
            }
            return nullptr;
        },
        textContains.isEmpty() ? QStringLiteral("when a message box is shown")
                               : "when a message box saying \"" + textContains + "\" is shown");
}

ScriptedUser::Step& ScriptedUser::whenInputBox() {
    return addStep(
        []() -> QWidget* {
            for (QInputDialog* box : shownWindows<QInputDialog>()) {
                if (takesInput(box)) {
                    return box;
                }
            }
            return nullptr;
        },
        "when the input box is shown");
}

ScriptedUser::Step& ScriptedUser::whenPopupMenu() {
    return addStep(
        []() -> QWidget* {
            // Qt reports the popup opened last, so with a submenu open the step gets the submenu.
            // A popup that is not a QMenu, such as a combo box's list, does not count.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr && menu->isVisible() ? menu : nullptr;
        },
        "when a popup menu is shown");
}

namespace {
// Weak pointers are kept because a window may be destroyed while the action runs. Its entry then
// turns null and cannot be mistaken for a new window at the same address.
std::vector<QPointer<QWidget>> shownTopLevels() {
    std::vector<QPointer<QWidget>> shown;
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        if (top->isVisible()) {
            shown.emplace_back(top);
        }
    }
    return shown;
}
} // namespace

bool ScriptedUser::mayLaunch() const {
    if (running_.empty()) {
        return true;
    }
    // An action is still running. Only if it has opened a window, and waits inside it, is it
    // the next action's turn; otherwise it is merely pumping events itself (QTest does).
    const std::vector<QPointer<QWidget>>& before = running_.back();
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        if (!top->isVisible()) {
            continue;
        }
        const bool known = std::any_of(before.begin(), before.end(),
                                       [top](const QPointer<QWidget>& w) { return w == top; });
        if (!known) {
            return true;
        }
    }
    return false;
}

void ScriptedUser::poll() {
    // Comes before every early return, so boxes that no step expects, and those met after a
    // timeout, still reach the report.
    recordMessageBoxes();
    if (timedOut_) {
        // Repeated at each poll, because the released code may go on to open further windows.
        closeEverything();
        return;
    }
    // The order of the tests matters: front() is valid only once the queue is known not to be
    // empty. The launching_ flag keeps a second poll from scheduling the same action twice.
    if (launching_ || keysPending > 0 || actions_.empty() || !mayLaunch() ||
        actions_.front().find() == nullptr) {
        return;
    }
    // Out of the poll's own slot: an action that opens a nested event loop must not hold up
    // the polling.
    launching_ = true;
    QTimer::singleShot(0, this, &ScriptedUser::launch);
}

void ScriptedUser::launch() {
    launching_ = false;
    // Other events may have run since the poll scheduled this call, so its conditions and the
    // window are checked again.
    if (timedOut_ || keysPending > 0 || actions_.empty() || !mayLaunch()) {
        return; // the poll launches it again
    }
    QWidget* window = actions_.front().find();
    if (window == nullptr) {
        return; // gone in between; the poll tries again
    }
    // The action leaves the queue before it runs, because it may open a nested loop in which
    // launch() is entered again and must find the next action at the front.
    Action action = std::move(actions_.front());
    actions_.pop_front();
    done_.append(action.what);
    // The snapshot is taken just before acting, so that windows the action opens count as new.
    // Nested launches push and pop their own entries before act() returns, so the pop below
    // removes this one.
    running_.push_back(shownTopLevels());
    action.act(window);
    running_.pop_back();
}

void ScriptedUser::recordMessageBoxes() {
    for (QMessageBox* box : shownWindows<QMessageBox>()) {
        // The mark sits on the box object itself: polls of an open box add its text once, while a
        // second box with the same text is recorded again.
        if (!box->property(SeenProperty).toBool()) {
            box->setProperty(SeenProperty, true);
            messages_.append(normalised(box->text()));
        }
    }
}

void ScriptedUser::closeEverything() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        if (!top->isVisible()) {
            continue;
        }
        if (auto* dialog = qobject_cast<QDialog*>(top)) {
            // Rejecting ends a dialog's modal wait as a cancel would.
            dialog->reject();
        } else if (qobject_cast<forms::Form*>(top) != nullptr) {
            // Hiding sends no close event, so a form's close handling can neither refuse nor ask
            // another question.
            top->hide();
        }
    }
}

void ScriptedUser::onTimeout() {
    if (finished()) {
        return;
    }
    // Set before anything is closed, so that polls running in the meantime start no further
    // actions.
    timedOut_ = true;
    ADD_FAILURE() << "the scripted user timed out\n" << report().toStdString();
    closeEverything();
}

// An action is listed as done from the moment it starts, so one that is stuck in a nested wait
// appears as the last "done" line, not among those never reached.
QString ScriptedUser::report() const {
    QString text;
    for (const QString& what : done_) {
        text += "done: " + what + "\n";
    }
    for (const Action& action : actions_) {
        text += "never reached: " + action.what + "\n";
    }
    for (const QString& message : messages_) {
        text += "message box: \"" + message + "\"\n";
    }
    return text;
}

bool ScriptedUser::runUntilFinished() {
    while (!finished() && !timedOut_) {
        // Blocks until there is something to process; the running poll timer wakes it regularly,
        // so both end conditions are checked again even when the windows are idle.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return finished();
}

} // namespace wrenfold::test
