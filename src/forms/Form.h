#pragma once

#include "forms/Twips.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <cstdint>

// The forms layer: windows with the semantics the program's forms are written against.
//
// A form is a top-level QWidget whose objectName is the form's name. Its controls are children
// created in the form's constructor (the designed values); each control's objectName is its
// name, "Name(i)" for a member of a control array. Places and sizes are in twips.
//
// Show, hide, enable and disable a form with QWidget's own show(), hide(), isVisible() and
// setEnabled(). A hidden form set to minimised shows minimised.
//
//   class PassWordForm : public forms::Form {
//   public:
//       PassWordForm() : Form("PassWordForm") {
//           setCaption("Identification");
//           setBorder(Border::FixedSingle);
//           setShowInTaskbar(false);
//           setClientSize(3885, 1965);
//           UserNameText = new forms::TextBox(this, "UserNameText", {1560, 240, 2055, 285});
//           OKButton = new forms::CommandButton(this, "OKButton", {960, 1440, 735, 375}, "OK");
//           connect(OKButton, &forms::CommandButton::clicked, this, [this] { hide(); });
//       }
//       void Unload() override { ... }           // the close box; the default unloads
//       forms::TextBox* UserNameText;
//       forms::CommandButton* OKButton;
//   };
//
//   forms::FormSlot<PassWordForm> passWordForm;  // see FormSlot.h, ModalWait.h
namespace wrenfold::forms {

class CommandButton;

// A control that may take Return and Enter for itself while it has the focus (a folder list
// opens the folder selected in it). While it takes them, no button of its form is drawn as the
// default, since none would be pressed. A control whose answer changes tells its form through
// Form::refreshDefaultLook.
class TakesEnter {
public:
    virtual bool takesEnter() const = 0;

protected:
    TakesEnter() = default;
    TakesEnter(const TakesEnter&) = default;
    TakesEnter& operator=(const TakesEnter&) = default;
    ~TakesEnter() = default;
};

class Form : public QWidget {
    Q_OBJECT

public:
    enum class Border {
        Sizable,     // an ordinary window
        None,        // no border and no title bar
        FixedSingle, // a fixed-size window with a title bar and a close box, no min/max buttons
        FixedDialog, // the same as a dialog; never has a task-bar button
    };
    enum class Pointer { Default, Hourglass };

    // Creates the form, hidden. Its font is "MS Sans Serif" 8.25 point unless the form sets
    // another. The first form created installs what startProgram() installs.
    explicit Form(const QString& name);
    ~Form() override;

    QString name() const { return objectName(); }
    // Caption in the title bar (or where the system lists windows).
    QString caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }

    // Outer place and size on the screen, in twips. Without a window shown the frame is not
    // known yet and the outer size is the client size.
    Bounds bounds() const;
    int left() const { return bounds().left; }
    int top() const { return bounds().top; }
    int outerWidth() const { return bounds().width; }
    int outerHeight() const { return bounds().height; }
    void setLeft(int left);
    void setPosition(int left, int top);

    // Size of the client area in twips, which is what forms are designed with.
    int clientWidth() const;
    int clientHeight() const;
    void setClientSize(int width, int height);

    void setBorder(Border border);
    Border border() const { return border_; }
    // Dialogs have no task-bar button; other windows have one unless told otherwise.
    void setShowInTaskbar(bool show);
    bool showsInTaskbar() const { return showInTaskbar_; }

    // Window state normal or minimised. A hidden form keeps the state and shows in it.
    //
    // A dialog (a form without a task-bar button) is never minimised by anyone but the
    // program: when the window manager minimises one, it is restored at once, and the window
    // it belongs to with it, since nothing else would bring it back.
    void setMinimised(bool minimised);
    bool isMinimised() const;

    void setPointer(Pointer pointer);
    Pointer pointer() const { return pointer_; }

    // The form's one default button: Return and Enter press it from any control of the form
    // but a multi-line text box, a control that takes Enter for itself, or a command button
    // that has the focus (which is pressed itself). Making one button the default takes the
    // role from the others; nullptr: none.
    void setDefaultButton(CommandButton* button);
    CommandButton* defaultButton() const;
    // The button that Return and Enter press now: the command button with the focus, else none
    // while the control with the focus takes Enter itself, else the default button; never a
    // disabled one. It alone is drawn as the default, so what is drawn is what Enter presses.
    CommandButton* enterButton() const;
    // Draws the default look on enterButton() alone. Runs whenever the focus moves, the default
    // button changes or a button is enabled or disabled; a TakesEnter control calls it too.
    void refreshDefaultLook();
    // Presses enterButton(), if there is one; true when a button was pressed.
    bool pressEnterButton();

    // The dialog's Cancel button: Escape presses it (when enabled). A dialog that names none
    // takes Escape as its close box. nullptr: none. Escape does nothing in a form that is no
    // dialog.
    void setCancelButton(CommandButton* button);
    CommandButton* cancelButton() const;

    // Dialogs belong to the program's window: a dialog (a form without a task-bar button)
    // shown while a form with a task-bar button is on the screen, not minimised, is transient
    // for that form's window, so it stays above it and goes where it goes. The form it belongs
    // to, or nullptr.
    Form* owner() const;
    // A form without a task-bar button, or with a fixed dialog border.
    bool isDialog() const;
    // Brings the dialogs that belong to this form and are shown to the front, the one shown
    // last on top and active. Runs when this form is restored, and when it is activated while
    // it is disabled (a dialog is waited on).
    void bringDialogsToFront();

    // The control of that name ("OKButton", "TurnPage(0)"), at any depth; nullptr when none.
    template <class T = QWidget> T* control(const QString& controlName) const {
        return findChild<T*>(controlName);
    }

    // Runs once, when the form's slot has created it (after the constructor, so the form can
    // already be reached through its slot).
    virtual void Load() {}
    // The close box. The default unloads the form; a form may do otherwise (hide, say).
    virtual void Unload();

    // Unloads the form: hides it at once and destroys it once control is back in the event
    // loop. Its slot counts it as gone from now on and creates it afresh at the next touch.
    // Safe to call from the form's own handlers.
    void unloadSelf();
    bool isUnloaded() const { return unloaded_; }

    void setVisible(bool visible) override;

signals:
    // A mouse button pressed on the form's own surface (not on a control).
    void mouseDown(Qt::MouseButton button);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void applyWindowFlags();
    // Escape: the Cancel button, or the close box.
    void escape();
    void belongToOwner();
    void undoMinimiseByOthers();

    Border border_ = Border::Sizable;
    bool showInTaskbar_ = true;
    bool unloaded_ = false;
    bool minimisedByProgram_ = false;
    std::chrono::steady_clock::time_point shownAt_{}; // when it was last shown
    Pointer pointer_ = Pointer::Default;
    QPointer<CommandButton> defaultButton_;
    QPointer<CommandButton> cancelButton_;
    QMetaObject::Connection focusWatch_;
};

// The form that holds a control (its top-level window), or nullptr.
Form* formOf(const QWidget* control);

} // namespace wrenfold::forms
