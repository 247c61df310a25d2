#pragma once

#include "storage/StorageHost.h"

#include <string>

namespace wrenfold {

// The texts of the main window's memo box and page box.
struct ShownPage {
    std::string memo;
    std::string page;
};

// Takes the main window's memo and page text into the last entry and dates it today.
void SaveLastEntry(StorageContext& context, const ShownPage& shown);

// Strips trailing CR and LF characters from the page text of every entry in use.
void RemoveTrailingCRLFs(AppState& state);

} // namespace wrenfold
