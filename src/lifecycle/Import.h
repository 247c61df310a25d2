#pragma once

#include "system/FileSystem.h"

#include <string>

// Bringing a user's files in from the folder of an earlier installation. Plain C++: it works
// on the FileSystem it is given.
namespace wrenfold {

// The two files of one user in one folder.
struct UserFiles {
    std::string diary; // <user>.dry
    std::string prefs; // <user>.prf
};

// The user's files in folder: the folder, a separator unless it already ends in one (a root),
// the user name, then ".dry" or ".prf".
UserFiles userFilesIn(const FileSystem& files, const std::string& folder,
                      const std::string& userName);

// Whether a name listing finds the file, hidden or not: it is asked with hidden files and
// without them, and either answer is enough.
bool fileListed(FileSystem& files, const std::string& path);

struct ImportOutcome {
    enum class Kind {
        Moved,     // both files copied, checked and deleted from where they were
        SameFiles, // the files found are the very files they would be copied onto
        Failed,    // something could not be done; message says what and where the files are
    };
    Kind kind = Kind::Moved;
    std::string message; // empty for Moved

    bool moved() const { return kind == Kind::Moved; }
};

// Moves a user's files from an earlier installation onto the user's files (existing ones are
// overwritten): the diary is copied, then the preferences; both copies are read back and
// compared with the originals; the originals are set to normal and deleted, the diary first.
// Nothing is deleted unless both copies are complete. Files that are the targets themselves
// (the same folder, or links to them) are never copied onto themselves nor deleted.
ImportOutcome importUserFiles(FileSystem& files, const UserFiles& from, const UserFiles& to);

} // namespace wrenfold
