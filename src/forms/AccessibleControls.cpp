#include "forms/AccessibleControls.h"

#include "forms/AccessibleNames.h"
#include "forms/CommandButton.h"
#include "forms/Form.h"
#include "forms/OptionButton.h"
#include "forms/PictureBox.h"
#include "forms/TextBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <utility>

namespace wrenfold::forms {

namespace {

// Runs act once the events now waiting have been handled, unless the widget is gone by then:
// an action of assistive technology returns at once, as those of Qt's own buttons do, even
// when what it starts opens a dialog and waits for it to close.
void afterThisEvent(QWidget* widget, std::function<void()> act) {
    QTimer::singleShot(0, widget, std::move(act));
}

// A control named by its caption unless it has an accessible name of its own.
class CaptionedAccessible : public QAccessibleWidget {
public:
    CaptionedAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return caption();
        }
        return otherText(kind);
    }

protected:
    virtual QString caption() const = 0;
    virtual QString otherText(QAccessible::Text kind) const {
        return QAccessibleWidget::text(kind);
    }
};

// A push button: the press action does what a click does, as soon as the action returns.
class PushButtonAccessible : public CaptionedAccessible {
public:
    explicit PushButtonAccessible(QWidget* widget)
        : CaptionedAccessible(widget, QAccessible::PushButton) {}

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) {
            names << pressAction();
        }
        return names << QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            if (widget()->isEnabled()) {
                afterThisEvent(widget(), [this] {
                    if (widget()->isEnabled()) {
                        press();
                    }
                });
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        return action == pressAction() ? keys() : QStringList();
    }

protected:
    // Its first key is its accelerator.
    QString otherText(QAccessible::Text kind) const override {
        if (kind == QAccessible::Accelerator) {
            const QStringList bound = keys();
            return bound.isEmpty() ? QString() : bound.first();
        }
        return CaptionedAccessible::otherText(kind);
    }
    virtual QStringList keys() const = 0;
    virtual void press() = 0;
};

// A push button of Qt's: its caption is its name, and its keys are its own shortcut and the
// keys of the dialog that press it.
class ButtonAccessible : public PushButtonAccessible {
public:
    explicit ButtonAccessible(QPushButton* button) : PushButtonAccessible(button) {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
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
        return box()->isButton() ? PushButtonAccessible::actionNames()
                                 : QAccessibleWidget::actionNames();
    }

protected:
    PictureBox* box() const { return static_cast<PictureBox*>(widget()); }

    QString caption() const override { return {}; }

    QStringList keys() const override {
        if (!box()->isButton() || box()->buttonKey().isEmpty()) {
            return {};
        }
        return {box()->buttonKey().toString()};
    }

    void press() override {
        if (box()->isButton()) {
            box()->press();
        }
    }
};

// An option button: a radio button named by its caption, whose press and toggle select it as
// a click does, as soon as the action returns (a choice may ask a question in a message box).
// Toggling the selected one changes nothing, since a click never clears it.
class OptionButtonAccessible : public CaptionedAccessible {
public:
    explicit OptionButtonAccessible(OptionButton* option)
        : CaptionedAccessible(option, QAccessible::RadioButton) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = option()->isChecked();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) {
            names << pressAction() << toggleAction();
        }
        return names << QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action != pressAction() && action != toggleAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (!widget()->isEnabled() || (action == toggleAction() && option()->isChecked())) {
            return;
        }
        afterThisEvent(widget(), [this] {
            if (widget()->isEnabled()) {
                option()->click();
            }
        });
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    QString caption() const override { return withoutMnemonic(option()->text()); }

private:
    OptionButton* option() const { return static_cast<OptionButton*>(widget()); }
};

// A text box: only a holder of its editor, which is the text box that assistive technology
// meets (named, focused, editable or read-only). The holder takes no focus of its own and
// reports none, so that a reader does not stop on it nor speak it as a second, unnamed control.
class TextBoxAccessible : public QAccessibleWidget {
public:
    explicit TextBoxAccessible(TextBox* box) : QAccessibleWidget(box, QAccessible::Client) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = false;
        state.focused = false;
        return state;
    }
};

} // namespace

QAccessibleInterface* textBoxAccessible(TextBox* box) {
    return new TextBoxAccessible(box);
}

QAccessibleInterface* optionButtonAccessible(OptionButton* option) {
    return new OptionButtonAccessible(option);
}

QAccessibleInterface* commandButtonAccessible(CommandButton* button) {
    return new CommandButtonAccessible(button);
}

QAccessibleInterface* dialogButtonAccessible(QPushButton* button) {
    return new DialogButtonAccessible(button);
}

QAccessibleInterface* pictureBoxAccessible(PictureBox* box) {
    return new PictureBoxAccessible(box);
}

} // namespace wrenfold::forms
