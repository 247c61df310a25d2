#include "forms/AccessibleMenu.h"

#include "forms/AccessibleNames.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStringList>

namespace wrenfold::forms {

namespace {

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

} // namespace

QAccessibleInterface* menuAccessible(QMenu* menu) {
    return new MenuAccessible(menu);
}

QAccessibleInterface* menuItemAccessible(QMenu* menu, QAction* item) {
    return new MenuItemAccessible(menu, item);
}

} // namespace wrenfold::forms
