#pragma once

namespace wrenfold {

// The start-up sequence, run by the main window's Load before the window shows itself:
// identifies the user (at most three attempts), locks and loads the diary. Ends the program
// when the user cancels or fails three times.
void runStartUp();

} // namespace wrenfold
