#pragma once

#include "system/FileSystem.h"

#include <optional>
#include <string>
#include <string_view>

// The user name, as the diary program and the companion command both take it: the one rule of
// which names are accepted and which files a name stands for. Names are UTF-8.
namespace wrenfold {

// The endings that make a user's file names from the user's file name.
inline constexpr std::string_view DiaryFileEnding = ".dry";
inline constexpr std::string_view PreferencesFileEnding = ".prf";
inline constexpr std::string_view LockFileEnding = ".lock";

// The name as it is compared: in Unicode's composed form (NFC), so that a letter typed as one
// character and the same letter typed as a letter and a combining accent are one, and without
// the characters that are not seen (the format characters such as the zero-width space and
// the joiners, the soft hyphen, the marks of the writing direction, the variation selectors),
// so that two names that look alike are one. Nothing when typed is not UTF-8.
std::optional<std::string> ComposedUserName(std::string_view typed);

// The name the user's files are named by: the composed name in lower case, composed. Empty
// when typed is not UTF-8.
std::string UserFileName(std::string_view typed);

// Why the typed name cannot name a user's files in folder, or an empty text when it can. The
// name becomes part of file names in that folder, so it must not reach outside it or be
// something no file system can hold: the same rules hold on every platform, so that a diary
// folder can move between machines. Any script is welcome. The longest name of a file derived
// from it (kept copies and the siblings of saves included) must fit the folder's name limit.
// The text is a sentence of its own, fit to show a user.
std::string UserNameProblem(std::string_view typed, FileSystem& files, const std::string& folder);

// The name the files of the user typed are named by in folder (a name without a problem):
// UserFileName, but where no diary or preferences file of that name is there and there is one
// of the name an earlier version derived (the typed name in lower case, not composed, with
// whatever it holds unseen), or of any other name that is the same user's once composed, that
// name: the files of a name typed before names were composed are still found.
std::string ExistingUserFileName(std::string_view typed, FileSystem& files,
                                 const std::string& folder);

// The text in lower case, code point by code point (capital I with a dot above becomes i and
// the combining dot), as user names and passwords have always been taken. Bytes that are not
// UTF-8 are kept as they are.
std::string LowerCase(std::string_view utf8);

} // namespace wrenfold
