#pragma once

#include "storage/StorageState.h"
#include "system/FileSystem.h"

#include <string>
#include <vector>

namespace wrenfold {

// The writing of a save: the day's version, temp.tmp, the diary file and the folder flushed.
// It runs on the save queue's thread (SaveQueue.h) and works on values alone: what it needs of
// the run comes in a SaveJob, and what it found goes back in a SaveResult that the window's
// thread takes into the state. It tells nobody anything itself; its messages go back too.

// What the writing works on: the files, the book's bytes, the day, and what the run knows of
// the diary file as the save began (StorageState's fields of the same names).
struct SaveJob {
    std::string DiaryPath;
    std::string TempPath;
    std::string UserName;
    std::string today; // "YYYY-MM-DD", as it was when the save began: the day's version
    std::string bytes; // the whole file
    // The save changes the file's form: the diary file as it stands is kept as a version.
    bool formChanges = false;

    DiaryFileBookkeeping kept;
    bool DiaryUnreadable = false;
    bool DiaryLost = false;
};

// What the writing found: whether the diary file holds the book, what to tell the user, and
// the diary file's bookkeeping as it is now.
struct SaveResult {
    bool saved = false;
    // Nothing went into the diary file, but every page went whole into UnsavedPath beside it.
    bool keptAside = false;
    std::vector<std::string> messages;
    // The job's bytes, emptied: their room, for the next save to build its bytes in.
    std::string room;

    DiaryFileBookkeeping kept;
};

// Writes the job's bytes (on any thread): into the diary file, with temp.tmp beside it, or,
// when the diary file was unreadable at start-up, into the file of pages kept aside.
SaveResult WriteSave(FileSystem& files, SaveJob job);

// "Wrenfold could not save your diary. <why> The diary file ... is as it was before this save."
std::string NotSavedMessage(const std::string& diaryPath, const std::string& why);

} // namespace wrenfold
