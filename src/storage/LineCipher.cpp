#include "storage/LineCipher.h"

#include "BuildSettings.h"
#include "lifecycle/system/EventPump.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace wrenfold {

namespace {

using Byte = unsigned char;

constexpr Byte Escape = 27;
constexpr Byte FirstPartner = 64; // (c XOR k) - 160 for c from 128 to 159
constexpr Byte LastPartner = 95;

// Characters are transformed in chunks of about this many, and each chunk's pumps are counted
// at once: events are still processed every few hundred characters.
constexpr std::size_t ChunkTarget = 256;

// The key repeated, so that a chunk starting at any key position finds its key letters in a
// row: at(p)[i] is the key letter of the i-th character of a chunk that starts at position p.
class RepeatedKey {
public:
    // The key laid out over a whole chunk and one key length more, built once per thread for
    // the key last used: a file's lines all use the same key, and building it for every line
    // would cost more than deciphering a short one.
    RepeatedKey(std::string_view key, std::size_t /*textLength*/) : length_(key.size()) {
        chunk_ = length_ * std::max<std::size_t>(1, ChunkTarget / length_);
        thread_local std::string cachedKey;
        thread_local std::vector<Byte> cachedData;
        if (cachedKey != key || cachedData.size() < chunk_ + length_) {
            cachedKey.assign(key);
            cachedData.resize(chunk_ + length_);
            for (std::size_t i = 0; i < cachedData.size(); ++i) {
                cachedData[i] = static_cast<Byte>(key[i % length_]);
            }
        }
        data_ = cachedData.data();
    }
    RepeatedKey(const RepeatedKey&) = delete;
    RepeatedKey& operator=(const RepeatedKey&) = delete;

    // Characters per chunk: a whole number of key lengths, so chunks of a text without
    // escapes all start at the first key position.
    std::size_t chunk() const { return chunk_; }
    std::size_t length() const { return length_; }
    const Byte* at(std::size_t position) const { return data_ + position; }

private:
    std::size_t length_;
    std::size_t chunk_ = 0;
    const Byte* data_ = nullptr;
};

const Byte* bytesOf(std::string_view text) {
    return reinterpret_cast<const Byte*>(text.data());
}
Byte* bytesOf(std::string& text) {
    return reinterpret_cast<Byte*>(text.data());
}

bool needsEscape(Byte c) {
    return (c & 0xE0) == 0x80;
} // 128 to 159

std::size_t countNeedingEscape(const Byte* in, std::size_t length) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < length; ++i) {
        count += needsEscape(in[i]) ? 1 : 0;
    }
    return count;
}

std::size_t countBelow32(const Byte* in, std::size_t length) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < length; ++i) {
        count += in[i] < 32 ? 1 : 0;
    }
    return count;
}

std::string_view usableKey(std::string_view key) {
    return key.empty() ? installationKey() : key;
}

} // namespace

std::string_view installationKey() {
    return build::CipherKey;
}

namespace cipher {

std::string encipherText(std::string_view text, std::string_view key, bool pumping) {
    const std::size_t n = text.size();
    const Byte* in = bytesOf(text);
    const RepeatedKey repeated(usableKey(key), n);
    std::string result(n, '\0'); // grows by one for each escaped character
    std::size_t written = 0;
    std::size_t position = 0; // key position of the chunk's first character, from 0
    for (std::size_t start = 0; start < n;) {
        const std::size_t length = std::min(repeated.chunk(), n - start);
        const Byte* k = repeated.at(position);
        const Byte* chunk = in + start;
        const std::size_t escapes = countNeedingEscape(chunk, length);
        if (escapes == 0) {
            Byte* out = bytesOf(result) + written;
            for (std::size_t i = 0; i < length; ++i) {
                out[i] = static_cast<Byte>((chunk[i] ^ k[i]) + 32);
            }
            written += length;
        } else {
            result.resize(result.size() + escapes);
            Byte* out = bytesOf(result);
            for (std::size_t i = 0; i < length; ++i) {
                const Byte c = chunk[i];
                const auto x = static_cast<Byte>(c ^ k[i]);
                if (needsEscape(c)) {
                    out[written++] = Escape;
                    out[written++] = static_cast<Byte>(x - 160);
                } else {
                    out[written++] = static_cast<Byte>(x + 32);
                }
            }
        }
        position = (position + length) % repeated.length();
        start += length;
        if (pumping) {
            pump::pump(length);
        }
    }
    return result;
}

bool decipherText(std::string_view text, std::string& result, std::string_view key, bool pumping) {
    const std::size_t n = text.size();
    const Byte* in = bytesOf(text);
    const RepeatedKey repeated(usableKey(key), n);
    // Deciphered in place of what result held, so a reader that reuses one string for its
    // lines allocates nothing per line. The text is never longer than the enciphered one.
    result.resize(n);
    Byte* out = bytesOf(result);
    bool intact = true;
    std::size_t read = 0;
    std::size_t written = 0;
    std::size_t position = 0; // key position of the chunk's first character, from 0
    while (read < n) {
        const std::size_t length = std::min(repeated.chunk(), n - read);
        const Byte* k = repeated.at(position);
        std::size_t characters = 0; // plain characters (key positions) of this chunk
        if (countBelow32(in + read, length) == 0) {
            const Byte* chunk = in + read;
            for (std::size_t i = 0; i < length; ++i) {
                out[written + i] = static_cast<Byte>((chunk[i] - 32) ^ k[i]);
            }
            written += length;
            read += length;
            characters = length;
        } else {
            // One key position per plain character; an escape pair may reach one past the chunk.
            for (; characters < length && read < n; ++characters) {
                const Byte c = in[read];
                if (c >= 32) {
                    out[written++] = static_cast<Byte>((c - 32) ^ k[characters]);
                    read += 1;
                } else if (c == Escape && read + 1 < n && in[read + 1] >= FirstPartner &&
                           in[read + 1] <= LastPartner) {
                    out[written++] = static_cast<Byte>((in[read + 1] + 160) ^ k[characters]);
                    read += 2;
                } else {
                    intact = false; // damaged: stands for one character that cannot be read
                    read += 1;
                }
            }
        }
        position = (position + characters) % repeated.length();
        if (pumping) {
            pump::pump(characters);
        }
    }
    result.resize(written);
    return intact;
}

} // namespace cipher

std::string Encipher(bool on, std::string_view text, std::string_view key) {
    if (!on) {
        return std::string(text);
    }
    return cipher::encipherText(text, key, true);
}

bool Decipher(bool on, std::string_view text, std::string& result, std::string_view key) {
    if (!on) {
        result.assign(text);
        return true;
    }
    return cipher::decipherText(text, result, key, true);
}

} // namespace wrenfold
