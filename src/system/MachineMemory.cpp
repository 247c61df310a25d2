/*
 * Estimates the memory a process can use, turns that into a size limit for reading a diary, and
 * advises the kernel on large blocks. Figures that cannot be obtained do not lower the estimate,
 * so a failed query leads to permission, not refusal.
 */
#include "system/MachineMemory.h"

#include <algorithm>
#include <fstream>
#include <limits>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace wrenfold {

std::uint64_t MemoryForReading() {
    std::uint64_t memory = std::numeric_limits<std::uint64_t>::max();
#ifdef _WIN32
    MEMORYSTATUSEX status{};
    // Windows requires the structure's size here before the call, which otherwise fails.
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) {
        memory = std::min<std::uint64_t>(status.ullTotalPhys, status.ullAvailVirtual);
    }
#else
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) {
        memory = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    }
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        // What the address space holds already (its size in pages is the first number).
        std::uint64_t usedPages = 0;
        // Where this cannot be read, usedPages stays 0 and the full limit counts as free.
        std::ifstream("/proc/self/statm") >> usedPages;
        const std::uint64_t used = usedPages * static_cast<std::uint64_t>(std::max(pageSize, 1L));
        const auto most = static_cast<std::uint64_t>(limit.rlim_cur);
        // With a limit of 4 GiB and 1 GiB in use, at most 3 GiB remain; the test keeps the
        // unsigned subtraction from wrapping.
        memory = std::min(memory, most > used ? most - used : 0);
    }
#endif
    return memory;
}

bool DiaryTooLargeToRead(std::uint64_t fileBytes) {
    // With 12 GiB available, a file of exactly 4 GiB still passes. Dividing the memory avoids the
    // overflow that tripling fileBytes could cause.
    return fileBytes > MemoryForReading() / 3;
}

void PreferLargePages(void* block, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t Large = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // Rounds the start up and the end down to 2 MiB, so neighbouring memory is not advised: a 6
    // MiB block starting at 3 MiB gives the range 4 to 8 MiB. A block holding no whole large page
    // is skipped.
    const std::uintptr_t first = (start + Large - 1) & ~(Large - 1);
    const std::uintptr_t end = (start + size) & ~(Large - 1);
    if (block != nullptr && end > first) {
        // A refusal (no such pages on this system) leaves the block as it was.
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
#else
    (void)block;
    (void)size;
#endif
}

} // namespace wrenfold
