#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wrenfold {

// One page of the diary. All texts are UTF-8; the code page is met only where the classic files
// are read and written.
struct DiaryEntry {
    std::string PageText; // lines separated by CR LF
    std::string DateText; // the system's long date form, or empty when never stamped
    std::string Memo;     // one line
};

// The program-wide state. Created at start, lives until the program ends. What storage keeps
// of the files for itself is in StorageState, the saves under way in SaveQueue.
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

    AppState() : SearchHits(ClassicTableSize, 0), Entries(ClassicTableSize) {}
};

// The state of this run, which every form reads and writes (kept by the run).
AppState& appState();

} // namespace wrenfold
