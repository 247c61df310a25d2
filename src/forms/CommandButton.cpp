/*
 * Routes Enter, changes of the enabled state and the default role of a push button through the
 * form that formOf() finds; a button outside a form handles them by itself.
 */
#include "forms/CommandButton.h"

#include "forms/Form.h"

#include <QEvent>
#include <QKeyEvent>

namespace wrenfold::forms {

CommandButton::CommandButton(QWidget* container, const QString& name, Bounds bounds,
                             const QString& caption)
    : QPushButton(caption, container) {
    setObjectName(name);
    // An auto-default button in a QDialog becomes the default whenever it has the focus; here the
    // form alone decides that.
    setAutoDefault(false);
    place(*this, bounds);
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
    // Return and Enter on a focused button press it, as on a dialog: its form's enterButton()
    // is this button, which is drawn as the default meanwhile.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Shift and the keypad flag are let through, so Shift+Return presses the button, while
    // Ctrl+Return goes on to QPushButton.
    if (enter && (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == 0) {
        event->accept();
        if (Form* form = formOf(this); form != nullptr) {
            form->pressEnterButton();
        } else {
            click();
        }
        return;
    }
    QPushButton::keyPressEvent(event);
}

void CommandButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (Form* form = formOf(this); form != nullptr) {
            form->refreshDefaultLook();
        }
    }
}

void CommandButton::setDefault(bool isDefault) {
    Form* form = formOf(this);
    if (form == nullptr) {
        QPushButton::setDefault(isDefault);
        return;
    }
    if (isDefault) {
        form->setDefaultButton(this);
    } else if (form->defaultButton() == this) {
        // Only the button that holds the role can give it up; for any other button, false leaves
        // the form's default as it is.
        form->setDefaultButton(nullptr);
    }
}

} // namespace wrenfold::forms
