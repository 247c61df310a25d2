#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace wrenfold::bench {

// The benchmark program's scratch folder of that name: a new folder under the system's
// temporary folder (name-XXXXXX), made at the first call and removed with all it holds when
// the program ends. Aborts when no folder can be made: nothing measured without it would mean
// anything. For the benchmarks' one thread only.
inline const std::string& scratchFolder(const std::string& name) {
    static std::map<std::string, std::string> made;
    static const bool removedAtExit = [] {
        std::atexit([] {
            for (const auto& [prefix, folder] : made) {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        });
        return true;
    }();
    (void)removedAtExit;
    auto [place, added] = made.try_emplace(name);
    if (added) {
        place->second = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
        if (::mkdtemp(place->second.data()) == nullptr) {
            std::abort();
        }
    }
    return place->second;
}

} // namespace wrenfold::bench
