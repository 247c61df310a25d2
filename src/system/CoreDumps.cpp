/*
 * Sets the core file limit and then the dumpable flag, stopping at the first that fails; on
 * Windows it does neither and reports success.
 */
#include "system/CoreDumps.h"

#ifndef _WIN32
#include <cerrno>
#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>
#endif

namespace wrenfold {

Status switchOffCoreDumps() {
#ifndef _WIN32
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_CORE, &none) != 0) {
        return Status::failure(std::string("Could not switch off core files: ") +
                               std::strerror(errno) + ".");
    }
    // Needed besides the limit, which Linux ignores when cores are piped to a program.
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
        return Status::failure(std::string("Could not make the process undumpable: ") +
                               std::strerror(errno) + ".");
    }
#endif
    return {};
}

} // namespace wrenfold
