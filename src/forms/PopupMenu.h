#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

namespace wrenfold::forms {

// A popup menu: hidden until popup() opens it at the pointer. Items and separators have names
// (their actions' objectName) and captions; items can be enabled and disabled, and a disabled
// item cannot be chosen.
//
// itemClicked(name): the user chose an enabled item. It is raised once the menu has closed and
// popup() is about to return, so a handler may do anything, also destroy the menu's window.
// An item's action triggered from code while the menu is open closes the menu the same way;
// outside popup() it raises itemClicked at once.
//
// An item may have a shortcut: shown in the menu next to its caption and active while the
// parent's window has the focus (also inside its controls); it chooses the item as a click
// does, and does nothing while the item is disabled.
//
// The QMenu is a child of the parent widget, named like the menu, so a test or a scripted user
// finds it and its actions by objectName.
class PopupMenu : public QObject {
    Q_OBJECT

public:
    PopupMenu(const QString& name, const QString& caption, QWidget* parent);

    QMenu* menu() const { return menu_; }

    QAction* addItem(const QString& name, const QString& caption,
                     const QKeySequence& shortcut = {});
    QAction* addSeparator(const QString& name);
    // nullptr when the menu has no such item.
    QAction* item(const QString& name) const;

    // False when the menu has no such item.
    bool setItemEnabled(const QString& name, bool enabled);
    bool isItemEnabled(const QString& name) const;

    // Opens the menu at the pointer and returns when it has closed and the chosen item's
    // handlers have run. Does nothing while the menu is already open.
    void popup();
    void popup(const QPoint& globalPosition);
    // The same, opened from the keyboard: the first enabled item is selected at the opening.
    void popupFromKeys(const QPoint& globalPosition);
    bool isOpen() const { return open_; }

    // Connects handler to the click of one item.
    template <typename Handler>
    QMetaObject::Connection onClick(const QString& name, const QObject* context, Handler handler) {
        return connect(this, &PopupMenu::itemClicked, context,
                       [name, handler = std::move(handler)](const QString& clicked) mutable {
                           if (clicked == name) {
                               handler();
                           }
                       });
    }

signals:
    void itemClicked(const QString& name);

private:
    void triggered(QAction* action);
    void selectFirstEnabled();

    QMenu* menu_;
    bool open_ = false;
    QPointer<QAction> chosen_;
};

} // namespace wrenfold::forms
