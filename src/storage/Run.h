#pragma once

#include "storage/AppState.h"
#include "storage/SaveQueue.h"
#include "storage/SealedDiary.h"
#include "storage/SilentStorageHost.h"
#include "storage/StorageHost.h"
#include "storage/StorageState.h"
#include "system/Clock.h"
#include "system/CodePage.h"
#include "system/EventPump.h"
#include "system/FileSystem.h"

#include <memory>

namespace wrenfold {

// Everything one run of the program keeps: the program-wide state, the services storage works
// on (the machine's file system, the clock, the windows as storage sees them), the event
// pump's state, and what the run keeps beside them. Nothing else in the program keeps mutable
// state of its own, besides the form slots that the forms' lifetime needs, the main window as it
// hands itself to the floors below (settings/MainWindowSeam.h), and the event pump's start
// state, which counts only until the run begins.
struct Run {
    // The pump counts into the run's state from the run's start to its end.
    Run() { pump::attach(&pump); }
    ~Run() { pump::attach(nullptr); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    AppState state;
    // The sealed diary's password and data key, in guarded memory, from the sign-in to the
    // end of the run.
    SealedKeyring keyring;

    std::unique_ptr<FileSystem> files = makeNativeFileSystem();
    std::unique_ptr<Clock> clock;
    // The code page of the classic file forms; Windows-1252 unless the program installs another.
    std::unique_ptr<CodePage> codePage;
    SilentStorageHost silentHost;
    StorageHost* host = &silentHost;
    // What storage procedures are handed: refers to the services above, and is made anew when
    // one of them has changed.
    std::unique_ptr<StorageContext> context;

    // Held from identification to the end of the run: a second run for the same user is
    // turned away instead of working on the same files.
    std::unique_ptr<FileLock> diaryLock;
    // What storage keeps of the files for itself, and the saves (after files: a writing under
    // way ends before the file system goes).
    StorageState store;
    SaveQueue saves;
    // The close handling runs, from the caption "Enciphering diary." until the program ends
    // or the user decides to stay.
    bool closing = false;
    // What the event pump keeps between pumps (the handler the program installed, the count).
    pump::State pump;
};

// The run of this program.
Run& run();
// Puts the run back to its start values, with the native file system, no clock, Windows-1252
// and the silent host (for tests). The event pump keeps its handler and its count.
void resetRun();

// The services of this run that storage works on. The forms reach storage through storage().
StorageContext& storage();
FileSystem& fileSystem();
Clock& clock();
const CodePage& codePage();

// The program installs its clock and its host at start; tests install their own.
void installClock(std::unique_ptr<Clock> clock);
void installStorageHost(StorageHost* host);
// nullptr puts back Windows-1252.
void installCodePage(std::unique_ptr<CodePage> codePage);

} // namespace wrenfold
