/*
 * Encrypts a text under a password and opens it again, using libsodium. A random data key seals
 * the text as a stream of chunks, and the password only yields, through Argon2id, the key that
 * wraps this data key; a password can therefore change while the stream stays as it is. A sealed
 * file is three text lines (format, derivation parameters with salt, nonce with wrapped key), then
 * a binary stream header and length-prefixed chunks. Reading runs readHeader, unwrapKey and
 * openStream in that order, each needing what the one before filled in. A DataKey keeps the
 * unwrapped key with its three lines, so sealWith, openWith and StreamOpening skip the derivation.
 */
#include "storage/SealedEnvelope.h"
#include "storage/Slowdown.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>

namespace wrenfold::sealed {

namespace {

using Byte = unsigned char;

constexpr std::size_t SaltBytes = crypto_pwhash_SALTBYTES;
constexpr std::size_t KeyBytes = crypto_secretstream_xchacha20poly1305_KEYBYTES;
constexpr std::size_t WrapNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t WrappedBytes = KeyBytes + crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::size_t StreamHeaderBytes = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr std::size_t ChunkOverhead = crypto_secretstream_xchacha20poly1305_ABYTES;
// Each chunk is preceded by this many bytes of length; the loops in readLength and appendLength
// are written for four.
constexpr std::size_t LengthBytes = 4;

// These sizes are part of the file format: a libsodium with other values stops the build here
// instead of producing files that do not match. The wrapped key is the 32 key bytes plus a 16-byte
// tag, hence 48.
static_assert(SaltBytes == 16 && KeyBytes == 32 && WrapNonceBytes == 24 && WrappedBytes == 48);
static_assert(StreamHeaderBytes == 24 && ChunkOverhead == 17);
// deriveKey makes KeyBytes of output and the key wrap takes them as its key, so the two lengths
// must agree.
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == KeyBytes);

// wrapLines and the two line parsers share these pieces. The blanks at their fronts belong to
// them, so a line with one blank more or less does not parse.
constexpr std::string_view ParamsStart = "argon2id opslimit=";
constexpr std::string_view MemStart = " memlimit=";
constexpr std::string_view SaltStart = " salt=";
constexpr std::string_view KeyStart = "key nonce=";
constexpr std::string_view WrappedStart = " wrapped=";

const Byte* bytesOf(std::string_view text) {
    return reinterpret_cast<const Byte*>(text.data());
}

// The password's characters for libsodium (never a null pointer, also when empty).
const char* charsOf(const SecretBytes& password) {
    return password.empty() ? "" : password.view().data();
}

// The parts of a sealed file's header, as views of the file.
struct Header {
    KdfParams params;
    std::array<Byte, SaltBytes> salt{};
    std::array<Byte, WrapNonceBytes> nonce{};
    std::array<Byte, WrappedBytes> wrapped{};
    std::string_view firstLine;  // line 1 with its LF: the stream's associated data
    std::string_view wrapAd;     // lines 1 and 2 with their LFs: the key wrap's
    // Also the length of the three text lines together; unlock copies exactly that many bytes as
    // the header of the DataKey.
    std::size_t streamStart = 0; // offset of the secretstream header
};

std::string base64(const Byte* bytes, std::size_t length) {
    // The encoded length counts a terminating NUL: 16 bytes give 24 characters and so a string of
    // 25, from which the last is dropped below.
    std::string text(sodium_base64_ENCODED_LEN(length, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, length, sodium_base64_VARIANT_ORIGINAL);
    text.pop_back(); // the terminating NUL
    return text;
}

// Decodes text into exactly out.size() bytes; false for anything but the one canonical
// encoding of N bytes (another length, other characters, missing or extra padding, stray bits
// in the last character): the bytes encoded again must give the text back.
template <std::size_t N> bool unbase64(std::string_view text, std::array<Byte, N>& out) {
    // The macro counts the NUL, which text does not have: 16, 24 and 48 bytes must come as exactly
    // 24, 32 and 64 characters.
    if (text.size() != sodium_base64_ENCODED_LEN(N, sodium_base64_VARIANT_ORIGINAL) - 1) {
        return false;
    }
    std::size_t length = 0;
    const char* end = nullptr;
    // Because end is asked for, libsodium reports where it stopped rather than failing on leftover
    // characters; that is why end is compared below. No characters are given to be ignored, so a
    // blank inside the text stops the decoding.
    const int status = sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr,
                                         &length, &end, sodium_base64_VARIANT_ORIGINAL);
    return status == 0 && length == N && end == text.data() + text.size() &&
           base64(out.data(), out.size()) == text;
}

std::string decimal(std::uint64_t value) {
    return std::to_string(value);
}

bool parseDecimal(std::string_view text, std::uint64_t& value) {
    // Only the spelling that decimal() writes is taken: "0" passes, "007" and the empty text do
    // not. from_chars refuses signs and blanks here and reports numbers beyond 64 bits. After
    // "12x" value may already hold 12, so it counts only when the result is true.
    if (text.empty() || (text.size() > 1 && text[0] == '0')) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Takes prefix off the front of text; false when text does not start with it.
bool take(std::string_view& text, std::string_view prefix) {
    // substr shortens itself to what is there, so a text shorter than prefix simply compares
    // unequal.
    if (text.substr(0, prefix.size()) != prefix) {
        return false;
    }
    text.remove_prefix(prefix.size());
    return true;
}

// Splits off the line at offset (without its LF); false when no LF ends it.
bool lineAt(std::string_view bytes, std::size_t offset, std::string_view& line, std::size_t& next) {
    // When no LF is found, line and next keep their old values. readHeader relies on this: next
    // still 0 means that the file has no LF at all.
    const std::size_t end = bytes.find('\n', offset);
    if (end == std::string_view::npos) {
        return false;
    }
    line = bytes.substr(offset, end - offset);
    next = end + 1;
    return true;
}

bool parseParamsLine(std::string_view line, Header& header) {
    std::string_view rest = line;
    if (!take(rest, ParamsStart)) {
        return false;
    }
    // The line is cut at the fixed words and each piece must parse in full: "argon2id opslimit=3
    // memlimit=8192 salt=..." gives 3 and 8192, and the salt takes all the rest. Whether the
    // numbers are in range is left to acceptable.
    const std::size_t mem = rest.find(MemStart);
    if (mem == std::string_view::npos ||
        !parseDecimal(rest.substr(0, mem), header.params.opsLimit)) {
        return false;
    }
    rest.remove_prefix(mem + MemStart.size());
    const std::size_t salt = rest.find(SaltStart);
    if (salt == std::string_view::npos ||
        !parseDecimal(rest.substr(0, salt), header.params.memLimit)) {
        return false;
    }
    rest.remove_prefix(salt + SaltStart.size());
    return unbase64(rest, header.salt);
}

bool parseKeyLine(std::string_view line, Header& header) {
    std::string_view rest = line;
    if (!take(rest, KeyStart)) {
        return false;
    }
    // Checks only the form of the line, a nonce of 32 characters and a wrapped key of 64. Whether
    // the bytes are genuine shows only when unwrapKey decrypts them.
    const std::size_t wrapped = rest.find(WrappedStart);
    if (wrapped == std::string_view::npos || !unbase64(rest.substr(0, wrapped), header.nonce)) {
        return false;
    }
    rest.remove_prefix(wrapped + WrappedStart.size());
    return unbase64(rest, header.wrapped);
}

bool allDigits(std::string_view text) {
    // Empty text is not a number, so a first line that ends right after the prefix is reported as
    // damaged and not as another version.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Despite its name this also builds the success result, with status Opened and an empty detail.
OpenResult failure(OpenStatus status, std::string detail) {
    OpenResult result;
    result.status = status;
    result.detail = std::move(detail);
    return result;
}

// Whether a first line that is not ours still begins a sealed file: a file cut short in its
// first line, or one whose first line is damaged but whose second line is our parameter line.
bool damagedFirstLine(std::string_view bytes) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
        // Without any LF, a file that is itself a beginning of FirstLine counts as cut short: its
        // first five characters alone are damaged, not foreign. An empty file would match too, so
        // it is excluded and comes out as NotSealed.
        return !bytes.empty() && (looksSealed(bytes) || FirstLine.substr(0, bytes.size()) == bytes);
    }
    return bytes.substr(end + 1, ParamsStart.size()) == ParamsStart;
}

// Reads the three header lines; status Opened when they are well formed and within limits.
OpenResult readHeader(std::string_view bytes, const ReadLimits& limits, Header& header) {
    std::string_view line;
    std::size_t next = 0;
    if (!lineAt(bytes, 0, line, next) || line != FirstLine) {
        // When lineAt failed, line is empty and next is 0; such a file goes to damagedFirstLine,
        // which looks at the raw bytes instead.
        if (!looksSealed(line) || next == 0) {
            return damagedFirstLine(bytes)
                       ? failure(OpenStatus::Damaged, "the first line is damaged or cut short")
                       : failure(OpenStatus::NotSealed, "not a sealed file");
        }
        // The prefix is right but the line is not ours. Digits after it are taken as another
        // format version, anything else as damage.
        const std::string_view version = line.substr(FirstLinePrefix.size());
        return allDigits(version) ? failure(OpenStatus::UnsupportedVersion,
                                            "a sealed file of version " + std::string(version))
                                  : failure(OpenStatus::Damaged, "the first line is damaged");
    }
    // Here next stands just behind the first LF, so the view includes it. sealStream passes the
    // same bytes, LF included, with each chunk.
    header.firstLine = bytes.substr(0, next);
    const std::size_t paramsStart = next;
    if (!lineAt(bytes, paramsStart, line, next) || !parseParamsLine(line, header)) {
        return failure(OpenStatus::Damaged, "the key derivation line is damaged");
    }
    // At this point nothing has authenticated these numbers. They set the memory and time that
    // deriveKey will spend, so they must be held to the limits before the derivation runs.
    if (!acceptable(header.params, limits)) {
        return failure(OpenStatus::Damaged, "the key derivation parameters are out of range");
    }
    header.wrapAd = bytes.substr(0, next);
    if (!lineAt(bytes, next, line, next) || !parseKeyLine(line, header)) {
        return failure(OpenStatus::Damaged, "the wrapped key line is damaged");
    }
    header.streamStart = next;
    return failure(OpenStatus::Opened, {});
}

// The key-encryption key of password under params and salt; false when Argon2id cannot run.
bool deriveKey(const SecretBytes& password, const KdfParams& params, const Byte* salt,
               SecretBytes& key) {
    key = SecretBytes(KeyBytes);
    // The cast of memLimit loses nothing because both ways here, readHeader and wrapLines, go
    // through acceptable, which compares it with the largest size_t.
    const int status = crypto_pwhash(
        key.data(), key.size(), charsOf(password), password.size(), salt, params.opsLimit,
        static_cast<std::size_t>(params.memLimit), crypto_pwhash_ALG_ARGON2ID13);
    if (status != 0) {
        return false;
    }
    // Comes after the derivation, which still has to write into the key.
    key.makeReadOnly();
    return true;
}

// Lines 2 and 3 of a file for dataKey under password; empty error when done.
std::string wrapLines(const SecretBytes& dataKey, const SecretBytes& password,
                      const KdfParams& params, std::string& lines) {
    // Only libsodium's own range counts for keys made here; the ReadLimits of a caller that opens
    // files play no part.
    if (!acceptable(params, ReadLimits{crypto_pwhash_argon2id_OPSLIMIT_MAX,
                                       crypto_pwhash_argon2id_MEMLIMIT_MAX})) {
        return "the key derivation parameters are out of range";
    }
    // Each wrapping draws its own salt, so the same password gives another wrapping key every
    // time, and two files under one password share none.
    std::array<Byte, SaltBytes> salt{};
    randombytes_buf(salt.data(), salt.size());
    SecretBytes kek;
    if (!deriveKey(password, params, salt.data(), kek)) {
        return "the key could not be derived from the password (not enough memory)";
    }
    const std::string paramsLine = std::string(ParamsStart) + decimal(params.opsLimit) +
                                   std::string(MemStart) + decimal(params.memLimit) +
                                   std::string(SaltStart) + base64(salt.data(), salt.size()) + "\n";
    // Has to equal, byte for byte, what readHeader later cuts out as wrapAd. A difference as small
    // as a missing LF would make the right password fail.
    const std::string ad = std::string(FirstLine) + "\n" + paramsLine;
    std::array<Byte, WrapNonceBytes> nonce{};
    // A 24-byte nonce is long enough to be drawn at random without keeping track of earlier ones.
    randombytes_buf(nonce.data(), nonce.size());
    std::array<Byte, WrappedBytes> wrapped{};
    unsigned long long wrappedLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(wrapped.data(), &wrappedLength, dataKey.data(),
                                               dataKey.size(), bytesOf(ad), ad.size(), nullptr,
                                               nonce.data(), kek.data());
    lines = paramsLine + std::string(KeyStart) + base64(nonce.data(), nonce.size()) +
            std::string(WrappedStart) + base64(wrapped.data(), wrapped.size()) + "\n";
    return {};
}

// The data key of a file whose header is read; status Opened when it unwrapped.
OpenResult unwrapKey(const Header& header, const SecretBytes& password, SecretBytes& dataKey) {
    SecretBytes kek;
    if (!deriveKey(password, header.params, header.salt.data(), kek)) {
        return failure(OpenStatus::KeyDerivationFailed,
                       "the key could not be derived from the password (not enough memory)");
    }
    dataKey = SecretBytes(KeyBytes);
    unsigned long long length = 0;
    const int status = crypto_aead_xchacha20poly1305_ietf_decrypt(
        dataKey.data(), &length, nullptr, header.wrapped.data(), header.wrapped.size(),
        bytesOf(header.wrapAd), header.wrapAd.size(), header.nonce.data(), kek.data());
    // A failed check cannot tell a wrong password from a well-formed line whose salt, nonce or
    // wrapped key was altered: both come out as WrongPassword. The comment on
    // CheckPreferencesPassword in SealedDiary.h tells how the two are told apart.
    if (status != 0 || length != KeyBytes) {
        return failure(OpenStatus::WrongPassword, "the password does not open the file");
    }
    dataKey.makeReadOnly();
    return failure(OpenStatus::Opened, {});
}

std::uint32_t readLength(const char* at) {
    std::uint32_t value = 0;
    // Little-endian, the highest byte first into value: the bytes 11 04 00 00 (hex) give 0x411 =
    // 1041, a chunk of 1024 plain bytes plus the overhead of 17. The cast to Byte keeps a char of
    // 0x80 or more from being sign-extended over the upper bits.
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<Byte>(at[i]);
    }
    return value;
}

void appendLength(std::string& out, std::size_t length) {
    for (int i = 0; i < 4; ++i) {
        // The counterpart of readLength, lowest byte first; 1041 is written as 11 04 00 00 (hex).
        // Only the low 32 bits of length are kept.
        out += static_cast<char>((length >> (8 * i)) & 0xFF);
    }
}

// Decrypts the stream that starts at header.streamStart into plain.
// With keepPrefix, a failure leaves in plain what was authenticated before it; else nothing.
OpenResult openStream(std::string_view bytes, const Header& header, const SecretBytes& dataKey,
                      std::string& plain, bool keepPrefix = false) {
#ifdef WRENFOLD_BENCH_SLOWDOWN
    // In this build the stream is opened one extra time into a string that is dropped. The nested
    // call meets the same test, so the repetition stops where outer is false.
    if (const slowdown::Scope slowed; slowed.outer) {
        std::string again;
        openStream(bytes, header, dataKey, again, keepPrefix);
    }
#endif
    std::size_t at = header.streamStart;
    if (bytes.size() - at < StreamHeaderBytes) {
        return failure(OpenStatus::Damaged, "the file is cut short in the stream header");
    }
    crypto_secretstream_xchacha20poly1305_state state;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, bytesOf(bytes.substr(at)),
                                                        dataKey.data()) != 0) {
        return failure(OpenStatus::Damaged, "the stream header is damaged");
    }
    at += StreamHeaderBytes;
    plain.clear();
    // The ciphertext left is longer than the plain text it holds, so the string does not have to
    // grow while chunks are added.
    plain.reserve(bytes.size() - at);
    for (std::size_t chunk = 1;; ++chunk) {
        // The file holds no count of chunks; only the final tag ends the loop. A file cut exactly
        // between two chunks is therefore caught here. The subtraction cannot wrap, since at moves
        // forward only after a check of what is left.
        if (bytes.size() - at < LengthBytes) {
            keepPrefix ? void() : plain.clear();
            return failure(OpenStatus::Damaged,
                           "the file is cut short before chunk " + std::to_string(chunk));
        }
        const std::size_t length = readLength(bytes.data() + at);
        at += LengthBytes;
        // The length is plain, unauthenticated data. Below 17 the subtraction for the plain size
        // would wrap around; exactly 17 is valid and stands for an empty chunk, which is how an
        // empty text is sealed.
        if (length < ChunkOverhead || length > ChunkSize + ChunkOverhead) {
            keepPrefix ? void() : plain.clear();
            return failure(OpenStatus::Damaged,
                           "the length of chunk " + std::to_string(chunk) + " is damaged");
        }
        if (bytes.size() - at < length) {
            keepPrefix ? void() : plain.clear();
            return failure(OpenStatus::Damaged,
                           "the file is cut short in chunk " + std::to_string(chunk));
        }
        const std::size_t start = plain.size();
        // Makes room for this chunk's plain bytes so that they are decrypted straight into their
        // place; the failure branches cut plain back to start.
        plain.resize(start + length - ChunkOverhead);
        unsigned long long plainLength = 0;
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(
                &state, reinterpret_cast<Byte*>(plain.data()) + start, &plainLength, &tag,
                bytesOf(bytes.substr(at)), length, bytesOf(header.firstLine),
                header.firstLine.size()) != 0) {
            keepPrefix ? plain.resize(start) : plain.clear();
            return failure(OpenStatus::Damaged, "chunk " + std::to_string(chunk) + " is damaged");
        }
        at += length;
        if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
            break;
        }
        // The chunk is authentic but bears a tag that sealStream does not write, so its text is
        // dropped along with the error.
        if (tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE) {
            keepPrefix ? plain.resize(start) : plain.clear();
            return failure(OpenStatus::Damaged,
                           "chunk " + std::to_string(chunk) + " has an unknown tag");
        }
    }
    // The final tag must come at the very end of the file. With keepPrefix the whole text stays in
    // plain here, although the status is Damaged.
    if (at != bytes.size()) {
        if (!keepPrefix) {
            plain.clear();
        }
        return failure(OpenStatus::Damaged, "bytes follow the end of the stream");
    }
    return failure(OpenStatus::Opened, {});
}

// Seals plain after out; between, when given, runs after each chunk, and false from it stops.
bool sealStream(std::string_view plain, const SecretBytes& dataKey, std::string& out,
                const std::function<bool()>& between = {}) {
#ifdef WRENFOLD_BENCH_SLOWDOWN
    // The extra pass of this build is made without between, so the caller's function does not run
    // more often because of it.
    if (const slowdown::Scope slowed; slowed.outer) {
        std::string again;
        sealStream(plain, dataKey, again);
    }
#endif
    crypto_secretstream_xchacha20poly1305_state state;
    std::array<Byte, StreamHeaderBytes> streamHeader{};
    // Draws a fresh random stream header each time, which is what lets one data key seal many
    // saves.
    crypto_secretstream_xchacha20poly1305_init_push(&state, streamHeader.data(), dataKey.data());
    out.append(reinterpret_cast<const char*>(streamHeader.data()), streamHeader.size());
    const std::string ad = std::string(FirstLine) + "\n";
    std::size_t at = 0;
    // The body runs at least once: an empty text becomes one chunk of no plain bytes with the
    // final tag, without which openStream would call the file cut short.
    do {
        const std::size_t length = std::min(ChunkSize, plain.size() - at);
        // True for the chunk that reaches the end, also when it is full: a text of exactly
        // ChunkSize bytes makes one chunk, one byte more makes two, the second with a single byte.
        const bool last = at + length == plain.size();
        appendLength(out, length + ChunkOverhead);
        const std::size_t start = out.size();
        out.resize(start + length + ChunkOverhead);
        crypto_secretstream_xchacha20poly1305_push(
            &state, reinterpret_cast<Byte*>(out.data()) + start, nullptr, bytesOf(plain) + at,
            length, bytesOf(ad), ad.size(),
            last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                 : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
        at += length;
        if (last) {
            break;
        }
        // Not reached after the last chunk, so a text that fits in one chunk is sealed without a
        // call to between. After a stop, out holds a stream without a final tag, which does not
        // open as a whole.
        if (between && !between()) {
            return false;
        }
    } while (true);
    return true;
}

std::size_t sealedSize(std::size_t plainSize) {
    // Serves only to reserve room, so an inexact result costs memory or a reallocation and not
    // correctness. An empty text counts as one chunk, as sealStream writes it.
    const std::size_t chunks = plainSize == 0 ? 1 : (plainSize + ChunkSize - 1) / ChunkSize;
    return 256 + StreamHeaderBytes + plainSize + chunks * (LengthBytes + ChunkOverhead);
}

bool base64Chars(std::string_view text) {
    // Empty text passes as well, so the caller has to check the length itself.
    return text.find_first_not_of(
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") ==
           std::string_view::npos;
}

// Parses a verifier as crypto_pwhash_str writes it: "$argon2id$v=19$m=<KiB>,t=<ops>,p=1$",
// then the 16-byte salt and the 32-byte hash in unpadded base64 (22 and 43 characters), each
// after a "$".
bool verifierParams(std::string_view verifier, KdfParams& params) {
    std::string_view rest = verifier;
    // The Argon2 version is matched as fixed text and so is the single lane further on; a verifier
    // with other values is not taken.
    if (!take(rest, "$argon2id$v=19$m=")) {
        return false;
    }
    const std::size_t comma = rest.find(",t=");
    std::uint64_t kib = 0;
    // The memory is given in KiB and turned into bytes below: m=65536 becomes 67108864. The
    // comparison with the maximum divided by 1024 comes first so that this product cannot
    // overflow.
    if (comma == std::string_view::npos || !parseDecimal(rest.substr(0, comma), kib) ||
        kib > std::numeric_limits<std::uint64_t>::max() / 1024) {
        return false;
    }
    rest.remove_prefix(comma + 3);
    const std::size_t lanes = rest.find(",p=1$");
    if (lanes == std::string_view::npos || !parseDecimal(rest.substr(0, lanes), params.opsLimit)) {
        return false;
    }
    rest.remove_prefix(lanes + 5);
    params.memLimit = kib * 1024;
    // The length is tested first, because it makes rest[22] and both substr calls valid and rules
    // out the empty texts that base64Chars would accept.
    return rest.size() == 22 + 1 + 43 && rest[22] == '$' && base64Chars(rest.substr(0, 22)) &&
           base64Chars(rest.substr(23));
}

} // namespace

bool acceptable(const KdfParams& params, const ReadLimits& limits) {
    // Both ranges apply, libsodium's and the caller's, with their ends included. The last
    // comparison matters where size_t is narrower than 64 bits: the casts of memLimit before
    // hashing would otherwise cut it.
    return params.opsLimit >= crypto_pwhash_argon2id_OPSLIMIT_MIN &&
           params.opsLimit <= crypto_pwhash_argon2id_OPSLIMIT_MAX &&
           params.opsLimit <= limits.maxOpsLimit &&
           params.memLimit >= crypto_pwhash_argon2id_MEMLIMIT_MIN &&
           params.memLimit <= crypto_pwhash_argon2id_MEMLIMIT_MAX &&
           params.memLimit <= limits.maxMemLimit &&
           params.memLimit <= std::numeric_limits<std::size_t>::max();
}

bool looksSealed(std::string_view bytes) {
    // Looks at the prefix alone, so a file of another version or with damage further on gives true
    // as well.
    return bytes.substr(0, FirstLinePrefix.size()) == FirstLinePrefix;
}

bool looksSealedOrDamaged(std::string_view bytes) {
    const std::size_t end = bytes.find('\n');
    // Unlike damagedFirstLine, this does not recognise a file cut off inside the prefix; without
    // an LF only a whole prefix counts.
    return looksSealed(bytes) || (end != std::string_view::npos &&
                                  bytes.substr(end + 1, ParamsStart.size()) == ParamsStart);
}

std::string_view describe(OpenStatus status) {
    switch (status) {
    case OpenStatus::Opened:
        return "opened";
    case OpenStatus::NotSealed:
        return "not a sealed file";
    case OpenStatus::UnsupportedVersion:
        return "a sealed file of a later version";
    case OpenStatus::WrongPassword:
        return "wrong password";
    case OpenStatus::Damaged:
        return "damaged";
    case OpenStatus::KeyDerivationFailed:
        return "not enough memory to derive the key";
    }
    return "unknown";
}

// Makes a new data key for every call and costs one key derivation. The wrapping comes before the
// stream, so when it fails no text has been encrypted and error tells why.
SealResult seal(std::string_view plain, const SecretBytes& password, const KdfParams& params) {
    ensureSodium();
    SealResult result;
    SecretBytes dataKey(KeyBytes);
    crypto_secretstream_xchacha20poly1305_keygen(dataKey.data());
    dataKey.makeReadOnly();
    std::string lines;
    result.error = wrapLines(dataKey, password, params, lines);
    if (!result.error.empty()) {
        return result;
    }
    result.bytes.reserve(sealedSize(plain.size()));
    result.bytes.append(FirstLine).append("\n").append(lines);
    sealStream(plain, dataKey, result.bytes);
    result.ok = true;
    return result;
}

// Gives the text only when the whole stream opened, up to its final tag; for a damaged stream
// plain stays empty, in contrast to openWith.
OpenResult open(std::string_view fileBytes, const SecretBytes& password, const ReadLimits& limits) {
    ensureSodium();
    Header header;
    OpenResult result = readHeader(fileBytes, limits, header);
    if (!result.ok()) {
        return result;
    }
    SecretBytes dataKey;
    result = unwrapKey(header, password, dataKey);
    if (!result.ok()) {
        return result;
    }
    std::string plain;
    result = openStream(fileBytes, header, dataKey, plain);
    if (result.ok()) {
        result.plain = std::move(plain);
    } else {
        sodium_memzero(plain.data(), plain.size()); // what was read before the damage
    }
    return result;
}

// Costs two derivations, one for each password. The steps run only while step is ok, so it ends up
// holding the first failure.
RewrapResult rewrap(std::string_view fileBytes, const SecretBytes& oldPassword,
                    const SecretBytes& newPassword, const KdfParams& params,
                    const ReadLimits& limits) {
    ensureSodium();
    RewrapResult result;
    Header header;
    SecretBytes dataKey;
    OpenResult step = readHeader(fileBytes, limits, header);
    if (step.ok()) {
        step = unwrapKey(header, oldPassword, dataKey);
    }
    if (step.ok()) {
        std::string plain; // the whole stream is checked; its text is dropped at once
        step = openStream(fileBytes, header, dataKey, plain);
        sodium_memzero(plain.data(), plain.size());
    }
    if (!step.ok()) {
        result.status = step.status;
        result.detail = std::move(step.detail);
        return result;
    }
    std::string lines;
    result.detail = wrapLines(dataKey, newPassword, params, lines);
    if (!result.detail.empty()) {
        // Parameters out of range are reported with this status too; detail tells the two cases
        // apart.
        result.status = OpenStatus::KeyDerivationFailed;
        return result;
    }
    const std::string_view stream = fileBytes.substr(header.streamStart);
    result.bytes.reserve(header.firstLine.size() + lines.size() + stream.size());
    result.bytes.append(header.firstLine).append(lines).append(stream);
    result.status = OpenStatus::Opened;
    return result;
}

namespace {

// key, wrapped under password: out gets it with the header of its new wrapping.
OpenStatus wrapDataKey(SecretBytes key, const SecretBytes& password, const KdfParams& params,
                       DataKey& out, std::string& detail) {
    // key came by value, so this function owns it and can hand it on. out is assigned only after
    // the wrapping succeeded and otherwise keeps what it had.
    key.makeReadOnly();
    std::string lines;
    detail = wrapLines(key, password, params, lines);
    if (!detail.empty()) {
        return OpenStatus::KeyDerivationFailed;
    }
    out.key = std::move(key);
    // The three lines exactly as they stand in a file: sealWith writes them out as they are, and
    // openWith and StreamOpening compare a file's beginning with them.
    out.header = std::string(FirstLine) + "\n" + lines;
    return OpenStatus::Opened;
}

} // namespace

std::optional<KdfParams> wrappingParams(std::string_view fileBytes) {
    Header header;
    // Needs no password and derives nothing, so the widest limits do no harm. Anything without a
    // well-formed header gives nullopt, a file that is not sealed included.
    if (!readHeader(
             fileBytes,
             ReadLimits{crypto_pwhash_argon2id_OPSLIMIT_MAX, crypto_pwhash_argon2id_MEMLIMIT_MAX},
             header)
             .ok()) {
        return std::nullopt;
    }
    return header.params;
}

bool weaker(const KdfParams& params, const KdfParams& own) {
    // One lower value is enough: opsLimit 2 with more memory is still weaker than opsLimit 3 with
    // less. Equal parameters are not weaker.
    return params.opsLimit < own.opsLimit || params.memLimit < own.memLimit;
}

OpenStatus makeDataKey(const SecretBytes& password, const KdfParams& params, DataKey& out,
                       std::string& detail) {
    ensureSodium();
    SecretBytes key(KeyBytes);
    crypto_secretstream_xchacha20poly1305_keygen(key.data());
    return wrapDataKey(std::move(key), password, params, out, detail);
}

// Checks the header and the key but not the stream, so a file with damaged chunks unlocks and
// shows the damage only when it is opened. out is replaced only on success.
OpenStatus unlock(std::string_view fileBytes, const SecretBytes& password, DataKey& out,
                  std::string& detail, const ReadLimits& limits) {
    ensureSodium();
    Header header;
    OpenResult step = readHeader(fileBytes, limits, header);
    DataKey opened;
    if (step.ok()) {
        step = unwrapKey(header, password, opened.key);
    }
    if (!step.ok()) {
        detail = std::move(step.detail);
        return step.status;
    }
    // A copy, so the key does not depend on fileBytes staying alive.
    opened.header = std::string(fileBytes.substr(0, header.streamStart));
    out = std::move(opened);
    return OpenStatus::Opened;
}

std::string sealWith(std::string_view plain, const DataKey& key) {
    std::string bytes;
    sealWith(plain, key, bytes);
    return bytes;
}

void sealWith(std::string_view plain, const DataKey& key, std::string& out) {
    ensureSodium();
    // Clearing first lets a caller pass the same string again and reuse its room. For the same
    // reason plain must not be a view of out.
    out.clear();
    out.reserve(key.header.size() + sealedSize(plain.size()));
    out.append(key.header);
    sealStream(plain, key.key, out);
}

bool sealWith(std::string_view plain, const DataKey& key, std::string& out,
              const std::function<bool()>& between) {
    ensureSodium();
    out.clear();
    out.reserve(key.header.size() + sealedSize(plain.size()));
    out.append(key.header);
    // On false out keeps the header and the chunks sealed so far; that is no complete file and the
    // caller has to discard it.
    return sealStream(plain, key.key, out, between);
}

OpenResult openWith(std::string_view fileBytes, const DataKey& key) {
    ensureSodium();
    Header header;
    // The parameters are only parsed here and no derivation runs with them, so libsodium's maxima
    // serve as limits.
    OpenResult result = readHeader(
        fileBytes,
        ReadLimits{crypto_pwhash_argon2id_OPSLIMIT_MAX, crypto_pwhash_argon2id_MEMLIMIT_MAX},
        header);
    if (!result.ok()) {
        return result;
    }
    // The lines must be identical, not merely wrap the same key: a file whose key was wrapped anew
    // has another salt and is refused here even though its data key is the same.
    if (fileBytes.substr(0, header.streamStart) != key.header) {
        return failure(OpenStatus::Damaged, "the header is not the one of the kept key");
    }
    std::string plain;
    // Keeps the chunks that were authenticated before a failure, and they are handed out below
    // also when the status is Damaged. Callers must look at the status before they treat plain as
    // the whole text.
    result = openStream(fileBytes, header, key.key, plain, true);
    result.plain = std::move(plain);
    return result;
}

// The file read as it comes: the header (the key's, byte for byte), the stream header, then
// each chunk's length and ciphertext. What is not whole yet waits in pending.
struct StreamOpening::Opening {
    // Header comes once, then Length and Chunk alternate until a chunk with the final tag leads to
    // Ended. Failed can follow from any of them and is not left again.
    enum class Part { Header, Length, Chunk, Ended, Failed };

    // A reference and not a copy: the DataKey has to outlive this object.
    const DataKey& key;
    PlainSink sink;
    Part part = Part::Header;
    std::string pending;
    // One buffer for every chunk in turn. Its size suffices because take refuses lengths above
    // ChunkSize plus the overhead before anything is decrypted.
    std::string plain = std::string(ChunkSize, '\0');
    std::size_t chunk = 0;  // the number of the chunk being read, from 1
    std::size_t length = 0; // its ciphertext's length
    std::string what;       // what failed
    crypto_secretstream_xchacha20poly1305_state state{};

    Opening(const DataKey& dataKey, PlainSink plainSink)
        : key(dataKey), sink(std::move(plainSink)) {}
    ~Opening() {
        sodium_memzero(plain.data(), plain.size());
        sodium_memzero(&state, sizeof state);
    }

    bool fail(std::string failed) {
        // Gives false so that callers can write return fail(...). The first message is kept for
        // finish, since take does nothing more in this state.
        part = Part::Failed;
        what = std::move(failed);
        pending.clear();
        return false;
    }

    // The next want bytes, from pending and bytes: true when whole (got views them until
    // pending is next touched), false when bytes ran out first (they wait in pending).
    bool gather(std::string_view& bytes, std::size_t want, std::string_view& got) {
        // When the piece lies whole in bytes it is viewed there without a copy. Otherwise it is
        // collected: with 4 wanted, 1 pending and 10 in bytes, 3 are taken and 7 stay for the next
        // part.
        if (pending.empty() && bytes.size() >= want) {
            got = bytes.substr(0, want);
            bytes.remove_prefix(want);
            return true;
        }
        const std::size_t taken = std::min(want - pending.size(), bytes.size());
        pending.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (pending.size() < want) {
            return false;
        }
        got = pending;
        return true;
    }

    bool take(std::string_view bytes) {
        while (part != Part::Failed && !bytes.empty()) {
            std::string_view got;
            switch (part) {
            case Part::Header:
                if (!gather(bytes, key.header.size() + StreamHeaderBytes, got)) {
                    // gather gives false only after using up bytes, so this ends the loop. It must
                    // skip the clear at the bottom, which would throw away the beginning of the
                    // piece kept for the next call.
                    continue;
                }
                if (got.substr(0, key.header.size()) != key.header) {
                    return fail("the header is not the one of the kept key");
                }
                if (crypto_secretstream_xchacha20poly1305_init_pull(
                        &state, bytesOf(got.substr(key.header.size())), key.key.data()) != 0) {
                    return fail("the stream header is damaged");
                }
                chunk = 1;
                part = Part::Length;
                break;
            case Part::Length:
                if (!gather(bytes, LengthBytes, got)) {
                    continue;
                }
                length = readLength(got.data());
                // The same bounds as in openStream; here the upper one also keeps the decrypted
                // chunk within the fixed buffer.
                if (length < ChunkOverhead || length > ChunkSize + ChunkOverhead) {
                    return fail("the length of chunk " + std::to_string(chunk) + " is damaged");
                }
                part = Part::Chunk;
                break;
            case Part::Chunk:
                if (!gather(bytes, length, got)) {
                    continue;
                }
                if (!openChunk(got)) {
                    return false;
                }
                break;
            case Part::Ended:
                // Reached only when there are more bytes, as the loop does not run on empty input;
                // a stream that ends with its final chunk stays in Ended.
                return fail("bytes follow the end of the stream");
            case Part::Failed:
                break;
            }
            // got may be a view of pending, so it is emptied only now that the part has been used.
            pending.clear();
        }
        return part != Part::Failed;
    }

    // One chunk's ciphertext: its plain bytes to the sink.
    bool openChunk(std::string_view cipher) {
        unsigned long long plainLength = 0;
        unsigned char tag = 0;
        const std::string_view ad = std::string_view(key.header).substr(0, FirstLine.size() + 1);
        if (crypto_secretstream_xchacha20poly1305_pull(
                &state, reinterpret_cast<Byte*>(plain.data()), &plainLength, &tag, bytesOf(cipher),
                cipher.size(), bytesOf(ad), ad.size()) != 0) {
            return fail("chunk " + std::to_string(chunk) + " is damaged");
        }
        if (tag != crypto_secretstream_xchacha20poly1305_TAG_FINAL &&
            tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE) {
            sodium_memzero(plain.data(), plainLength);
            return fail("chunk " + std::to_string(chunk) + " has an unknown tag");
        }
        // The sink sees a view that holds only during the call, as the buffer is wiped right
        // after. It gets each chunk before the rest of the file is known to be good, so what it
        // collected is complete only once finish gives Opened.
        sink(std::string_view(plain).substr(0, plainLength));
        sodium_memzero(plain.data(), plainLength);
        ++chunk;
        part = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL ? Part::Ended : Part::Length;
        return true;
    }

    OpenResult finish() {
        // Called when the input has ended, and judges by the part then being read. Even with
        // nothing pending, Length means a missing final chunk, so a file cut between two chunks is
        // reported as damaged.
        switch (part) {
        case Part::Ended:
            return failure(OpenStatus::Opened, {});
        case Part::Failed:
            return failure(OpenStatus::Damaged, what);
        case Part::Header:
            return failure(OpenStatus::Damaged, pending.size() < key.header.size()
                                                    ? "the file is cut short in its header"
                                                    : "the file is cut short in the stream header");
        case Part::Length:
            return failure(OpenStatus::Damaged,
                           "the file is cut short before chunk " + std::to_string(chunk));
        case Part::Chunk:
            break;
        }
        return failure(OpenStatus::Damaged,
                       "the file is cut short in chunk " + std::to_string(chunk));
    }
};

StreamOpening::StreamOpening(const DataKey& key, PlainSink sink)
    : opening_(std::make_unique<Opening>(key, std::move(sink))) {
    // Building the Opening calls nothing of libsodium, so this still comes before the first use in
    // take.
    ensureSodium();
}

// Defined here because destroying the Opening needs its full type, which only this place knows.
StreamOpening::~StreamOpening() = default;

bool StreamOpening::take(std::string_view bytes) {
    return opening_->take(bytes);
}

OpenResult StreamOpening::finish() {
    return opening_->finish();
}

OpenStatus rewrapKey(const DataKey& key, const SecretBytes& newPassword, const KdfParams& params,
                     DataKey& out, std::string& detail) {
    ensureSodium();
    // wrapDataKey consumes the key it gets, so it works on a copy and the caller's key stays
    // usable. The result holds the same data key under new lines; a file still bearing the old
    // lines does not pass openWith with it.
    return wrapDataKey(SecretBytes::copyOf(key.key.view()), newPassword, params, out, detail);
}

bool wellFormedVerifier(std::string_view verifier, const ReadLimits& limits) {
    KdfParams params;
    // Checks the form and the limits without hashing, so it is cheap and says nothing about a
    // password. The length leaves room for the NUL that libsodium expects, and a NUL inside would
    // cut the text short.
    return verifier.size() < crypto_pwhash_STRBYTES &&
           verifier.find('\0') == std::string_view::npos && verifierParams(verifier, params) &&
           acceptable(params, limits);
}

std::optional<std::string> makeVerifier(const SecretBytes& password, const KdfParams& params) {
    ensureSodium();
    if (!acceptable(params, ReadLimits{crypto_pwhash_argon2id_OPSLIMIT_MAX,
                                       crypto_pwhash_argon2id_MEMLIMIT_MAX})) {
        return std::nullopt;
    }
    std::array<char, crypto_pwhash_STRBYTES> text{};
    // libsodium draws a salt of its own here, so two verifiers of one password differ as text and
    // have to be compared through checkVerifier.
    if (crypto_pwhash_str_alg(text.data(), charsOf(password), password.size(), params.opsLimit,
                              static_cast<std::size_t>(params.memLimit),
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return std::string(text.data());
}

VerifierCheck checkVerifier(std::string_view verifier, const SecretBytes& password,
                            const ReadLimits& limits) {
    ensureSodium();
    KdfParams params;
    // These tests come before the hash, which runs with the memory and passes named in the
    // verifier itself; the limits bound that cost.
    if (verifier.size() >= crypto_pwhash_STRBYTES ||
        verifier.find('\0') != std::string_view::npos || !verifierParams(verifier, params) ||
        !acceptable(params, limits)) {
        return VerifierCheck::Malformed;
    }
    const std::string text(verifier); // NUL-terminated for libsodium
    return crypto_pwhash_str_verify(text.c_str(), charsOf(password), password.size()) == 0
               ? VerifierCheck::Matches
               : VerifierCheck::DoesNotMatch;
}

} // namespace wrenfold::sealed
