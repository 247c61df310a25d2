#include "forms/PopupMenu.h"

#include <QCursor>
#include <QTimer>

namespace wrenfold::forms {

PopupMenu::PopupMenu(const QString& name, const QString& caption, QWidget* parent)
    : QObject(parent), menu_(new QMenu(caption, parent)) {
    setObjectName(name);
    menu_->setObjectName(name);
}

QAction* PopupMenu::addItem(const QString& name, const QString& caption,
                            const QKeySequence& shortcut) {
    QAction* action = menu_->addAction(caption);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setShortcutVisibleInContextMenu(true);
        // An action's shortcut is active only in the windows of the widgets it is added to.
        if (auto* owner = qobject_cast<QWidget*>(parent())) {
            owner->addAction(action);
        }
    }
    connect(action, &QAction::triggered, this, [this, action] { triggered(action); });
    return action;
}

QAction* PopupMenu::addSeparator(const QString& name) {
    QAction* action = menu_->addSeparator();
    action->setObjectName(name);
    return action;
}

QAction* PopupMenu::item(const QString& name) const {
    const QList<QAction*> actions = menu_->actions();
    for (QAction* action : actions) {
        if (action->objectName() == name) {
            return action;
        }
    }
    return nullptr;
}

bool PopupMenu::setItemEnabled(const QString& name, bool enabled) {
    QAction* action = item(name);
    if (action == nullptr) {
        return false;
    }
    action->setEnabled(enabled);
    return true;
}

bool PopupMenu::isItemEnabled(const QString& name) const {
    const QAction* action = item(name);
    return action != nullptr && action->isEnabled();
}

void PopupMenu::popup() {
    popup(QCursor::pos());
}

void PopupMenu::popup(const QPoint& globalPosition) {
    if (open_) {
        return;
    }
    open_ = true;
    chosen_ = nullptr;
    const QPointer<PopupMenu> self(this);
    menu_->exec(globalPosition);
    if (self.isNull()) {
        return;
    }
    open_ = false;
    if (chosen_.isNull()) {
        return;
    }
    const QString name = chosen_->objectName();
    chosen_ = nullptr;
    emit itemClicked(name); // the last thing: a handler may destroy this menu
}

void PopupMenu::popupFromKeys(const QPoint& globalPosition) {
    // Once the menu is on the screen, inside its own event loop.
    QTimer::singleShot(0, this, &PopupMenu::selectFirstEnabled);
    popup(globalPosition);
}

void PopupMenu::selectFirstEnabled() {
    if (!menu_->isVisible()) {
        return;
    }
    const QList<QAction*> actions = menu_->actions();
    for (QAction* action : actions) {
        if (action->isEnabled() && !action->isSeparator() && action->isVisible()) {
            menu_->setActiveAction(action);
            return;
        }
    }
}

void PopupMenu::triggered(QAction* action) {
    if (open_) {
        // A click has closed the menu already; a choice made from code closes it here.
        chosen_ = action;
        menu_->hide();
    } else {
        emit itemClicked(action->objectName());
    }
}

} // namespace wrenfold::forms
