#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace wrenfold::test {

// A person at the keyboard, following a script. The script is a queue of steps; each step
// waits until the window it is about is shown and can take input (not disabled, not behind a
// message box or another modal window), then acts on it through real key and mouse events
// sent to its window (QTest's QWindow overloads, which respect modality as a person's input
// does).
//
//   ScriptedUser user;
//   user.whenFormShown("PassWordForm").typeInto("UserNameText", "anna").pressEnter();
//   user.whenMessageBox("Quit for now?").answer(forms::msg::Yes);
//   user.whenInputBox().type("Monday").pressOk();
//   user.whenPopupMenu().choose("MnuExit");
//   ... run the code that waits on the windows ...
//   EXPECT_TRUE(user.finished()) << user.report();
//
// A timer polls the script; each action runs from its own 0 ms single-shot. Actions run one
// at a time, each once its window can take input, except that an action which opens another
// window (a message box, a popup menu, a dialog with its modal wait) and stays inside it lets
// the next action run, so that the next step can drive that window as a person would. An
// action that opens another window should therefore be the last of its step, and the next
// step names that window.
//
// If the script has not finished when the timeout passes, the test fails with a report, and
// from then on the scripted user closes every message box, input box and popup menu and hides
// every form it finds, so that the code under test returns instead of hanging.
class ScriptedUser : public QObject {
    Q_OBJECT

public:
    class Step {
    public:
        // Forms.
        // Gives the control the focus, then types the text (a "\n" presses Return).
        Step& typeInto(const QString& control, const QString& text);
        // A mouse click on the control (at its centre, or at the given point of it).
        Step& click(const QString& control, Qt::MouseButton button = Qt::LeftButton,
                    QPoint at = QPoint(-1, -1));
        // A mouse button pressed and held on the control; released by release().
        Step& mouseDown(const QString& control, Qt::MouseButton button);
        // A click followed by a double-click at the same point.
        Step& doubleClick(const QString& control, QPoint at = QPoint(-1, -1));
        // The form's (or the message box's) close box.
        Step& clickCloseBox();
        // Brings a minimised window back to normal, as its task-bar button does.
        Step& restore();

        // Any window the step is about.
        // Types into whatever has the focus.
        Step& type(const QString& text);
        Step& press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
        Step& pressEnter() { return press(Qt::Key_Return); }
        // Runs code with the step's window (for checks while the window is open).
        Step& run(std::function<void(QWidget* window)> action, const QString& what = "run code");

        // Message boxes: clicks the button of that answer (forms::msg::Ok, Cancel, Yes, No...).
        Step& answer(int answer);
        // The input box: clicks OK or Cancel.
        Step& pressOk();
        Step& pressCancel();
        // Popup menus: clicks the item whose QAction has that objectName.
        Step& choose(const QString& actionName);

    private:
        friend class ScriptedUser;
        Step(ScriptedUser& user, std::function<QWidget*()> find, QString about)
            : user_(user), find_(std::move(find)), about_(std::move(about)) {}
        Step& add(const QString& what, std::function<void(QWidget*)> act);

        ScriptedUser& user_;
        std::function<QWidget*()> find_;
        QString about_;
    };

    explicit ScriptedUser(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    ~ScriptedUser() override;
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    // When the form of that objectName is shown and can take input.
    Step& whenFormShown(const QString& formName);
    // When a message box is shown whose text contains that text (any message box if empty).
    Step& whenMessageBox(const QString& textContains = {});
    // When the input box is shown.
    Step& whenInputBox();
    // When a popup menu is open.
    Step& whenPopupMenu();

    // Every action of the script has run.
    bool finished() const { return actions_.empty() && !launching_ && running_.empty(); }
    bool timedOut() const { return timedOut_; }
    // The texts of the message boxes seen, in order, each once.
    const QStringList& messagesSeen() const { return messages_; }
    // The actions that ran and those never reached, and the messages seen.
    QString report() const;

    // Pumps events until the script has finished or timed out; true when it finished.
    bool runUntilFinished();

private:
    struct Action {
        QString what;
        std::function<QWidget*()> find;
        std::function<void(QWidget*)> act;
    };

    Step& addStep(std::function<QWidget*()> find, const QString& about);
    void poll();
    void launch();
    bool mayLaunch() const;
    void recordMessageBoxes();
    void closeEverything();
    void onTimeout();

    std::deque<Action> actions_;
    std::deque<Step> steps_;
    QStringList done_;
    QStringList messages_;
    QTimer poller_;
    QTimer deadline_;
    bool launching_ = false;
    // For each action still running (innermost last): the windows shown when it began.
    std::vector<std::vector<QPointer<QWidget>>> running_;
    bool timedOut_ = false;
};

} // namespace wrenfold::test
