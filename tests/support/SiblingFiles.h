#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace wrenfold::test {

// The siblings of saves of path that lie beside it, whatever their state.
inline std::vector<std::string> siblingsBeside(const std::string& path) {
    const std::filesystem::path file(path);
    const std::string prefix = "." + file.filename().string() + ".saving";
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ignored)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

} // namespace wrenfold::test
