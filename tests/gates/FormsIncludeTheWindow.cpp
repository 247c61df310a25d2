// Compiled with the forms layer's include folder only: the main window is a floor above it, so
// this must not compile (the suite checks that it does not).
#include "window/DiaryMainForm.h"
