/*
 * Cuts text held in memory into lines, and joins a folder and a name into a path. readLine ends a
 * line at the nearer of the cached next CR and LF, then moves pos_ past the break.
 */
#include "lifecycle/system/FileSystem.h"

#include <algorithm>
#include <cstring>

namespace wrenfold {

std::size_t LineReader::find(char c, std::size_t start) const {
    if (start >= bytes_.size()) {
        return bytes_.size();
    }
    const void* hit = std::memchr(bytes_.data() + start, c, bytes_.size() - start);
    return hit == nullptr ? bytes_.size() : static_cast<const char*>(hit) - bytes_.data();
}

bool LineReader::readLine(std::string_view& line) {
    if (atEnd()) {
        line = {};
        return false;
    }
    const std::size_t start = pos_;
    // A position behind start is used up and searched for again; one equal to the size means none
    // is left and costs no further scan.
    if (cr_ < start) {
        cr_ = find('\r', start);
    }
    if (lf_ < start) {
        lf_ = find('\n', start);
    }
    const std::size_t end = std::min(cr_, lf_);
    if (end == bytes_.size()) {
        pos_ = bytes_.size();
        line = bytes_.substr(start);
        return true;
    }
    line = bytes_.substr(start, end - start);
    pos_ = end + 1;
    // CR LF counts as one break: "a\r\nb" gives "a" and moves pos_ to 3.
    if (bytes_[end] == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n') {
        ++pos_;
        endsSeen_ |= 1u;
    } else {
        endsSeen_ |= bytes_[end] == '\r' ? 2u : 4u;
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
