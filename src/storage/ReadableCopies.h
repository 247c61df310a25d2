#pragma once

#include "storage/StorageHost.h"
#include "system/FileSystem.h"

#include <string>
#include <vector>

namespace wrenfold {

struct AppState;
struct StorageState;

// The files in a user's folder that still hold a diary in a classic form, plain or enciphered
// by the line cipher (whose key every installation shares), which anyone who has the file can
// read without the password. Once the diary is sealed they are what is left to remove.
struct ReadableCopies {
    // Full paths: the temporary file, the copies kept beside the diary file (by name), then
    // the versions in the backups folder (oldest first). These may be removed.
    std::vector<std::string> paths;
    // How many of paths are versions from the backups folder (the last ones), and their
    // dates ("YYYY-MM-DD"), in the same order.
    std::size_t versions = 0;
    std::vector<std::string> versionDates;
    // The damaged diary files kept as they were read (".damaged"), by name. Readable too, but
    // never to be removed with the others: each may hold pages that could not be read into the
    // diary, and it is their only copy.
    std::vector<std::string> damaged;
    // A message for each file or folder that could not be looked into.
    std::vector<std::string> unchecked;
};

// Looks for them beside the diary of the state's user: TempPath, the kept copies of DiaryPath
// (".damaged", ".changed", ".unsaved" and their numbered ones, "-2" and on) and the versions
// of the user's backups folder; each is listed when it does not begin as a sealed file (the
// damaged copies apart from the rest). An empty file holds nothing and is not listed; the
// diary file itself never is.
ReadableCopies FindReadableCopies(FileSystem& files, const AppState& state);

// Removes the files; gives a message for each one that could not be removed.
std::vector<std::string> RemoveFiles(FileSystem& files, const std::vector<std::string>& paths);

// The form of the diary file on disk as a save begins, as the run knows it.
struct DiaryFileForm {
    bool exists = false;
    bool sealed = false;
};
DiaryFileForm DiaryFileFormOf(const StorageState& store);

// Called once a save has written the diary file: when that save turned a classic diary file
// (before) into the sealed one, tells the user which older files in the folder still hold
// the diary readably and offers to remove them (Yes removes them; No, the default, keeps
// them). The damaged copies are named as kept, never offered for removal. A file that could not
// be removed or looked into is told.
void OfferToRemoveReadableCopies(StorageContext& context, const DiaryFileForm& before);

} // namespace wrenfold
