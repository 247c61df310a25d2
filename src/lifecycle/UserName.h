#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace wrenfold {

class FileSystem;

// The endings that make a user's file names from the user name.
inline constexpr std::string_view DiaryFileEnding = ".dry";
inline constexpr std::string_view PreferencesFileEnding = ".prf";
inline constexpr std::string_view LockFileEnding = ".lock";

// Why a typed user name cannot name the user's files, or an empty text when it can. The name
// becomes part of two file names in the working directory, so it must not reach outside that
// folder or be something no file system can hold: the same rules hold on every platform, so a
// diary folder can move between machines. Any script is welcome: file names are UTF-8.
// The longest name of a file that the program derives from it (kept copies and the siblings
// of saves included) must also fit the name limit of folder, the working directory.
QString userNameProblem(const QString& name, FileSystem& files, const std::string& folder);
// The same, for the working directory of this run.
QString userNameProblem(const QString& name);

} // namespace wrenfold
