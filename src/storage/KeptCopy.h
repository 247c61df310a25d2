#pragma once

#include "system/FileSystem.h"

#include <string>
#include <string_view>
#include <vector>

namespace wrenfold {

// The endings of the copies kept beside a diary file.
inline constexpr std::string_view DamagedCopySuffix = ".damaged"; // a damaged file as it was read
inline constexpr std::string_view ChangedCopySuffix = ".changed"; // a version another program wrote
inline constexpr std::string_view UnsavedCopySuffix = ".unsaved"; // pages that could not be saved

// The longest ending a kept copy adds to the name of the file it copies.
std::size_t LongestCopyEnding();

// Keeps bytes as a copy beside path, named path + suffix, or path + suffix + "-2", "-3" and so
// on: the first such name that is free or already holds these very bytes. The copy is written
// whole before it takes its name and is private to the user. copyPath gets its name. A name
// where something other than a file stands (a symbolic link, wherever it leads) is passed
// over and never followed; each is told in messages, when given.
Status KeepCopyBeside(FileSystem& files, const std::string& path, std::string_view suffix,
                      std::string_view bytes, std::string& copyPath,
                      std::vector<std::string>* messages = nullptr);

// Removes the siblings that a save or a copy cut short by a crash left beside path and its
// kept copies. Adds a message for each one that could not be removed.
void RemoveStraySiblings(FileSystem& files, const std::string& path,
                         std::vector<std::string>& messages);

} // namespace wrenfold
