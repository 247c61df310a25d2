#pragma once

#include "storage/SilentStorageHost.h"

#include <cstdlib>
#include <string>

namespace wrenfold::bench {

// The storage host of the benchmarks: nothing measured may fail, so a message ends the
// program at once instead of being measured as work.
class QuietHost final : public SilentStorageHost {
public:
    void warn(const std::string&) override { std::abort(); }
};

} // namespace wrenfold::bench
