#pragma once

#include "system/FileSystem.h"

#include <string>

namespace wrenfold {

// What the run knows of the diary file and of the files beside it that a save's writing reads and
// brings up to date (SaveWriting.h).
struct DiaryFileBookkeeping {
    FileIdentity DiaryIdentity;    // the diary file as this run last read or wrote it
    bool DiaryCopyPending = false; // it was damaged and no copy of it could be kept yet
    std::string UnsavedPath;       // this run's file of pages kept aside; chosen by its first save
    bool TempCopyFailureTold = false; // the user knows the shared temporary file failed
    // The day ("YYYY-MM-DD") of which a version of the diary file is kept in the backups
    // folder, as far as this run knows; and whether the user knows that keeping one failed.
    std::string BackupDate;
    bool BackupFailureTold = false;
};

// What storage keeps of the files of this run for itself: what the last read of the
// preferences found, and the diary file as this run last read or wrote it. Storage alone reads
// and writes it, on the window's thread (a save's writing gets what it needs of it as values
// and gives back what it found, SaveWriting.h). Lives as long as the run, beside AppState.
struct StorageState : DiaryFileBookkeeping {
    // Set by GetPreferences: the preferences file it last read was damaged (the user has been
    // told), and in particular its password line could not be read (Password is then empty).
    bool PrefsDamaged = false;
    bool PasswordUnreadable = false;
    // The damaged file could not be kept as a copy (or not be read at all): the start-up
    // leaves it as it is, and only the user's OK in the preferences dialog writes it anew.
    bool PrefsLeftAsTheyAre = false;
    // The preferences file names the sealed form: it holds this verifier of the password
    // instead of the password (Password is then empty), and the tag of the diary's wrapped key
    // it was written with, if any. Stale when the sign-in found that the verifier does not
    // match the password that opened the diary: the next write makes it anew.
    std::string PasswordVerifier;
    std::string VerifiedKeyTag;
    bool VerifierStale = false;

    // Kept by LoadDiaryFile and the saves, with the diary file's bookkeeping above.
    bool DiaryUnreadable = false; // it exists but could not be read: never saved over
    // It was empty or missing where the preferences tell of pages (DiaryUnreadable is set too).
    bool DiaryLost = false;
    // The diary file as this run last read or wrote it is in UTF-8 (it begins with the mark).
    bool DiaryInUtf8 = false;
    // The diary file as this run last read or wrote it is in the enciphered form.
    bool DiaryEnciphered = false;
    // The diary file as this run last read or wrote it is in the sealed form.
    bool DiarySealed = false;
};

} // namespace wrenfold
