#pragma once

#include "storage/StorageHost.h"

namespace wrenfold {

// Takes the main window's memo and page text into the last entry and dates it today.
void SaveLastEntry(StorageContext& context);

// Strips trailing CR and LF characters from the page text of every entry in use.
void RemoveTrailingCRLFs(AppState& state);

} // namespace wrenfold
