#pragma once

#include "storage/StorageHost.h"

#include <memory>

namespace wrenfold {

// The services of this run that storage works on: the machine's file system, the clock and
// the windows (the StorageHost). The forms reach storage through storage().
StorageContext& storage();
FileSystem& fileSystem();
Clock& clock();

// The program installs its clock and its host at start; tests install their own.
void installClock(std::unique_ptr<Clock> clock);
void installStorageHost(StorageHost* host);

} // namespace wrenfold
