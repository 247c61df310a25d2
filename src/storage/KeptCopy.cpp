/*
 * Keeps bytes under the first usable name in a numbered series beside a file, and sweeps up what
 * interrupted writes left around that file and its copies. Keeping and sweeping build their names
 * with the same function, so both walk the same series. No state is held between calls: what
 * stands on disk decides each step.
 */
#include "storage/KeptCopy.h"

#include <algorithm>

namespace wrenfold {

namespace {

constexpr int MaxCopies = 1000;
// The sweep and the longest ending go by this list, so a suffix used for copies but absent here is
// covered by neither.
constexpr std::string_view Suffixes[] = {DamagedCopySuffix, ChangedCopySuffix, UnsavedCopySuffix};

std::string copyName(const std::string& path, std::string_view suffix, int number) {
    std::string name = path;
    name += suffix;
    // The first copy has no number: "a" with ".damaged" gives "a.damaged", then "a.damaged-2".
    if (number > 1) {
        name += '-';
        name += std::to_string(number);
    }
    return name;
}

void removeSiblings(FileSystem& files, const std::vector<std::string>& siblings,
                    std::vector<std::string>& messages) {
    for (const auto& sibling : siblings) {
        if (Status status = files.removeFile(sibling); !status) {
            messages.push_back("A file that an interrupted save left behind could not be "
                               "removed. " +
                               status.message());
        }
    }
}

} // namespace

// The highest number has the most digits, so it gives the longest ending: ".damaged-1000", 13
// characters.
std::size_t LongestCopyEnding() {
    std::size_t longest = 0;
    for (const auto suffix : Suffixes) {
        longest = std::max(longest, copyName("", suffix, MaxCopies).size());
    }
    return longest;
}

Status KeepCopyBeside(FileSystem& files, const std::string& path, std::string_view suffix,
                      std::string_view bytes, std::string& copyPath,
                      std::vector<std::string>* messages) {
    for (int number = 1; number <= MaxCopies; ++number) {
        const std::string name = copyName(path, suffix, number);
        // What is not a file of its own at the name (a link above all, wherever it leads) is
        // not the program's: it is told, never followed, and the next name taken.
        if (Status plain = files.checkNameIsFile(name); !plain) {
            if (messages != nullptr) {
                messages->push_back(plain.message() + " Wrenfold leaves it as it is and keeps " +
                                    "its copy under another name.");
            }
            continue;
        }
        if (files.identify(name).exists) {
            std::string held;
            // A file that cannot be read counts as different, so it is kept and the next number
            // tried.
            if (!files.readFile(name, held) || held != bytes) {
                continue;
            }
            copyPath = name;
            return {};
        }
        copyPath = name;
        const Status made = files.createFileDurably(name, bytes);
        // A failure with the name still free is returned at once, with copyPath naming the
        // attempt.
        if (made || (files.checkNameIsFile(name) && !files.identify(name).exists)) {
            return made;
        }
        // Something took the name meanwhile: the next one.
    }
    copyPath.clear();
    return Status::failure("There are already " + std::to_string(MaxCopies) + " copies named \"" +
                           copyName(path, suffix, 1) + "\" and the like.");
}

void RemoveStraySiblings(FileSystem& files, const std::string& path,
                         std::vector<std::string>& messages) {
    removeSiblings(files, files.straySiblingsOf(path), messages);
    for (const auto suffix : Suffixes) {
        for (int number = 1; number <= MaxCopies; ++number) {
            const std::string name = copyName(path, suffix, number);
            const std::vector<std::string> siblings = files.straySiblingsOf(name);
            // A copy cut short can leave siblings without the copy itself, so the series ends only
            // where both are absent.
            if (siblings.empty() && !files.identify(name).exists) {
                break;
            }
            removeSiblings(files, siblings, messages);
        }
    }
}

} // namespace wrenfold
