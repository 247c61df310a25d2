#pragma once

#include <QString>

#include <cstdint>

namespace wrenfold {

class DiaryMainForm;

// How a run ends and when the diary is saved: the Exit command, the main window's close
// handling and the autosave tick are DiaryMainForm's MnuExit_Click, Unload and
// SaveCurrentTimer_Timer. This is what they share.

// True while a save started by the close handling or by a tick is under way. A save lets
// events run (a tick, a menu command) before it returns; a tick that comes then does not start
// another one.
bool SaveRunning();

// True while the close handling runs, from the caption "Enciphering diary." until the program
// ends or the user decides to stay.
bool CloseHandlingRunning();

// MinutesSinceSave of that main window: the ticks counted since its last due tick; 0 when the
// window is created.
std::int32_t MinutesSinceSave(const DiaryMainForm& main);

// Asked when the save at exit failed (the save has told what went wrong); Yes stays in the
// diary, No ends the program without the changes of this run.
inline const QString ExitSaveFailedQuestion =
    QStringLiteral("Your diary could not be saved, so if Wrenfold ends now the changes of this "
                   "run may be lost.\rStay in Wrenfold so that you can try again later?");

} // namespace wrenfold
