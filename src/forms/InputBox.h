#pragma once

#include <QString>

namespace wrenfold::forms {

// Shows the input box (a prompt, a one-line box, OK and Cancel) and waits, pumping events,
// until it is answered. Gives the text typed, or "" when the user cancels or closes it. A CR,
// CR LF or LF in the prompt breaks the line. The box keeps to the files' code page as a text
// box does. Its objectName is InputBoxName ("InputBox").
QString inputBox(const QString& prompt, const QString& title, const QString& initial = {});

} // namespace wrenfold::forms
