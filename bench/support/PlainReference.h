#pragma once

// The references the benchmarks judge the program against: the same work done the plain way,
// written here and sharing no code with the program (no reader, writer, cipher or file system
// of its own), so that a slower program can never make its reference slower too.
//   readWhole      the file read by read(2) into one buffer
//   forEachLine    the lines of bytes, split at each LF (a CR before it dropped)
//   decipherLine   the line cipher's documented transform, one character at a time: for key
//                  letter k at the character's key position (the key starts again with every
//                  line and advances once per plain character), a character c of 32 or more
//                  gives (c - 32) XOR k, and ESC (27) followed by p gives (p + 160) XOR k; a
//                  line without ESC in one loop over the key laid out repeated, which the
//                  compiler makes wide: about the cheapest decipher there is
//   encipherLine   the other way round: c becomes (c XOR k) + 32, and c from 128 to 159
//                  becomes ESC and (c XOR k) - 160
//   writeDurably   the bytes written to a new file beside the path, flushed (fsync), renamed
//                  over the path, and the folder flushed
#include "BuildSettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wrenfold::bench::plain {

// The installation's cipher key, as it is configured.
inline std::string_view key() {
    return build::CipherKey;
}

inline std::string readWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        std::abort();
    }
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            std::abort();
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return bytes;
}

template <typename F> void forEachLine(std::string_view bytes, F&& line) {
    while (!bytes.empty()) {
        const void* found = std::memchr(bytes.data(), '\n', bytes.size());
        const std::size_t end =
            found == nullptr
                ? bytes.size()
                : static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
        std::string_view text = bytes.substr(0, end);
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        line(text);
        bytes.remove_prefix(std::min(bytes.size(), end + 1));
    }
}

// The key repeated to at least length letters.
inline const unsigned char* repeatedKey(std::size_t length) {
    thread_local std::string repeated;
    const std::string_view k = key();
    while (repeated.size() < length) {
        repeated += k;
    }
    return reinterpret_cast<const unsigned char*>(repeated.data());
}

inline void decipherLine(std::string_view line, std::string& out) {
    const unsigned char* k = repeatedKey(line.size());
    const auto* in = reinterpret_cast<const unsigned char*>(line.data());
    out.resize(line.size());
    auto* to = reinterpret_cast<unsigned char*>(out.data());
    if (std::memchr(line.data(), 27, line.size()) == nullptr) {
        // No escape pair: one character for each, in a loop the compiler makes wide.
        for (std::size_t i = 0; i < line.size(); ++i) {
            to[i] = static_cast<unsigned char>((in[i] - 32u) ^ k[i]);
        }
        return;
    }
    std::size_t written = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        unsigned code = in[i] - 32u;
        if (in[i] == 27 && i + 1 < line.size()) {
            code = in[++i] + 160u;
        }
        to[written] = static_cast<unsigned char>((code ^ k[written]) & 0xff);
        ++written;
    }
    out.resize(written);
}

inline void encipherLine(std::string_view line, std::string& out) {
    const std::string_view k = key();
    std::size_t position = 0;
    for (const char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        const unsigned x = c ^ static_cast<unsigned char>(k[position]);
        if (c >= 128 && c <= 159) {
            out += '\x1b';
            out += static_cast<char>(x - 160);
        } else {
            out += static_cast<char>(x + 32);
        }
        position = position + 1 == k.size() ? 0 : position + 1;
    }
}

// Reads the file and splits it into lines; deciphers every line but the first (the marker)
// when enciphered. Gives the number of lines.
inline std::size_t readLines(const std::string& path, bool enciphered) {
    const std::string bytes = readWhole(path);
    std::size_t lines = 0;
    std::string text;
    forEachLine(bytes, [&](std::string_view line) {
        if (enciphered && lines > 0) {
            decipherLine(line, text);
            benchmark::DoNotOptimize(text.data());
        } else {
            benchmark::DoNotOptimize(line.data());
        }
        ++lines;
    });
    return lines;
}

inline void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            std::abort();
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

inline void writeDurably(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".plain-new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::abort();
    }
    writeAll(fd, bytes);
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        std::abort();
    }
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0 || ::fsync(dir) != 0) {
        std::abort();
    }
    ::close(dir);
}

} // namespace wrenfold::bench::plain
