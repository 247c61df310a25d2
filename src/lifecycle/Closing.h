#pragma once

#include <QString>

#include <cstdint>

namespace wrenfold {

namespace forms {
class Form;
}
class MainWindowSeam;

// How a run ends and when the diary is saved. The main window's MnuExit_Click, Unload and
// SaveCurrentTimer_Timer call askToExit, runCloseHandling and autosaveTick with the window.
// Today's page is asked of the window (MainWindowSeam::shownPage) only when a save takes it
// into the book.

// Exit: asks "Quit for now?"; Yes closes the window, which runs the close handling.
void askToExit(forms::Form& main);

// The close handling, run whenever the main window is closed: minimises it with the caption
// "Enciphering diary.", saves a changed diary with progress and ends the program. When the save
// fails and the user chooses to stay, the window is put back as it was and the run goes on.
void runCloseHandling(MainWindowSeam& main);

// A tick of the one-minute autosave timer: counts the minutes, and at every period-th one (each
// tick with a period of 1 or less) saves a changed diary without progress.
void autosaveTick(MainWindowSeam& main);

// True while a save started by the close handling or by a tick is under way. A save lets
// events run (a tick, a menu command) before it returns; a tick that comes then does not start
// another one.
bool SaveRunning();

// True while a save started by an autosave tick runs, and no save the user asked for inside
// it: what storage has to tell then waits for a pause in the typing (forms::PendingNews).
bool QuietSaveRunning();

// True while the close handling runs, from the caption "Enciphering diary." until the program
// ends or the user decides to stay.
bool CloseHandlingRunning();

// MinutesSinceSave of that main window: the ticks counted since its last due tick (a due tick
// that found a save under way counted too); 0 when the window is created.
std::int32_t MinutesSinceSave(const MainWindowSeam& main);

// Asked when the save at exit failed (the save has told what went wrong); Yes stays in the
// diary, No ends the program without the changes of this run.
inline const QString ExitSaveFailedQuestion =
    QStringLiteral("Your diary could not be saved, so if Wrenfold ends now the changes of this "
                   "run may be lost.\rStay in Wrenfold so that you can try again later?");

} // namespace wrenfold
