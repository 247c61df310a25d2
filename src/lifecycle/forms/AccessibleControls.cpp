/*
 * Builds the interfaces through which assistive technology reads and presses three sorts of
 * button. A shared base answers Qt's queries for name, key, actions and presses, and gets what
 * differs from three hooks: caption, keys and press. A middle layer fills these in for push
 * buttons and leaves open only whether Return or Escape presses the button, which a form's button
 * and a dialog's button decide differently. The picture box fills in the hooks itself and checks
 * at each query whether it serves as a button. The functions at the end create the interfaces for
 * the tree's factory.
 */
#include "lifecycle/forms/AccessibleControls.h"

#include "lifecycle/forms/AccessibleNames.h"
#include "lifecycle/forms/CommandButton.h"
#include "lifecycle/forms/Form.h"
#include "lifecycle/forms/PictureBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace wrenfold::forms {

namespace {

// A push button: the press action does what a click does, at once.
class PushButtonAccessible : public QAccessibleWidget {
public:
    explicit PushButtonAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::PushButton) {}

    QString text(QAccessible::Text kind) const override {
        // A name set on the widget wins over the caption; the base class returns it below.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return caption();
        }
        if (kind == QAccessible::Accelerator) {
            // Only one key fits here, so the order of keys() matters: the first entry is the one
            // reported.
            const QStringList bound = keys();
            return bound.isEmpty() ? QString() : bound.first();
        }
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) {
            names << pressAction();
        }
        return names << QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            // A press on a disabled button is dropped here and does not fall through to the base
            // class.
            if (widget()->isEnabled()) {
                press();
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        return action == pressAction() ? keys() : QStringList();
    }

protected:
    virtual QString caption() const = 0;
    virtual QStringList keys() const = 0;
    virtual void press() = 0;
};

// A push button of Qt's: its caption is its name, and its keys are its own shortcut and the
// keys of the dialog that press it.
class ButtonAccessible : public PushButtonAccessible {
public:
    explicit ButtonAccessible(QPushButton* button) : PushButtonAccessible(button) {
        // The text must match a signal of the button, argument type included; Qt follows it to
        // find the objects this button controls.
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        // Asked at each query, so the state follows a change of the default button.
        state.defaultButton = pressedByReturn();
        return state;
    }

protected:
    QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
    virtual bool pressedByReturn() const = 0;
    virtual bool pressedByEscape() const = 0;

    QString caption() const override { return withoutMnemonic(button()->text()); }

    QStringList keys() const override {
        QStringList bound;
        // The button's own shortcut goes first. A default button with the shortcut Alt+O gives
        // "Alt+O", "Return", and text() then reports "Alt+O" as its accelerator.
        if (!button()->shortcut().isEmpty()) {
            bound << button()->shortcut().toString();
        }
        if (pressedByReturn()) {
            bound << QKeySequence(Qt::Key_Return).toString();
        }
        if (pressedByEscape()) {
            bound << QKeySequence(Qt::Key_Escape).toString();
        }
        return bound;
    }

    void press() override { button()->click(); }
};

// A command button of a form: Return presses the form's enter button, Escape a dialog's
// Cancel.
class CommandButtonAccessible : public ButtonAccessible {
public:
    explicit CommandButtonAccessible(CommandButton* button) : ButtonAccessible(button) {}

protected:
    bool pressedByReturn() const override {
        const Form* form = formOf(button());
        return form != nullptr && form->enterButton() == button();
    }

    bool pressedByEscape() const override {
        const Form* form = formOf(button());
        // On a form that is not a dialog, the cancel button does not list Escape.
        return form != nullptr && form->isDialog() && form->cancelButton() == button();
    }
};

// A button of a message box or of another of Qt's dialogs (the input box): Return presses the
// default one, Escape the one that closes the box.
class DialogButtonAccessible : public ButtonAccessible {
public:
    explicit DialogButtonAccessible(QPushButton* button) : ButtonAccessible(button) {}

protected:
    bool pressedByReturn() const override { return button()->isDefault(); }

    bool pressedByEscape() const override {
        // A message box knows its escape button itself. In other dialogs the button's role
        // decides, found by climbing from the button to the enclosing button box and stopping at
        // the window.
        if (const auto* box = qobject_cast<const QMessageBox*>(button()->window())) {
            return box->escapeButton() == button();
        }
        for (const QWidget* each = button()->parentWidget(); each != nullptr && !each->isWindow();
             each = each->parentWidget()) {
            if (const auto* row = qobject_cast<const QDialogButtonBox*>(each)) {
                return row->buttonRole(const_cast<QPushButton*>(button())) ==
                       QDialogButtonBox::RejectRole;
            }
        }
        // A button outside a button box claims no Escape key.
        return false;
    }
};

// A picture box: a picture, or a push button when it serves as one.
class PictureBoxAccessible : public PushButtonAccessible {
public:
    explicit PictureBoxAccessible(PictureBox* box) : PushButtonAccessible(box) {}

    QAccessible::Role role() const override {
        return box()->isButton() ? QAccessible::PushButton : QAccessible::Graphic;
    }

    QStringList actionNames() const override {
        // A plain picture skips the push button's list, so it offers no press action even while
        // enabled.
        return box()->isButton() ? PushButtonAccessible::actionNames()
                                 : QAccessibleWidget::actionNames();
    }

protected:
    PictureBox* box() const { return static_cast<PictureBox*>(widget()); }

    // The picture has no caption to speak; its name is the accessible name that nameControls()
    // makes from the control name.
    QString caption() const override { return {}; }

    QStringList keys() const override {
        if (!box()->isButton() || box()->buttonKey().isEmpty()) {
            return {};
        }
        return {box()->buttonKey().toString()};
    }

    void press() override {
        // doAction() checks only that the widget is enabled, so this test keeps a press request
        // from acting on a plain picture.
        if (box()->isButton()) {
            box()->press();
        }
    }
};

} // namespace

QAccessibleInterface* commandButtonAccessible(CommandButton* button) {
    return new CommandButtonAccessible(button);
}

// Qt offers the factory the most derived class name first, so a CommandButton gets its own
// interface before the QPushButton case that leads here.
QAccessibleInterface* dialogButtonAccessible(QPushButton* button) {
    return new DialogButtonAccessible(button);
}

QAccessibleInterface* pictureBoxAccessible(PictureBox* box) {
    return new PictureBoxAccessible(box);
}

} // namespace wrenfold::forms
