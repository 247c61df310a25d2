#pragma once

class QAccessibleInterface;
class QAction;
class QMenu;

// The accessible interfaces of a form's popup menu and its items (AccessibleTree.h tells what
// assistive technology reads of them). Each is new; Qt's accessibility owns it.
namespace wrenfold::forms {

// A popup menu whose parent widget is a form.
QAccessibleInterface* menuAccessible(QMenu* menu);
// An item (or a separator) of such a menu.
QAccessibleInterface* menuItemAccessible(QMenu* menu, QAction* item);

} // namespace wrenfold::forms
