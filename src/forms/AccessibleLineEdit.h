#pragma once

class QAccessibleInterface;
class QLineEdit;

namespace wrenfold::forms {

// The accessible interface of a one-line editor (a memo, a name, a password): an editable
// text whose text and editing interfaces are the line's, editable while it may be edited and
// read-only, not editable, while it may not (and takes no edit then). Qt 6.4's own interface
// reports every line edit as editable, a read-only one as well. New; Qt's accessibility owns
// it.
QAccessibleInterface* lineEditAccessible(QLineEdit* edit);

} // namespace wrenfold::forms
