#pragma once

#include "storage/StorageHost.h"

#include <cstdint>

namespace wrenfold {

// Fills the entry book from DiaryPath (either form) and finds or appends today's page; sets
// EntryCount and CurrentDayNumber to its number, shows it and rewrites the preferences file.
void LoadDiaryFile(StorageContext& context, bool FileAlreadyExists,
                   std::int32_t& CurrentDayNumber);

// Writes the whole book back: temp.tmp first, then the diary file replaced atomically. False
// when nothing was written because the save failed (the user has been told) or could not run.
bool SaveWork(StorageContext& context, bool TellThem);

} // namespace wrenfold
