#pragma once

#include <cstddef>
#include <cstdint>

// How much memory a reading of a file may count on, so that a file too large for the machine
// is told before it is read whole rather than ending the program.
namespace wrenfold {

// The memory this process can still take: the machine's physical memory, or less when a limit
// of the process's address space leaves less.
std::uint64_t MemoryForReading();

// Whether a diary file of so many bytes is more than the machine can read: a whole reading
// holds the bytes and the book at once, and a damaged file may be read a second time in the
// other form, so a third of the memory is the most.
bool DiaryTooLargeToRead(std::uint64_t fileBytes);

// Asks the system to back the whole pages of a large block that is about to be written with
// large pages where it can (Linux: transparent huge pages): the first writing of a diary's
// bytes then takes a page fault for every 2 MiB instead of every 4 KiB, which on a large
// diary is most of the time of making them. Only a hint; nothing changes where it is not
// taken.
void PreferLargePages(void* block, std::size_t size);

} // namespace wrenfold
