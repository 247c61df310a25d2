#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The copies of a diary file that the sync tools make when two machines changed it at once,
// found by their names in the diary's folder.
namespace wrenfold::conflicts {

enum class Tool { Syncthing, Nextcloud, Dropbox, OneDrive };

struct Copy {
    std::string name;
    Tool tool;
};

// Which tool's name for a copy of diaryName (e.g. "anna.dry") candidate is, by its form alone:
//   Syncthing  anna.sync-conflict-20270101-120000-ABCDEFG.dry
//   Nextcloud  anna (conflicted copy 2027-01-01 120000).dry
//   Dropbox    anna (Laptop's conflicted copy 2027-01-01).dry, also "... 2027-01-01 (2))"
//   OneDrive   anna-laptop.dry (the machine's name: letters, digits, '-' and
//              '_', starting with a letter or a digit)
// Dates and times must be real ones. Nothing for any other name, and nothing at all for the
// temporary file temp.tmp, which may hold any user's pages.
std::optional<Tool> copyToolOf(std::string_view diaryName, std::string_view candidate);

// The copies of diaryName among the names of its folder, in the order listed. A name of the
// OneDrive form is another user's diary, not a copy, when that user's preferences file
// ("anna-laptop.prf") is listed beside it.
std::vector<Copy> conflictCopiesOf(std::string_view diaryName,
                                   const std::vector<std::string>& folderNames);

} // namespace wrenfold::conflicts
