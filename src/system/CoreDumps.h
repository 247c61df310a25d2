#pragma once

#include "system/FileSystem.h"

namespace wrenfold {

// Makes sure that a crash of this process leaves no image of its memory behind: the system
// would write it into the working folder, which is the diary's folder, with every page read
// in plain. No core file may be written (its size limit is 0, hard and soft) and the process
// is not dumpable (so neither a crash handler nor another process of the user reads its
// memory). Called first thing at start; a failure says which part could not be switched off.
Status switchOffCoreDumps();

} // namespace wrenfold
