#pragma once

// Starting and ending the program's windows.
namespace wrenfold::forms {

// Installs what the forms rely on: the event pump's handler (pump::pump and pump::pumpNow
// then let pending events run), the font substitutions and the accessible tree
// (AccessibleTree.h). Safe to call again; the first form
// created calls it.
void startProgram();

// The pump handler alone (processes every pending event, then returns) and its waiter
// (sleeps until an event comes or another thread wakes it, EventWait.h).
void installEventPump();
// "MS Sans Serif" -> "Liberation Sans", "Times New Roman" -> "Liberation Serif".
void installFontSubstitutions();

// Ends the program at once with that exit code: no handler of any form runs afterwards.
// Standard output and error are flushed; open files close with the process.
[[noreturn]] void endProgram(int exitCode = 0);

} // namespace wrenfold::forms
