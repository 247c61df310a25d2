#pragma once

#include "settings/Password.h"

#include <QString>

#include <string>

namespace wrenfold {

// One identification attempt: asks for the name and the password, derives the user's files
// from the name and reads the preferences (or, without them, asks the missing-file dialog).
// True when the user is identified. Ends the program when the user cancels.
bool GoodUser();

// True when the file can be opened for reading and holds at least one character (one line
// can be read from it). Every failure gives false; nothing is reported.
bool ExistFile(const std::string& TheFileName);

// Sets UserName (the user's file name: the typed name composed and in lower case, or the
// name the user's existing files have, ExistingUserFileName) and the user's file set in the
// working directory: DiaryPath, PrefsPath and TempPath.
void setUserFileSet(const QString& typedName);

} // namespace wrenfold
