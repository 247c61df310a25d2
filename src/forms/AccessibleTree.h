#pragma once

// The tree of windows and controls that assistive technology (a screen reader, Qt's
// accessibility interface, AT-SPI) reads, as a person sees the forms:
//   - a form is a window (the program's window) or a dialog, named by its caption, and so is
//     every message box, input box and progress window;
//   - a window or a frame lists only the controls a person can see: a control hidden, or
//     lying wholly outside its window's client area (a flag a form keeps out of sight), is no
//     part of the tree, with everything inside it;
//   - a popup menu is in the tree below the window it belongs to while it is open, with its
//     items (their shortcuts are their key bindings);
//   - every press or toggle action returns at once and does its work right after, as Qt's
//     own buttons do, so that one which opens a dialog does not wait for the dialog;
//   - a text box is its editor (named, focused), editable while it may be edited and
//     read-only, not editable, while it may not (a one-line box takes no edit of assistive
//     technology then either); the widget that holds it takes no focus;
//   - an option button is a radio button whose press and toggle select it as a click does;
//   - a command button is a push button whose press action clicks it; its key bindings are
//     the keys that press it now (its own shortcut, Return when Return would press it, Escape
//     for a dialog's Cancel button);
//   - so is a button of a message box or of the input box (Return for the default one, Escape
//     for the one that closes the box);
//   - a picture box that serves as a button (PictureBox::setButton) is a push button whose
//     press action presses it as the left mouse button does.
namespace wrenfold::forms {

// Installs the tree's interfaces into Qt's accessibility. Safe to call again; startProgram()
// calls it.
void installAccessibleTree();

} // namespace wrenfold::forms
