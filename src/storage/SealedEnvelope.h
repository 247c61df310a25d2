#pragma once

#include "storage/Secret.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The sealed envelope: bytes (the diary's book) encrypted and authenticated under a key that
// only the password gives, with libsodium's standard constructions and nothing of our own.
//
// Passwords are case-blind in this program: every function here takes the password already
// folded by the caller (the same folding for sealing, opening and the verifier) and uses its
// bytes as they are; nothing here folds.
//
// The file, in this order (header lines end in LF alone, byte 10; base64 is the standard
// alphabet with "=" padding, RFC 4648 section 4; numbers are decimal without sign or leading
// zero):
//
//   Wrenfold sealed diary 1
//   argon2id opslimit=<ops> memlimit=<bytes> salt=<base64 of 16 bytes>
//   key nonce=<base64 of 24 bytes> wrapped=<base64 of 48 bytes>
//   <24 bytes: the secretstream header>
//   <chunks: each a 4-byte little-endian length n, then n bytes of secretstream ciphertext>
//
// - Line 1 names the form and its version. A first line "Wrenfold sealed diary <digits>" of
//   another version is a later form this program cannot read.
// - Line 2: the key-encryption key is crypto_pwhash(32 bytes, password, salt, ops, bytes,
//   crypto_pwhash_ALG_ARGON2ID13), that is Argon2id version 1.3, one lane, with ops passes over
//   bytes of memory (libsodium uses bytes / 1024 KiB).
// - Line 3: the data key (32 random bytes) encrypted with crypto_aead_xchacha20poly1305_ietf
//   under the key-encryption key, with the 24-byte nonce and, as associated data, lines 1 and 2
//   exactly as they stand in the file, each with its LF. wrapped is the 32-byte ciphertext
//   followed by its 16-byte tag. So a changed parameter, salt, nonce or wrapped key fails here.
// - The book: crypto_secretstream_xchacha20poly1305 under the data key, starting with its
//   24-byte header; then one message per chunk of at most 65536 plain bytes (each chunk's
//   ciphertext is 17 bytes longer than its plain text), every chunk with line 1 and its LF
//   (24 bytes) as associated data. Every chunk but the last has the tag MESSAGE (0), the last
//   FINAL (3); nothing follows it. This program cuts the book into chunks of exactly 65536
//   bytes and a last one of the rest (0 to 65536 bytes; an empty book is one empty FINAL
//   chunk); a reader accepts any chunk of 0 to 65536 plain bytes.
//
// rewrap and rewrapKey wrap the same data key under a new salt and parameters: lines 2 and 3
// change, the stream stays valid byte for byte (its associated data, line 1, does not
// change). The program's password change does not use them: it seals the book anew under a
// new data key, so that the old password gives no key to what is written after the change.
namespace wrenfold::sealed {

inline constexpr std::string_view FirstLine = "Wrenfold sealed diary 1";
inline constexpr std::string_view FirstLinePrefix = "Wrenfold sealed diary ";
inline constexpr std::size_t ChunkSize = 65536;
// Enough of a file's start to hold the three header lines of a sealed file this program or
// any reader within ReadLimits writes (they are a few hundred bytes).
inline constexpr std::size_t HeaderReadSize = 4096;

struct KdfParams {
    std::uint64_t opsLimit = 0; // Argon2id passes
    std::uint64_t memLimit = 0; // bytes of memory
};

// What this program seals with: 3 passes over 128 MiB (about 0.3 s on a current desktop; a
// sign-in derives once, from the diary's parameters).
inline constexpr KdfParams DefaultParams{3, 128ull << 20};

// The most a reader accepts from a file before it derives anything: twice what this program
// writes (6 passes, 256 MiB), so that a crafted file can neither exhaust the machine's memory
// nor keep a sign-in waiting for long, while later versions may still raise the defaults a
// little. Beyond them the file is Damaged.
struct ReadLimits {
    std::uint64_t maxOpsLimit = 2 * DefaultParams.opsLimit;
    std::uint64_t maxMemLimit = 2 * DefaultParams.memLimit;
};

// Whether params lie within libsodium's range for Argon2id and within limits.
bool acceptable(const KdfParams& params, const ReadLimits& limits = {});

// Whether bytes begin as a sealed file of some version (its first line's prefix): the readers
// of the classic forms must then leave it alone.
bool looksSealed(std::string_view bytes);

// looksSealed, or a file whose first line is damaged but whose second line is the key
// derivation line of a sealed file: a sealed file to be told as damaged, not read as a
// classic one.
bool looksSealedOrDamaged(std::string_view bytes);

enum class OpenStatus {
    Opened,
    NotSealed,           // the first line is not one of ours
    UnsupportedVersion,  // a sealed file of another version
    WrongPassword,       // the data key did not unwrap: wrong password (or lines 2-3 changed)
    Damaged,             // header unreadable, parameters out of range, stream fails or is cut
    KeyDerivationFailed, // Argon2id could not run (not enough memory for its parameters)
};

// A short description of a status for messages and logs; never holds a secret.
std::string_view describe(OpenStatus status);

struct OpenResult {
    OpenStatus status = OpenStatus::Damaged;
    std::string plain;  // the book, when Opened
    std::string detail; // what exactly failed (which part of the file), in English
    bool ok() const { return status == OpenStatus::Opened; }
};

struct SealResult {
    bool ok = false;
    std::string bytes; // the whole file, when ok
    std::string error; // why not
};

// Seals plain under password with a fresh random salt, data key and nonces. Fails (ok false)
// when params are outside libsodium's range or the key derivation cannot run.
SealResult seal(std::string_view plain, const SecretBytes& password,
                const KdfParams& params = DefaultParams);

// Opens a sealed file. Parameters beyond limits are Damaged, before any derivation.
OpenResult open(std::string_view fileBytes, const SecretBytes& password,
                const ReadLimits& limits = {});

struct RewrapResult {
    OpenStatus status = OpenStatus::Damaged; // Opened when bytes holds the rewrapped file
    std::string bytes;
    std::string detail;
    bool ok() const { return status == OpenStatus::Opened; }
};

// The same file with its data key wrapped under newPassword (new salt, nonce and params); the
// stream is copied unchanged. The whole stream is checked first, so a damaged file is not
// given a new key; oldPassword failing is WrongPassword.
RewrapResult rewrap(std::string_view fileBytes, const SecretBytes& oldPassword,
                    const SecretBytes& newPassword, const KdfParams& params = DefaultParams,
                    const ReadLimits& limits = {});

// A data key taken out of a sealed file (or made for a new one), kept for the run so that a
// save seals the book again without deriving a key from the password: the key and the
// file's three header lines (with their LFs) that wrap it under the password.
struct DataKey {
    SecretBytes key;
    std::string header;
    bool empty() const { return key.empty() || header.empty(); }
};

// The key derivation parameters of a sealed file's (or a kept key's) header; nothing when the
// header is not well formed.
std::optional<KdfParams> wrappingParams(std::string_view fileBytes);

// Whether params derive with less than own: fewer passes or less memory.
bool weaker(const KdfParams& params, const KdfParams& own);

// A new random data key wrapped under password (a new salt and nonce). Fails (status not
// Opened, detail says why) when params are refused or the derivation cannot run.
OpenStatus makeDataKey(const SecretBytes& password, const KdfParams& params, DataKey& out,
                       std::string& detail);

// Reads the header of a sealed file and unwraps its data key with password; nothing of the
// stream is looked at. Opened when out holds the key.
OpenStatus unlock(std::string_view fileBytes, const SecretBytes& password, DataKey& out,
                  std::string& detail, const ReadLimits& limits = {});

// The whole file of plain sealed with a kept key: its header, then a fresh stream (a new
// stream header, so no nonce is used twice).
std::string sealWith(std::string_view plain, const DataKey& key);
// The same into out, which is emptied first (its room is used when it has enough).
void sealWith(std::string_view plain, const DataKey& key, std::string& out);

// sealWith, letting the caller run between the chunks: between() runs after each chunk is
// sealed, and false from it stops the sealing (out is then incomplete). False when stopped.
bool sealWith(std::string_view plain, const DataKey& key, std::string& out,
              const std::function<bool()>& between);

// Opens a file whose header is key.header with the kept key (no derivation). A file with
// another header is Damaged. When the stream fails part of the way, plain keeps what was
// authenticated before the failure (whole chunks), so the caller can save what is there.
OpenResult openWith(std::string_view fileBytes, const DataKey& key);

// openWith on a file that comes piece by piece (from the disk), so that only a chunk of it is
// held at a time: each chunk's plain bytes are handed on as soon as they are authenticated.
// A caller that needs the file whole and sound keeps what it was given only once finish()
// says Opened.
class StreamOpening {
public:
    // What a chunk's plain bytes go to; the view holds until the call returns.
    using PlainSink = std::function<void(std::string_view plain)>;

    StreamOpening(const DataKey& key, PlainSink sink);
    ~StreamOpening();
    StreamOpening(const StreamOpening&) = delete;
    StreamOpening& operator=(const StreamOpening&) = delete;

    // Takes the next bytes of the file. False once the file has failed (finish() tells how);
    // nothing more is taken then.
    bool take(std::string_view bytes);
    // The file has ended: Opened when its header is the key's, its stream ended with its final
    // chunk and nothing followed; else Damaged with what failed (as openWith says it). plain is
    // left empty: everything went to the sink.
    OpenResult finish();

private:
    struct Opening;
    std::unique_ptr<Opening> opening_;
};

// The same data key wrapped under newPassword (new salt, nonce and params): out gets the key
// and the new header. The stream of a file sealed with key stays valid under the new header.
OpenStatus rewrapKey(const DataKey& key, const SecretBytes& newPassword, const KdfParams& params,
                     DataKey& out, std::string& detail);

// Whether text has the shape of a verifier (no derivation; parameters within limits).
bool wellFormedVerifier(std::string_view verifier, const ReadLimits& limits = {});

// The password verifier of the preferences file: libsodium's crypto_pwhash_str with Argon2id
// ("$argon2id$v=19$m=<KiB>,t=<ops>,p=1$<salt>$<hash>", printable ASCII). Nothing in it gives
// the password back but a guess. Empty when the derivation cannot run or params are refused.
std::optional<std::string> makeVerifier(const SecretBytes& password,
                                        const KdfParams& params = DefaultParams);

enum class VerifierCheck {
    Matches,
    DoesNotMatch,
    Malformed, // not an Argon2id verifier string, or its parameters beyond limits
};

VerifierCheck checkVerifier(std::string_view verifier, const SecretBytes& password,
                            const ReadLimits& limits = {});

} // namespace wrenfold::sealed
