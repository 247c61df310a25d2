#pragma once

#include "storage/EntryBook.h"
#include "storage/PreferencesFile.h"
#include "storage/StorageHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wrenfold {

// What a start-up load has still to tell the user once it is finished.
struct LoadedDiary {
    std::vector<std::string> messages;
};

// The start-up load, in two halves around the showing of today's page. LoadDiaryFile fills
// the entry book from DiaryPath (either form) and finds or appends today's page; it sets
// EntryCount and CurrentDayNumber to its number. The caller then shows that page and calls
// FinishDiaryLoad with the forms' preferences as they are then: it rewrites the preferences
// file (unless damaged preferences could not be kept as a copy: PrefsLeftAsTheyAre), sets
// EncipherOn to the cipher choice and tells the user what the load found.
[[nodiscard]] LoadedDiary LoadDiaryFile(StorageContext& context, bool FileAlreadyExists,
                                        std::int32_t& CurrentDayNumber);
void FinishDiaryLoad(StorageContext& context, const LoadedDiary& loaded,
                     const FormPreferences& forms);

// Writes the whole book back: temp.tmp first, then the diary file replaced atomically; shown
// is what the main window shows, taken into the book first while today's page is shown.
// False when nothing was written because the save failed (the user has been told) or could
// not run.
bool SaveWork(StorageContext& context, bool TellThem, const ShownPage& shown);

} // namespace wrenfold
