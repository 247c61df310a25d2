#include "system/MachineMemory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

// The hint for large pages changes nothing a program sees: blocks of every size and place
// (none, smaller than a large page, unaligned, several large pages) keep what they hold and
// take what is written into them afterwards.
TEST(MachineMemory, LargePagesAreOnlyAHint) {
    wrenfold::PreferLargePages(nullptr, 0);
    wrenfold::PreferLargePages(nullptr, std::size_t{8} << 20);
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{4096}, std::size_t{3} << 20, (std::size_t{9} << 20) + 77}) {
        SCOPED_TRACE(size);
        std::string block(size, 'w');
        block.reserve(size * 2);
        wrenfold::PreferLargePages(block.data() + 1, block.capacity() - 1);
        EXPECT_EQ(block, std::string(size, 'w'));
        block.append(size, 'x');
        EXPECT_EQ(block.substr(size), std::string(size, 'x'));
        EXPECT_EQ(block.substr(0, size), std::string(size, 'w'));
    }
}

} // namespace
