#pragma once

#include "storage/StorageHost.h"

#include <functional>

namespace wrenfold {

// The writing of a save (the day's version, temp.tmp, the diary file and the folder flushed)
// runs on a thread of its own while the window's thread goes on handling events, so a long
// write never freezes the window. One writing runs at a time.
//
// The writing works on the run's state through a context of its own: the same state and file
// system, a clock that gives the day as it was when the writing began, and a host that keeps
// what it is told for the window's thread. While it runs, it alone reads and writes the
// diary file's fields of the state (DiaryIdentity, DiaryCopyPending, UnsavedPath,
// LastSaveKeptAside, TempCopyFailureTold, BackupDate, BackupFailureTold): whatever else
// touches them or the diary's files waits for it first with FinishSaveWriting.

// What is left of a writing for the window's thread once it has run: taking its outcome into
// the state and telling the user.
using SaveWritingEnd = std::function<void(StorageContext& context)>;
// The writing itself, on its own thread, with its own context; gives its end.
using SaveWritingWork = std::function<SaveWritingEnd(StorageContext& writer)>;

// Starts work on a thread of its own (on this one when no thread can be had) after any
// writing under way has finished. Its end runs on this thread at FinishSaveWriting.
void StartSaveWriting(StorageContext& context, SaveWritingWork work);

// Lets events run until the writing under way, if any, has finished, then runs its end (what
// the end tells the user comes here). A handler that runs meanwhile may call it too: the one
// that finds the writing done runs its end, once. True when an end ran here.
bool FinishSaveWriting(StorageContext& context);

} // namespace wrenfold
