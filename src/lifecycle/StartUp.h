#pragma once

namespace wrenfold {

class DiaryMainForm;

// The start-up sequence, run by the main window's Load: identifies the user (at most three
// attempts), loads the diary and shows the main window minimised. Ends the program when the
// user cancels or fails three times.
void runStartUp(DiaryMainForm& main);

} // namespace wrenfold
