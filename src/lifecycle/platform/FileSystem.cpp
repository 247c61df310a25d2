/*
 * Splits bytes held in memory into lines ending in CR, LF or CR LF, and joins a directory and a
 * name into a path.
 */
#include "lifecycle/platform/FileSystem.h"

namespace wrenfold {

bool LineReader::readLine(std::string_view& line) {
    if (atEnd()) {
        line = {};
        return false;
    }
    const std::size_t start = pos_;
    std::size_t end = bytes_.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
        // Bytes after the last line end still count as a line, so a missing final line break loses
        // nothing.
        pos_ = bytes_.size();
        line = bytes_.substr(start);
        return true;
    }
    line = bytes_.substr(start, end - start);
    pos_ = end + 1;
    // CR LF is one line end: without this step "a\r\nb" would give an empty line between a and b.
    if (bytes_[end] == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n') {
        ++pos_;
    }
    return true;
}

bool LineReader::readLine(std::string& line) {
    std::string_view view;
    const bool ok = readLine(view);
    line.assign(view);
    return ok;
}

std::string FileSystem::join(std::string_view dir, std::string_view name) const {
    std::string path(dir);
    if (path.empty() || path.back() != separator()) {
        path += separator();
    }
    path += name;
    return path;
}

} // namespace wrenfold
