/*
 * Splits text into lines and builds file operations out of simpler ones. LineReader remembers
 * where the next CR and the next LF stand, so a text with one kind of ending is not searched again
 * for the other at each line. readFileStart reads through openForReading, which here loads the
 * whole file with readFile and hands it out in pieces.
 */
#include "system/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <memory>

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
    // A remembered position is good until the reader has passed it. One equal to the size means
    // none is left, so it is not searched for again.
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
    // CR and LF together are one ending: in "a\r\nb" end is 1 and pos_ becomes 3. lf_ is still 2,
    // behind the next start, and so is searched anew. endsSeen_ collects 1 for CR LF, 2 for CR
    // alone and 4 for LF alone.
    if (bytes_[end] == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n') {
        ++pos_;
        endsSeen_ |= 1u;
    } else {
        endsSeen_ |= bytes_[end] == '\r' ? 2u : 4u;
    }
    return true;
}

void LineReader::rebase(std::string_view bytes, std::size_t pos) {
    bytes_ = bytes;
    pos_ = pos;
    // The old positions were indexes into the former bytes, so both are searched again.
    cr_ = find('\r', pos);
    lf_ = find('\n', pos);
}

bool LineReader::readLine(std::string& line) {
    std::string_view view;
    const bool ok = readLine(view);
    line.assign(view);
    return ok;
}

namespace {

// A file read whole, handed out in pieces.
class WholeFileReader final : public FileReader {
public:
    explicit WholeFileReader(std::string bytes) : bytes_(std::move(bytes)) {}
    Status read(char* buffer, std::size_t size, std::size_t& got) override {
        // At the end got is 0 with a successful status, which is how readFileStart knows to stop.
        got = std::min(size, bytes_.size() - pos_);
        std::memcpy(buffer, bytes_.data() + pos_, got);
        pos_ += got;
        return {};
    }

private:
    std::string bytes_;
    std::size_t pos_ = 0;
};

} // namespace

std::unique_ptr<FileReader> FileSystem::openForReading(const std::string& path, Status& status) {
    std::string bytes;
    status = readFile(path, bytes);
    if (!status) {
        return nullptr;
    }
    return std::make_unique<WholeFileReader>(std::move(bytes));
}

Status FileSystem::readFileStart(const std::string& path, std::size_t most, std::string& bytes) {
    bytes.clear();
    Status status;
    const std::unique_ptr<FileReader> file = openForReading(path, status);
    if (!file) {
        return status;
    }
    bytes.resize(most);
    std::size_t filled = 0;
    // One read may give less than was asked for, so reading goes on until most bytes are there or
    // the file ends.
    while (filled < most) {
        std::size_t got = 0;
        if (status = file->read(bytes.data() + filled, most - filled, got); !status) {
            bytes.clear();
            return status;
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    // Cuts off the unfilled rest when the file is shorter than most.
    bytes.resize(filled);
    return {};
}

std::string FileSystem::join(std::string_view dir, std::string_view name) const {
    std::string path(dir);
    if (path.empty() || path.back() != separator()) {
        path += separator();
    }
    path += name;
    return path;
}

Status FileSystem::createFileDurably(const std::string& path, std::string_view bytes) {
    if (Status status = checkNameIsFile(path); !status) {
        return status;
    }
    if (identify(path).exists) {
        return Status::failure("\"" + path + "\" is there already.");
    }
    return replaceFileAtomically(path, bytes);
}

} // namespace wrenfold
