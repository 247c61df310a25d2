#include "storage/LineCipher.h"

#include "BuildSettings.h"
#include "storage/Slowdown.h"
#include "system/EventPump.h"

#include <algorithm>
#include <array>
#include <iterator>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif
#include <cstddef>
#include <cstdlib>
#include <string_view>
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

// Key letters beyond a chunk and a key length, read (never used) by the blocks of eight
// characters of escapePairBlocks.
constexpr std::size_t KeySlack = 16;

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
        if (cachedKey != key || cachedData.size() < chunk_ + length_ + KeySlack) {
            cachedKey.assign(key);
            cachedData.resize(chunk_ + length_ + KeySlack);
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

// Counted in bytes, sixteen or more at a time: the chunks are shorter than 256 bytes.
std::size_t countNeedingEscape(const Byte* in, std::size_t length) {
    std::size_t count = 0;
    for (std::size_t start = 0; start < length; start += 255) {
        Byte part = 0;
        const std::size_t end = std::min(length, start + 255);
        for (std::size_t i = start; i < end; ++i) {
            part = static_cast<Byte>(part + ((in[i] & 0xE0) == 0x80 ? 1 : 0));
        }
        count += part;
    }
    return count;
}

bool anyBelow32(const Byte* in, std::size_t length) {
    Byte least = 255;
    for (std::size_t i = 0; i < length; ++i) {
        least = std::min(least, in[i]);
    }
    return least < 32;
}

// The length of a piece of enciphered text of about length bytes that ends with no escape
// pair cut in two (left: the bytes there are from the piece's start).
std::size_t pieceKeepingPairs(const Byte* in, std::size_t length, std::size_t left) {
    return length < left && in[length - 1] == Escape ? length + 1 : length;
}

// True when every code below 32 in the piece from start on is an escape followed by its
// partner.
bool escapesOnlyFrom(const Byte* in, std::size_t start, std::size_t length) {
    for (std::size_t i = start; i < length; ++i) {
        if (in[i] < 32 && (in[i] != Escape || i + 1 == length || in[i + 1] < FirstPartner ||
                           in[i + 1] > LastPartner)) {
            return false;
        }
    }
    return true;
}

// Deciphers a piece that holds escape pairs and nothing else below 32, and no pair cut at its
// end, sixteen bytes at a time while sixteen are left: the bytes that follow an escape give
// c + 160, all others c - 32, and the escapes are dropped, eight bytes at a time by a shuffle
// from a table. Gives the bytes it read; characters (written to to, key k) and afterEscape go
// on from what they hold. Each block is read whole before it is written, and never written
// ahead of what is read, so out may be in itself.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
struct CompactionTables {
    alignas(16) Byte shuffle[256][16]; // for each mask of escapes among 8 bytes: the others
    Byte kept[256];                    // how many the others are
    CompactionTables() : shuffle(), kept() {
        for (unsigned mask = 0; mask < 256; ++mask) {
            unsigned count = 0;
            std::fill(std::begin(shuffle[mask]), std::end(shuffle[mask]), Byte{0x80});
            for (unsigned j = 0; j < 8; ++j) {
                if (((mask >> j) & 1) == 0) {
                    shuffle[mask][count++] = static_cast<Byte>(j);
                }
            }
            kept[mask] = static_cast<Byte>(count);
        }
    }
};

__attribute__((target("ssse3"))) std::size_t ssse3Blocks(const Byte* in, std::size_t bytes,
                                                         Byte* to, const Byte* k,
                                                         std::size_t& characters,
                                                         unsigned& afterEscape) {
    static const CompactionTables tables;
    const __m128i escape = _mm_set1_epi8(static_cast<char>(Escape));
    const __m128i thirtyTwo = _mm_set1_epi8(32);
    const __m128i sixtyFour = _mm_set1_epi8(64);
    std::size_t c = characters;
    unsigned carry = afterEscape;
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i escapes = _mm_cmpeq_epi8(v, escape);
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(escapes));
        const __m128i partners =
            _mm_or_si128(_mm_slli_si128(escapes, 1), _mm_cvtsi32_si128(carry != 0 ? 0xFF : 0));
        const __m128i value =
            _mm_sub_epi8(_mm_sub_epi8(v, thirtyTwo), _mm_and_si128(partners, sixtyFour));
        const unsigned low = mask & 0xFF;
        const unsigned high = mask >> 8;
        __m128i part = _mm_shuffle_epi8(
            value, _mm_load_si128(reinterpret_cast<const __m128i*>(tables.shuffle[low])));
        part = _mm_xor_si128(part, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k + c)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + c), part);
        c += tables.kept[low];
        part = _mm_shuffle_epi8(
            _mm_srli_si128(value, 8),
            _mm_load_si128(reinterpret_cast<const __m128i*>(tables.shuffle[high])));
        part = _mm_xor_si128(part, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k + c)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + c), part);
        c += tables.kept[high];
        carry = mask >> 15;
    }
    characters = c;
    afterEscape = carry;
    return i;
}

// For each mask of the characters among eight that need an escape: where each goes in the
// enciphered text, the escapes between them, and how long the text of the eight is.
struct ExpansionTables {
    alignas(16) Byte shuffle[256][16];
    alignas(16) Byte escapes[256][16];
    Byte length[256];
    ExpansionTables() : shuffle(), escapes(), length() {
        for (unsigned mask = 0; mask < 256; ++mask) {
            std::fill(std::begin(shuffle[mask]), std::end(shuffle[mask]), Byte{0x80});
            unsigned slot = 0;
            for (unsigned j = 0; j < 8; ++j) {
                if (((mask >> j) & 1) != 0) {
                    escapes[mask][slot++] = Escape;
                }
                shuffle[mask][slot++] = static_cast<Byte>(j);
            }
            length[mask] = static_cast<Byte>(slot);
        }
    }
};

// Enciphers eight characters at a time while eight are left of the chunk at in (key k): x =
// c XOR k becomes x + 32, or an escape and x - 160 for c from 128 to 159. Writes sixteen bytes
// for every eight characters (to needs room for them), and moves written on. Gives the
// characters it enciphered.
__attribute__((target("ssse3"))) std::size_t
ssse3Escaping(const Byte* in, std::size_t length, Byte* to, const Byte* k, std::size_t& written) {
    static const ExpansionTables tables;
    const __m128i high = _mm_set1_epi8(static_cast<char>(0xE0));
    const __m128i escaped = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i thirtyTwo = _mm_set1_epi8(32);
    const __m128i ninetySix = _mm_set1_epi8(96); // - 160
    std::size_t w = written;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        const __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i));
        const __m128i x =
            _mm_xor_si128(c, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k + i)));
        const __m128i needs = _mm_cmpeq_epi8(_mm_and_si128(c, high), escaped);
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(needs)) & 0xFF;
        const __m128i value = _mm_or_si128(_mm_and_si128(needs, _mm_add_epi8(x, ninetySix)),
                                           _mm_andnot_si128(needs, _mm_add_epi8(x, thirtyTwo)));
        __m128i text = _mm_shuffle_epi8(
            value, _mm_load_si128(reinterpret_cast<const __m128i*>(tables.shuffle[mask])));
        text = _mm_or_si128(text,
                            _mm_load_si128(reinterpret_cast<const __m128i*>(tables.escapes[mask])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + w), text);
        w += tables.length[mask];
    }
    written = w;
    return i;
}

// The block paths run where the processor has SSSE3, unless WRENFOLD_CIPHER_PLAIN is set in the
// environment (to anything but "0"): the test command sets it to run the cipher's tests once on
// the plain path too, which every processor takes where SSSE3 is missing.
bool hasSsse3() {
    static const bool ssse3 = [] {
        const char* plain = std::getenv("WRENFOLD_CIPHER_PLAIN");
        if (plain != nullptr && *plain != '\0' && std::string_view(plain) != "0") {
            return false;
        }
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return ssse3;
}

} // namespace

bool cipher::usesBlockPaths() {
    return hasSsse3();
}

namespace {

std::size_t escapePairBlocks(const Byte* in, std::size_t bytes, Byte* to, const Byte* k,
                             std::size_t& characters, unsigned& afterEscape) {
    return hasSsse3() ? ssse3Blocks(in, bytes, to, k, characters, afterEscape) : 0;
}

std::size_t escapingBlocks(const Byte* in, std::size_t length, Byte* to, const Byte* k,
                           std::size_t& written) {
    return hasSsse3() ? ssse3Escaping(in, length, to, k, written) : 0;
}

// True when every code below 32 in the piece is an escape followed by its partner.
bool escapesOnly(const Byte* in, std::size_t length) {
    const __m128i below = _mm_set1_epi8(31);
    const __m128i escape = _mm_set1_epi8(static_cast<char>(Escape));
    const __m128i first = _mm_set1_epi8(static_cast<char>(FirstPartner));
    const __m128i span = _mm_set1_epi8(static_cast<char>(LastPartner - FirstPartner));
    __m128i other = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 17 <= length; i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 1));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(c, below), c);
        const __m128i partner = _mm_sub_epi8(next, first);
        const __m128i pair = _mm_and_si128(_mm_cmpeq_epi8(c, escape),
                                           _mm_cmpeq_epi8(_mm_min_epu8(partner, span), partner));
        other = _mm_or_si128(other, _mm_andnot_si128(pair, control));
    }
    return _mm_movemask_epi8(other) == 0 && escapesOnlyFrom(in, i, length);
}
#else
std::size_t escapePairBlocks(const Byte*, std::size_t, Byte*, const Byte*, std::size_t&,
                             unsigned&) {
    return 0;
}

std::size_t escapingBlocks(const Byte*, std::size_t, Byte*, const Byte*, std::size_t&) {
    return 0;
}

bool escapesOnly(const Byte* in, std::size_t length) {
    return escapesOnlyFrom(in, 0, length);
}
#endif

std::string_view usableKey(std::string_view key) {
    return key.empty() ? installationKey() : key;
}

} // namespace

std::string_view installationKey() {
    return build::CipherKey;
}

namespace cipher {

void appendEnciphered(std::string_view text, std::string& out, std::string_view key, bool pumping) {
#ifdef WRENFOLD_BENCH_SLOWDOWN
    if (const slowdown::Scope slowed; slowed.outer) {
        std::string again;
        appendEnciphered(text, again, key, pumping);
    }
#endif
    const std::size_t n = text.size();
    const Byte* in = bytesOf(text);
    const RepeatedKey repeated(usableKey(key), n);
    const std::size_t begin = out.size();
    // Room beyond the text: an escape pair writes its second character before it knows
    // whether it needs it, and escapingBlocks writes sixteen bytes for eight characters.
    // Grows by one for each escaped character.
    out.resize(begin + n + KeySlack);
    std::size_t written = begin;
    std::size_t position = 0; // key position of the chunk's first character, from 0
    for (std::size_t start = 0; start < n;) {
        const std::size_t length = std::min(repeated.chunk(), n - start);
        const Byte* k = repeated.at(position);
        const Byte* chunk = in + start;
        const std::size_t escapes = countNeedingEscape(chunk, length);
        if (escapes == 0) {
            Byte* to = bytesOf(out) + written;
            for (std::size_t i = 0; i < length; ++i) {
                to[i] = static_cast<Byte>((chunk[i] ^ k[i]) + 32);
            }
            written += length;
        } else {
            out.resize(out.size() + escapes);
            Byte* to = bytesOf(out);
            // Without branches: in text of other scripts in UTF-8 every other byte or so is
            // escaped, which no branch predictor guesses.
            for (std::size_t i = escapingBlocks(chunk, length, to, k, written); i < length; ++i) {
                const Byte c = chunk[i];
                const auto x = static_cast<Byte>(c ^ k[i]);
                const bool escaped = needsEscape(c);
                to[written] = escaped ? Escape : static_cast<Byte>(x + 32);
                to[written + 1] = static_cast<Byte>(x - 160);
                written += escaped ? 2 : 1;
            }
        }
        position = (position + length) % repeated.length();
        start += length;
        if (pumping) {
            pump::pump(length);
        }
    }
    out.resize(written);
}

std::string encipherText(std::string_view text, std::string_view key, bool pumping) {
    std::string result;
    appendEnciphered(text, result, key, pumping);
    return result;
}

namespace {

// Deciphers the n bytes at in into out, which may be in itself (the text never grows); gives
// the number of characters written.
std::size_t decipherInto(const Byte* in, std::size_t n, Byte* out, std::string_view key,
                         bool pumping, bool& intact) {
#ifdef WRENFOLD_BENCH_SLOWDOWN
    if (const slowdown::Scope slowed; slowed.outer) {
        std::vector<Byte> again(n);
        decipherInto(in, n, again.data(), key, pumping, intact);
    }
#endif
    const RepeatedKey repeated(usableKey(key), n);
    intact = true;
    std::size_t read = 0;
    std::size_t written = 0;
    std::size_t position = 0; // key position of the chunk's first character, from 0
    while (read < n) {
        const std::size_t length = std::min(repeated.chunk(), n - read);
        const Byte* k = repeated.at(position);
        std::size_t characters = 0; // plain characters (key positions) of this chunk
        if (!anyBelow32(in + read, length)) {
            const Byte* chunk = in + read;
            for (std::size_t i = 0; i < length; ++i) {
                out[written + i] = static_cast<Byte>((chunk[i] - 32) ^ k[i]);
            }
            written += length;
            read += length;
            characters = length;
        } else if (const std::size_t bytes = pieceKeepingPairs(in + read, length, n - read);
                   escapesOnly(in + read, bytes)) {
            // Escape pairs and nothing else below 32, as every enciphered text in other
            // scripts in UTF-8 holds them (every other byte or so): each byte gives its
            // character but an escape, whose partner gives it, and the key goes by the
            // characters given. Without branches, which no predictor guesses here.
            const Byte* piece = in + read;
            Byte* to = out + written;
            unsigned afterEscape = 0; // 1 after an escape: the partner, c + 160 (c - 96)
            std::size_t i = escapePairBlocks(piece, bytes, to, k, characters, afterEscape);
            for (; i < bytes; ++i) {
                const unsigned c = piece[i];
                to[characters] = static_cast<Byte>((c - 32 - (afterEscape << 6)) ^ k[characters]);
                afterEscape = c == Escape ? 1 : 0;
                characters += afterEscape ^ 1;
            }
            written += characters;
            read += bytes;
        } else {
            // Damage. One key position per plain character; an escape pair may reach one
            // past the chunk.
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
    return written;
}

} // namespace

bool decipherText(std::string_view text, std::string& result, std::string_view key, bool pumping) {
    // Deciphered in place of what result held, so a reader that reuses one string for its
    // lines allocates nothing per line. The text is never longer than the enciphered one.
    const std::size_t n = text.size();
    const Byte* in = bytesOf(text);
    result.resize(n);
    bool intact = true;
    result.resize(decipherInto(in, n, bytesOf(result), key, pumping, intact));
    return intact;
}

bool appendDeciphered(std::string_view text, std::string& out, std::string_view key, bool pumping) {
    const std::size_t begin = out.size();
    out.resize(begin + text.size());
    bool intact = true;
    out.resize(begin + decipherInto(bytesOf(text), text.size(), bytesOf(out) + begin, key, pumping,
                                    intact));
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
