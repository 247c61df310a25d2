#pragma once

#include <QString>

#include <string_view>

// Message boxes: a prompt, a button set with an icon, a title; they wait for the answer.
namespace wrenfold::forms {

namespace msg {
// Button sets.
inline constexpr int OkOnly = 0;
inline constexpr int OkCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int RetryCancel = 5;
// Icons, added to a button set.
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
// Which button is the default; the first one unless one of these is added.
inline constexpr int DefaultButton2 = 256;
inline constexpr int DefaultButton3 = 512;
// Answers.
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace msg

// The objectName of every message box, and of the input box.
inline constexpr const char* MessageBoxName = "MsgBox";
inline constexpr const char* InputBoxName = "InputBox";

// Shows a message box and waits, pumping events, until it is answered; gives the answer.
// A CR, CR LF or LF in the prompt breaks the line. The prompt is plain text, shown exactly as
// given, so that what a reader selects and copies from it (a path, say) is what was said: a
// long path wraps where the line breaker allows, after a '/' or a hyphen, and nothing
// invisible is added to make it wrap elsewhere (a word wider than a line widens the box).
// The first button is the default (so Yes in a Yes/No box). Closing the box counts as Cancel
// where there is a Cancel button, as No in a Yes/No box and as OK in an OK box.
//
//   if (msgBox("Quit for now?", msg::YesNo | msg::Question, title) == msg::Yes) ...
int msgBox(const QString& prompt, int buttons = msg::OkOnly, const QString& title = {});

// The title of every message box and of the input box: the user name (held in lower case)
// with its first character upper-cased, the rest unchanged: "anna" gives "Anna".
QString MessageTitle(const QString& userName);
// The same for a user name in the files' code page.
QString MessageTitle(std::string_view userName);

} // namespace wrenfold::forms
