#pragma once

class QAccessibleInterface;
class QPushButton;

// The accessible interfaces of the buttons (AccessibleTree.h tells what assistive technology
// reads of each). Each is new; Qt's accessibility owns it.
namespace wrenfold::forms {

class CommandButton;
class OptionButton;
class PictureBox;
class TextBox;

QAccessibleInterface* commandButtonAccessible(CommandButton* button);
// A push button of a message box or of another of Qt's dialogs.
QAccessibleInterface* dialogButtonAccessible(QPushButton* button);
QAccessibleInterface* pictureBoxAccessible(PictureBox* box);
QAccessibleInterface* optionButtonAccessible(OptionButton* option);
// The holder of a text box's editor (the editor is Qt's line or text edit).
QAccessibleInterface* textBoxAccessible(TextBox* box);

} // namespace wrenfold::forms
