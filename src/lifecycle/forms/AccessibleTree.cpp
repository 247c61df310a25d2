#include "lifecycle/forms/AccessibleTree.h"

#include "lifecycle/forms/CommandButton.h"
#include "lifecycle/forms/Controls.h"
#include "lifecycle/forms/Form.h"
#include "lifecycle/forms/Frame.h"
#include "lifecycle/forms/PictureBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusFrame>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

namespace wrenfold::forms {

namespace {

// Whether a child widget of a window or a frame is part of the tree: a control a person can
// see. Windows of their own, Qt's helpers and menus (which join while open) are not.
bool seen(const QWidget& control) {
    if (control.isWindow() || qobject_cast<const QMenu*>(&control) != nullptr ||
        qobject_cast<const QFocusFrame*>(&control) != nullptr ||
        control.objectName() == QLatin1String("qt_rubberband")) {
        return false;
    }
    if (!isSetVisible(control)) {
        return false;
    }
    const QWidget* container = control.parentWidget();
    if (container == nullptr) {
        return true;
    }
    if (!control.geometry().intersects(container->rect())) {
        return false;
    }
    const QWidget* window = control.window();
    const QRect inWindow(control.mapTo(window, QPoint(0, 0)), control.size());
    return inWindow.intersects(window->rect());
}

// The caption of a control without its mnemonic marks ("&OK" is "OK", "&&" one "&").
QString withoutMnemonic(const QString& caption) {
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
                plain.append(QLatin1Char('&'));
                ++i;
            }
            continue;
        }
        plain.append(caption[i]);
    }
    return plain;
}

// A window, a dialog or a frame: its children are the controls a person sees in it, and, for a
// window, the popup menus that belong to it while they are open.
class ContainerAccessible : public QAccessibleWidget {
public:
    explicit ContainerAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}

    int childCount() const override { return static_cast<int>(members().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> list = members();
        return index >= 0 && index < list.size()
                   ? QAccessible::queryAccessibleInterface(list[index])
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) {
            return -1;
        }
        return static_cast<int>(members().indexOf(qobject_cast<QWidget*>(child->object())));
    }

protected:
    QList<QWidget*> members() const {
        QList<QWidget*> list;
        const QObjectList children = widget()->children();
        for (QObject* each : children) {
            auto* control = qobject_cast<QWidget*>(each);
            if (control != nullptr && seen(*control)) {
                list.append(control);
            }
        }
        if (widget()->isWindow()) {
            for (QObject* each : children) {
                auto* menu = qobject_cast<QMenu*>(each);
                if (menu != nullptr && menu->isVisible()) {
                    list.append(menu);
                }
            }
        }
        return list;
    }
};

// A form: the program's window is a window, every other form a dialog (a form can change
// from one to the other while it lives). Its name is its caption.
class FormAccessible : public ContainerAccessible {
public:
    explicit FormAccessible(Form* form) : ContainerAccessible(form, QAccessible::Window) {}

    QAccessible::Role role() const override {
        return static_cast<const Form*>(widget())->isDialog() ? QAccessible::Dialog
                                                              : QAccessible::Window;
    }
};

// A frame: a group named by its caption.
class FrameAccessible : public ContainerAccessible {
public:
    explicit FrameAccessible(Frame* frame) : ContainerAccessible(frame, QAccessible::Grouping) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return withoutMnemonic(static_cast<const Frame*>(widget())->caption());
        }
        return QAccessibleWidget::text(kind);
    }
};

// A push button: the press action does what a click does, at once.
class PushButtonAccessible : public QAccessibleWidget {
public:
    explicit PushButtonAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::PushButton) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return caption();
        }
        if (kind == QAccessible::Accelerator) {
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

// A popup menu of a form. Qt 6.4.2 makes an open menu a child of the application, which does
// not list popups among its children, so no reader ever finds it (seen with a bare QWidget and
// a QMenu parented to it: the open menu's parent is the application, and neither lists it).
// Here it is a child of the form it belongs to, which lists it while it is open.
class MenuAccessible : public QAccessibleWidget {
public:
    explicit MenuAccessible(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(menu()->parentWidget());
    }

    int childCount() const override { return static_cast<int>(menu()->actions().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QAction*> items = menu()->actions();
        return index >= 0 && index < items.size()
                   ? QAccessible::queryAccessibleInterface(items[index])
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) {
            return -1;
        }
        return static_cast<int>(menu()->actions().indexOf(qobject_cast<QAction*>(child->object())));
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return withoutMnemonic(menu()->title());
        }
        return QAccessibleWidget::text(kind);
    }

private:
    QMenu* menu() const { return static_cast<QMenu*>(widget()); }
};

// An item (or a separator) of a menu. Its press action chooses it as a click does; its key
// binding is its shortcut.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemAccessible(QMenu* menu, QAction* item) : menu_(menu), item_(item) {}

    bool isValid() const override { return !menu_.isNull() && !item_.isNull(); }
    QObject* object() const override { return item_.data(); }
    QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(menu_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) {
            return {};
        }
        switch (kind) {
        case QAccessible::Name:
            return item_->isSeparator() ? QString() : withoutMnemonic(item_->text());
        case QAccessible::Accelerator:
            return item_->shortcut().toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect local = menu_->actionGeometry(item_);
        return {menu_->mapToGlobal(local.topLeft()), local.size()};
    }

    QAccessible::Role role() const override {
        return isValid() && item_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.disabled = !item_->isEnabled();
        state.invisible = !menu_->isVisible() || !item_->isVisible();
        state.offscreen = state.invisible;
        state.focusable = item_->isEnabled() && !item_->isSeparator();
        state.focused = menu_->activeAction() == item_;
        state.checkable = item_->isCheckable();
        state.checked = item_->isChecked();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        if (!isValid() || !item_->isEnabled() || item_->isSeparator()) {
            return {};
        }
        return {pressAction()};
    }

    void doAction(const QString& action) override {
        if (action == pressAction() && isValid() && item_->isEnabled() && !item_->isSeparator()) {
            item_->trigger();
        }
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        if (action != pressAction() || !isValid() || item_->shortcut().isEmpty()) {
            return {};
        }
        return {item_->shortcut().toString()};
    }

private:
    QPointer<QMenu> menu_;
    QPointer<QAction> item_;
};

// The form's menu that holds the item, or nullptr.
QMenu* formMenuOf(const QAction& item) {
    const QObjectList holders = item.associatedObjects();
    for (QObject* holder : holders) {
        auto* menu = qobject_cast<QMenu*>(holder);
        if (menu != nullptr && qobject_cast<Form*>(menu->parentWidget()) != nullptr) {
            return menu;
        }
    }
    return nullptr;
}

QAccessibleInterface* treeFactory(const QString& className, QObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    if (className == QLatin1String("QAction")) {
        auto* item = static_cast<QAction*>(object);
        QMenu* menu = formMenuOf(*item);
        return menu != nullptr ? new MenuItemAccessible(menu, item) : nullptr;
    }
    if (!object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("wrenfold::forms::Form")) {
        return new FormAccessible(static_cast<Form*>(widget));
    }
    if (className == QLatin1String("QMenu") && qobject_cast<Form*>(widget->parentWidget())) {
        return new MenuAccessible(static_cast<QMenu*>(widget));
    }
    if (className == QLatin1String("wrenfold::forms::Frame")) {
        return new FrameAccessible(static_cast<Frame*>(widget));
    }
    if (className == QLatin1String("wrenfold::forms::CommandButton")) {
        return new CommandButtonAccessible(static_cast<CommandButton*>(widget));
    }
    if (className == QLatin1String("wrenfold::forms::PictureBox")) {
        return new PictureBoxAccessible(static_cast<PictureBox*>(widget));
    }
    if (className == QLatin1String("QPushButton") &&
        qobject_cast<const QDialog*>(widget->window()) != nullptr) {
        return new DialogButtonAccessible(static_cast<QPushButton*>(widget));
    }
    // Qt makes a message box an alert (which a screen reader does not take for a window) and
    // lists the hidden parts of every dialog.
    if ((className == QLatin1String("QMessageBox") || className == QLatin1String("QDialog")) &&
        widget->isWindow()) {
        return new ContainerAccessible(widget, QAccessible::Dialog);
    }
    return nullptr;
}

} // namespace

void installAccessibleTree() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    QAccessible::installFactory(&treeFactory);
}

} // namespace wrenfold::forms
