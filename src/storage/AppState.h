#pragma once

#include "system/FileSystem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wrenfold {

class SaveWriting;

// One page of the diary. All texts are UTF-8; the code page is met only where the classic files
// are read and written.
struct DiaryEntry {
    std::string PageText; // lines separated by CR LF
    std::string DateText; // the system's long date form, or empty when never stamped
    std::string Memo;     // one line
};

// The program-wide state. Created at start, lives until the program ends.
//
// The entry book grows as needed: a diary of more pages than the classic table of 10001
// records keeps every page (Entries.size() >= EntryCount at all times).
struct AppState {
    static constexpr std::int32_t ClassicTableSize = 10001;

    std::string TempPath;
    std::string DiaryPath;
    std::string PrefsPath;
    std::string UserName; // lower case
    bool Changed = false;
    std::string Password;
    std::string Owner;
    bool OfferSave = false;
    bool SpareFlag = false;
    bool AutoSaveOn = false;
    float AutoSaveMinutes = 0.0f;
    bool EncipherOn = false;
    // The next save writes the sealed form (EncipherOn then has no effect on the diary file).
    bool SealOn = false;
    std::vector<std::int32_t> SearchHits;
    std::vector<DiaryEntry> Entries;
    std::int32_t EntryCount = 0;
    std::int32_t CurrentEntry = 0;
    std::int32_t StoredEntryCount = 0;

    // Storage's own state.
    // Set by GetPreferences: the preferences file it last read was damaged (the user has been
    // told), and in particular its password line could not be read (Password is then empty).
    bool PrefsDamaged = false;
    bool PasswordUnreadable = false;
    // The damaged file could not be kept as a copy (or not be read at all): the start-up
    // leaves it as it is, and only the user's OK in the preferences dialog writes it anew.
    bool PrefsLeftAsTheyAre = false;

    // Kept by LoadDiaryFile and SaveWork, read by nothing else; while a save's writing runs,
    // by its thread alone (SaveWriting.h).
    FileIdentity DiaryIdentity;   // the diary file as this run last read or wrote it
    bool DiaryUnreadable = false; // it exists but could not be read: never saved over
    // It was empty or missing where the preferences tell of pages (DiaryUnreadable is set too).
    bool DiaryLost = false;
    bool DiaryCopyPending = false; // it was damaged and no copy of it could be kept yet
    std::uint64_t SavesBegun = 0;  // a save that sees this change was overtaken by a newer one
    bool LastSaveSucceeded = false;
    bool TempCopyFailureTold = false; // the user knows the shared temporary file failed
    // The diary file as this run last read or wrote it is in UTF-8 (it begins with the mark).
    bool DiaryInUtf8 = false;
    // The diary file could not be written (it was unreadable at start-up), but the last save
    // put every page, whole, into UnsavedPath beside it and told the user where.
    bool LastSaveKeptAside = false;
    std::string UnsavedPath; // this run's file of pages kept aside; chosen by its first save
    // The diary file as this run last read or wrote it is in the enciphered form.
    bool DiaryEnciphered = false;
    // The diary file as this run last read or wrote it is in the sealed form.
    bool DiarySealed = false;
    // The preferences file names the sealed form: it holds this verifier of the password
    // instead of the password (Password is then empty), and the tag of the diary's wrapped key
    // it was written with, if any. Stale when the sign-in found that the verifier does not
    // match the password that opened the diary: the next write makes it anew.
    std::string PasswordVerifier;
    std::string VerifiedKeyTag;
    bool VerifierStale = false;
    // The day ("YYYY-MM-DD") of which a version of the diary file is kept in the backups
    // folder, as far as this run knows; and whether the user knows that keeping one failed.
    std::string BackupDate;
    bool BackupFailureTold = false;
    // The writing of a save that runs on a thread of its own (SaveWriting.h); null when none.
    std::shared_ptr<SaveWriting> WritingUnderWay;
    // The room of the last save's file bytes, emptied, for the next save to build its bytes
    // in: the bytes of a large diary (over 32 MB) would otherwise come fresh from the system
    // at every save and be faulted in page by page. Window's thread only; empty while a
    // writing holds it.
    std::string SpareSaveBytes;

    AppState() : SearchHits(ClassicTableSize, 0), Entries(ClassicTableSize) {}
};

// The state of this run, which every form reads and writes (kept by the run).
AppState& appState();

} // namespace wrenfold
