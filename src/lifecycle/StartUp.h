#pragma once

#include <functional>

namespace wrenfold {

// The start-up sequence, run by the main window's Load before the window shows itself:
// identifies the user (at most three attempts), locks and loads the diary, has the main window
// show the book just read (showLoadedBook), then rewrites the preferences and tells what the
// load found. Ends the program when the user cancels or fails three times.
void runStartUp(const std::function<void()>& showLoadedBook);

} // namespace wrenfold
