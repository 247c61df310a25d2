#pragma once

#include "storage/PreferencesFile.h"
#include "storage/SealedEnvelope.h"
#include "storage/Secret.h"
#include "storage/StorageHost.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The sealed form of the diary file on the storage side: signing in to a sealed diary, opening
// its book, sealing the book at a save and changing its password. The envelope itself (the
// file's bytes) is sealed::; the book inside is the plain form of the diary in UTF-8, read and
// written by DiaryFormat.
//
// The password is derived into a key once per run: at sign-in the data key is unwrapped and
// kept, with the header lines that wrap it, and every save seals the book with that key under
// a fresh stream header. A save therefore costs no key derivation, except the first sealed
// save of a diary that had no key yet (a classic diary going over to the sealed form).
namespace wrenfold {

// What a run keeps of the sealed form, in guarded memory.
struct SealedKeyring {
    // The password of this run's sign-in, folded to lower case (UTF-8); empty when the run has
    // not signed in through the identification dialog.
    SecretBytes password;
    // The data key of the diary and the header that wraps it under password; empty until a
    // sealed diary was opened or a first sealed save made a key.
    sealed::DataKey dataKey;
    // The same data key wrapped anew under password at the sign-in, when the diary's wrapping
    // was made with weaker parameters than params or from the password as earlier versions
    // folded it; the next save writes the diary with it (and it becomes dataKey). Empty when
    // the diary's wrapping is as this run would make it.
    sealed::DataKey rewrapped;
    // The parameters of the keys and verifiers this run makes.
    sealed::KdfParams params = sealed::DefaultParams;
    // Room for the next sealed save's bytes: the last save's plain bytes, wiped. A large
    // book's bytes would otherwise come fresh from the system at every save.
    std::string spareRoom;

    void clear();
};

// The keyring of this context; throws std::logic_error when it keeps none.
SealedKeyring& KeyringOf(StorageContext& context);

enum class SignInOutcome {
    Accepted,
    WrongPassword,
    PasswordUnreadable, // the preferences hold no password or verifier that can be checked
};

// What the preferences say of a password (folded): their verifier decides when they hold one
// (Unreadable when it cannot be checked); else classicMatches, the test of a classic file's
// password, unless that password could not be read. The rule that tells a wrong password
// from a damaged key line, the same in the window and in the companion command: a sealed
// diary whose key does not unwrap under a password that the preferences accept is not opened
// with a wrong password, its key lines are damaged (or it was sealed with another password,
// when a password change was cut short).
enum class PrefsCheck { Matches, DoesNotMatch, Unreadable };
PrefsCheck CheckPreferencesPassword(const StorageState& store, const SecretBytes& password,
                                    bool classicMatches);

// The password test of a user whose preferences hold a verifier or whose diary is sealed:
// typed is the typed password, folded. classicMatches is the test of a classic preferences
// file's password (ignored when the file holds a verifier).
//
// The diary decides, and costs the one key derivation of the sign-in: a password that
// unwraps the diary's key is right. The verifier is checked only when the diary does not say
// (no sealed diary, or its key does not unwrap), or when the preferences were written for
// another wrapping of the diary's key than the file's (their key tag differs): then a verifier
// that does not match is stale and is made anew at the next write of the preferences. A
// password that the preferences accept but that does not unwrap the diary signs in, and the
// load then tells that the diary opens with another password and leaves it alone. So a
// password change interrupted between its two writes (the diary first, then the preferences)
// lets in the old password and the new one, and the diary opens with one of them.
// earlier is the typed password as earlier versions folded it, when that differs (else
// empty): a diary or verifier that the password as folded now does not open is tried with it,
// so that nobody who sealed under the earlier folding is locked out; then the key is wrapped
// anew under the password as folded now (kept in rewrapped until the next save) and the
// verifier is made anew. A key wrapped with weaker parameters than the run's is wrapped anew
// with them the same way. Both derivations of a rewrapping happen here, at the sign-in.
//
// On Accepted the keyring keeps the password and, when it unwrapped, the data key.
SignInOutcome SignIn(StorageContext& context, SecretBytes typed, bool classicMatches,
                     SecretBytes earlier = {});

// The book of a sealed diary file, opened with the kept key (or, when the file has another
// header, with the kept password).
struct SealedBook {
    enum class Kind {
        Opened,
        Damaged,  // the key opened, the rest did not: plain holds what authenticated before
        Unopened, // no key opens it (another password, a later version, no memory)
    };
    Kind kind = Kind::Unopened;
    std::string plain;   // the book in the plain form (UTF-8)
    std::string problem; // what was found, in words for the user
};
SealedBook OpenSealedBook(StorageContext& context, std::string_view bytes);

// Replaces plain (the book in the plain form, UTF-8) by the sealed file of it; the plain
// bytes are wiped. False with the reason when no key can be had.
bool SealBook(StorageContext& context, std::string& bytes, std::string& error);
// The same, with between() run after each chunk sealed (to let events run): false from it
// stops the sealing, and SealBook gives false with error empty and bytes wiped and empty.
bool SealBook(StorageContext& context, std::string& bytes, std::string& error,
              const std::function<bool()>& between);

// The password line of a preferences file that names the sealed form:
//   <verifier>[ <key tag>]
// the verifier (sealed::makeVerifier, "$argon2id$...", without blanks) of the kept password,
// the one read or, when there is none or it is stale, a new one; then, when the run keeps the
// diary's key, a blank and the tag of its wrapping: the nonce of the diary file's key line, as
// the file spells it (public like the rest of that line). Nothing when no password is kept or
// the derivation cannot run.
std::optional<std::string> SealedPasswordLine(StorageContext& context);
// Splits a password line of that form; false when its verifier is not well formed.
bool ReadSealedPasswordLine(std::string_view line, std::string& verifier, std::string& keyTag);

// Changes the password of a user whose diary or preferences are sealed. newTyped is the new
// password as typed (what a classic preferences file keeps); newFolded the same folded. Writes
// the diary file first, its book sealed anew under a new data key wrapped under the new
// password (a book that fails its check is refused), then the preferences; see SignIn for how
// a crash between the two is met. The versions kept before the change stay under the old
// password and the old key. False when nothing was changed (the user has been told).
bool ChangeSealedPassword(StorageContext& context, const FormPreferences& forms,
                          SecretBytes newFolded, const std::string& newTyped);

} // namespace wrenfold
