#include "storage/SealedDiary.h"

#include "storage/AppState.h"
#include "storage/SaveQueue.h"
#include "storage/SaveWriting.h"
#include "storage/StorageState.h"
#include "system/FileSystem.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

namespace wrenfold {

namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

void wipe(std::string& text) {
    if (!text.empty()) {
        sodium_memzero(text.data(), text.size());
    }
    text.clear();
}

// Runs job on a thread of its own while the caller goes on; at once when no thread is to be
// had. wait() joins.
class Beside {
public:
    template <typename Job> explicit Beside(Job job) {
        try {
            thread_ = std::thread(std::move(job));
        } catch (const std::system_error&) {
            job();
        }
    }
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;
    ~Beside() { wait(); }
    void wait() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    std::thread thread_;
};

// The tag of a wrapping of the data key: the nonce of the key line, as the header spells it.
std::string keyTag(std::string_view header) {
    constexpr std::string_view Start = "\nkey nonce=";
    const std::size_t at = header.find(Start);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::size_t from = at + Start.size();
    return std::string(header.substr(from, header.find(' ', from) - from));
}

std::string unopenedProblem(const AppState& state, sealed::OpenStatus status,
                            const std::string& detail) {
    const std::string file = "Your diary file " + quoted(state.DiaryPath) + " is sealed";
    switch (status) {
    case sealed::OpenStatus::UnsupportedVersion:
        return file + " in a form of a later version of Wrenfold (" + detail +
               "), which this one cannot open.";
    case sealed::OpenStatus::KeyDerivationFailed:
        return file + ", and there was not enough memory to open it (" + detail + ").";
    default:
        break;
    }
    return file + ", and the password you signed in with does not open it: either it was "
                  "sealed with another password (when a password change was cut short, the "
                  "diary opens with the new password), or the lines that hold its key are "
                  "damaged. Start Wrenfold again and sign in with the other password.";
}

} // namespace

void SealedKeyring::clear() {
    password = SecretBytes();
    dataKey = sealed::DataKey();
    rewrapped = sealed::DataKey();
    params = sealed::DefaultParams;
    std::string().swap(spareRoom);
}

SealedKeyring& KeyringOf(StorageContext& context) {
    if (context.keyring == nullptr) {
        throw std::logic_error("this storage context keeps no keyring");
    }
    return *context.keyring;
}

PrefsCheck CheckPreferencesPassword(const StorageState& store, const SecretBytes& password,
                                    bool classicMatches) {
    if (!store.PasswordVerifier.empty()) {
        switch (sealed::checkVerifier(store.PasswordVerifier, password)) {
        case sealed::VerifierCheck::Matches:
            return PrefsCheck::Matches;
        case sealed::VerifierCheck::DoesNotMatch:
            return PrefsCheck::DoesNotMatch;
        case sealed::VerifierCheck::Malformed:
            return PrefsCheck::Unreadable;
        }
    }
    if (store.PasswordUnreadable) {
        return PrefsCheck::Unreadable;
    }
    return classicMatches ? PrefsCheck::Matches : PrefsCheck::DoesNotMatch;
}

SignInOutcome SignIn(StorageContext& context, SecretBytes typed, bool classicMatches,
                     SecretBytes earlier) {
    AppState& state = context.state;
    StorageState& store = context.store;
    SealedKeyring& ring = KeyringOf(context);
    auto prefsCheck = [&](const SecretBytes& password) {
        return CheckPreferencesPassword(store, password, classicMatches);
    };

    // The header lines are all the sign-in needs of the diary; the load reads the rest.
    std::string bytes;
    const bool sealedDiary =
        !state.DiaryPath.empty() &&
        context.files.readFileStart(state.DiaryPath, sealed::HeaderReadSize, bytes).ok() &&
        sealed::looksSealed(bytes);
    sealed::DataKey key;
    std::string detail;
    sealed::OpenStatus unlocked =
        sealedDiary ? sealed::unlock(bytes, typed, key, detail) : sealed::OpenStatus::NotSealed;
    bool byEarlierFolding = false;
    if (unlocked == sealed::OpenStatus::WrongPassword && !earlier.empty() &&
        sealed::unlock(bytes, earlier, key, detail) == sealed::OpenStatus::Opened) {
        unlocked = sealed::OpenStatus::Opened;
        byEarlierFolding = true;
    }
    wipe(bytes);

    ring.rewrapped = sealed::DataKey();
    if (unlocked == sealed::OpenStatus::Opened) {
        if (byEarlierFolding) {
            store.VerifierStale = !store.PasswordVerifier.empty();
        } else {
            store.VerifierStale = !store.PasswordVerifier.empty() &&
                                  keyTag(key.header) != store.VerifiedKeyTag &&
                                  prefsCheck(typed) != PrefsCheck::Matches;
        }
        ring.dataKey = std::move(key);
        ring.password = std::move(typed);
        const std::optional<sealed::KdfParams> wrapping =
            sealed::wrappingParams(ring.dataKey.header);
        if (byEarlierFolding || (wrapping && sealed::weaker(*wrapping, ring.params))) {
            // Never weaker than the diary's own wrapping in either parameter.
            const sealed::KdfParams stronger{
                std::max(ring.params.opsLimit, wrapping ? wrapping->opsLimit : 0),
                std::max(ring.params.memLimit, wrapping ? wrapping->memLimit : 0)};
            if (sealed::rewrapKey(ring.dataKey, ring.password, stronger, ring.rewrapped, detail) !=
                sealed::OpenStatus::Opened) {
                // Kept as it is; the next sign-in tries again.
                ring.rewrapped = sealed::DataKey();
            }
        }
        return SignInOutcome::Accepted;
    }
    PrefsCheck check = prefsCheck(typed);
    bool verifierOfEarlierFolding = false;
    if (check == PrefsCheck::DoesNotMatch && !earlier.empty() && !store.PasswordVerifier.empty() &&
        prefsCheck(earlier) == PrefsCheck::Matches) {
        check = PrefsCheck::Matches;
        verifierOfEarlierFolding = true;
    }
    switch (check) {
    case PrefsCheck::Matches:
        ring.dataKey = sealed::DataKey();
        ring.password = std::move(typed);
        store.VerifierStale = verifierOfEarlierFolding;
        return SignInOutcome::Accepted;
    case PrefsCheck::DoesNotMatch:
        return SignInOutcome::WrongPassword;
    case PrefsCheck::Unreadable:
        break;
    }
    return SignInOutcome::PasswordUnreadable;
}

SealedBook OpenSealedBook(StorageContext& context, std::string_view bytes) {
    AppState& state = context.state;
    SealedKeyring& ring = KeyringOf(context);
    SealedBook book;

    if (ring.dataKey.empty() ||
        bytes.substr(0, ring.dataKey.header.size()) != ring.dataKey.header) {
        // Not the file the sign-in opened (or the sign-in opened none): the kept password.
        sealed::DataKey key;
        std::string detail;
        const sealed::OpenStatus status = ring.password.empty()
                                              ? sealed::OpenStatus::WrongPassword
                                              : sealed::unlock(bytes, ring.password, key, detail);
        if (status == sealed::OpenStatus::Damaged || status == sealed::OpenStatus::NotSealed) {
            book.kind = SealedBook::Kind::Damaged;
            book.problem = "its header is damaged (" + detail + "), so nothing in it can be read";
            return book;
        }
        if (status != sealed::OpenStatus::Opened) {
            book.problem = unopenedProblem(state, status, detail);
            return book;
        }
        ring.dataKey = std::move(key);
    }
    sealed::OpenResult opened = sealed::openWith(bytes, ring.dataKey);
    book.plain = std::move(opened.plain);
    if (opened.ok()) {
        book.kind = SealedBook::Kind::Opened;
    } else {
        book.kind = SealedBook::Kind::Damaged;
        book.problem = "its sealed content fails its check (" + opened.detail + ")";
    }
    return book;
}

bool SealBook(StorageContext& context, std::string& bytes, std::string& error) {
    return SealBook(context, bytes, error, {});
}

bool SealBook(StorageContext& context, std::string& bytes, std::string& error,
              const std::function<bool()>& between) {
    SealedKeyring& ring = KeyringOf(context);
    if (ring.dataKey.empty()) {
        if (ring.password.empty()) {
            error = "No password is known in this run to seal the diary with.";
            return false;
        }
        std::string detail;
        if (sealed::makeDataKey(ring.password, ring.params, ring.dataKey, detail) !=
            sealed::OpenStatus::Opened) {
            error = "The key to seal the diary with could not be made: " + detail + ".";
            return false;
        }
    }
    if (!ring.rewrapped.empty()) {
        // The stronger wrapping of the sign-in goes into the file with this save.
        ring.dataKey = std::move(ring.rewrapped);
        ring.rewrapped = sealed::DataKey();
    }
    std::string sealedBytes = std::move(ring.spareRoom);
    // Sealed with a copy of the key: the events run between the chunks may change the
    // password, and with it the kept key. The book is then sealed again with the new one, so
    // that the file written never opens with the password the user has just given up.
    bool whole = false;
    for (bool keyChanged = true; keyChanged && !ring.dataKey.empty();) {
        sealed::DataKey key;
        key.key = SecretBytes::copyOf(ring.dataKey.key.view());
        key.header = ring.dataKey.header;
        keyChanged = false;
        whole = sealed::sealWith(bytes, key, sealedBytes, [&] {
            if (between && !between()) {
                return false;
            }
            keyChanged = ring.dataKey.header != key.header;
            return !keyChanged;
        });
    }
    wipe(bytes);
    ring.spareRoom = std::move(bytes);
    bytes = std::move(sealedBytes);
    if (!whole) {
        bytes.clear(); // a stream cut short: of no use, and nothing secret
        error = ring.dataKey.empty() ? "The key to seal the diary with was lost meanwhile." : "";
    }
    return whole;
}

std::optional<std::string> SealedPasswordLine(StorageContext& context) {
    AppState& state = context.state;
    StorageState& store = context.store;
    SealedKeyring* ring = context.keyring;
    std::optional<std::string> line;
    if (ring != nullptr && ring->password.empty() && !state.Password.empty()) {
        // A new user's password, kept lower-cased since the first run made it.
        ring->password = SecretBytes::copyOf(state.Password);
    }
    // A diary going over to the sealed form gets its key now, beside the verifier, so that
    // these preferences name its wrapping and the next sign-in derives once; its first sealed
    // save then derives nothing.
    const bool keyToMake =
        ring != nullptr && ring->dataKey.empty() && !ring->password.empty() && !store.DiarySealed;
    sealed::DataKey made;
    std::optional<Beside> making;
    if (keyToMake) {
        making.emplace([&] {
            std::string detail;
            if (sealed::makeDataKey(ring->password, ring->params, made, detail) !=
                sealed::OpenStatus::Opened) {
                made = sealed::DataKey(); // the first sealed save tries again, and tells
            }
        });
    }
    if (!store.PasswordVerifier.empty() && !store.VerifierStale) {
        line = store.PasswordVerifier;
    } else if (ring != nullptr && !ring->password.empty()) {
        line = sealed::makeVerifier(ring->password, ring->params);
    }
    if (making) {
        making->wait();
        if (line && !made.empty()) {
            ring->dataKey = std::move(made);
        }
    }
    if (line && ring != nullptr && !ring->dataKey.empty()) {
        *line += ' ';
        *line += keyTag(ring->dataKey.header);
    }
    return line;
}

bool ReadSealedPasswordLine(std::string_view line, std::string& verifier, std::string& tag) {
    const std::size_t blank = line.find(' ');
    verifier = std::string(line.substr(0, blank));
    tag = blank == std::string_view::npos ? std::string() : std::string(line.substr(blank + 1));
    return sealed::wellFormedVerifier(verifier) && tag.find(' ') == std::string::npos;
}

// A password change writes the diary file first and the preferences after it:
//   - killed before the diary file is replaced: both as they were, the old password opens;
//   - killed between the two: the diary opens with the new password, the preferences still
//     check the old one. Signing in with the new password unwraps the diary, so it is taken,
//     and the stale verifier is made anew at the start-up's write of the preferences; the old
//     password passes the preferences but not the diary, and the load says so and leaves the
//     diary alone (SignIn);
//   - killed after both: the new password opens everything.
// The temporary file, a copy of the diary, is written between the two; whichever of its
// versions a crash leaves, it opens with the old or the new password.
bool ChangeSealedPassword(StorageContext& context, const FormPreferences& forms,
                          SecretBytes newFolded, const std::string& newTyped) {
    AppState& state = context.state;
    StorageState& store = context.store;
    StorageHost& host = context.host;
    FileSystem& files = context.files;
    SealedKeyring& ring = KeyringOf(context);
    auto notChanged = [&](const std::string& why) {
        host.warn("Your password was not changed. " + why);
        return false;
    };

    // A save's writing that still runs ends first: the diary read here is the one it wrote.
    context.saves.finish(context);
    const bool diaryToRewrap = store.DiarySealed && files.identify(state.DiaryPath).exists;
    if (diaryToRewrap && ring.dataKey.empty()) {
        return notChanged("Your sealed diary file " + quoted(state.DiaryPath) +
                          " could not be opened when Wrenfold started, so its key cannot be "
                          "given the new password.");
    }

    // A new data key under the new password and the new verifier, derived at the same time:
    // what the old password opens (the versions kept before the change, older copies of the
    // folder) gives no key to what is written from now on.
    sealed::DataKey newKey;
    std::string keyDetail;
    auto keyStatus = sealed::OpenStatus::Opened;
    std::optional<std::string> verifier;
    {
        std::optional<Beside> rewrapping;
        if (!ring.dataKey.empty()) {
            rewrapping.emplace([&] {
                keyStatus = sealed::makeDataKey(newFolded, ring.params, newKey, keyDetail);
            });
        }
        if (forms.sealChoice) {
            verifier = sealed::makeVerifier(newFolded, ring.params);
        }
    }
    if (keyStatus != sealed::OpenStatus::Opened) {
        return notChanged("The key could not be wrapped anew: " + keyDetail + ".");
    }
    if (forms.sealChoice && !verifier) {
        return notChanged("The check of the new password could not be made (not enough memory).");
    }

    bool diaryRewritten = false;
    if (diaryToRewrap) {
        std::string bytes;
        if (const Status read = files.readFile(state.DiaryPath, bytes); !read) {
            return notChanged(read.message());
        }
        if (bytes.substr(0, ring.dataKey.header.size()) != ring.dataKey.header ||
            files.identify(state.DiaryPath) != store.DiaryIdentity) {
            return notChanged("The diary file " + quoted(state.DiaryPath) +
                              " was changed by another program since Wrenfold last read or "
                              "saved it; save your diary first.");
        }
        // The book sealed anew under the new key; a book that fails its check is not given
        // the new password (the damage is told at the next start, with a copy kept).
        sealed::OpenResult opened = sealed::openWith(bytes, ring.dataKey);
        wipe(bytes);
        if (!opened.ok()) {
            wipe(opened.plain);
            return notChanged("The diary file " + quoted(state.DiaryPath) + " fails its check (" +
                              opened.detail + "), so it keeps its old password.");
        }
        std::string rewrapped = sealed::sealWith(opened.plain, newKey);
        wipe(opened.plain);
        if (const Status written = files.replaceFileAtomically(state.DiaryPath, rewrapped);
            !written) {
            return notChanged(written.message() + " The diary file is as it was.");
        }
        diaryRewritten = true;
        store.DiaryIdentity = files.identify(state.DiaryPath);
        if (const Status hidden = files.setHidden(state.DiaryPath, true); !hidden) {
            host.warn("Your diary was given its new password, but the file could not be made "
                      "private. " +
                      hidden.message());
        }
        store.DiaryIdentity = files.identify(state.DiaryPath);
        if (const Status temp = files.writeFileDurably(state.TempPath, rewrapped); !temp) {
            host.warn("Wrenfold could not write the copy of your diary in " +
                      quoted(state.TempPath) + ". " + temp.message() +
                      " It opens with your old password until the next save.");
        }
    }

    // Then the preferences, with what this run keeps.
    SecretBytes oldPassword = std::move(ring.password);
    sealed::DataKey oldKey = std::move(ring.dataKey);
    const std::string oldVerifier = store.PasswordVerifier;
    const std::string oldTag = store.VerifiedKeyTag;
    const bool oldStale = store.VerifierStale;
    const std::string oldClassic = state.Password;
    ring.password = std::move(newFolded);
    if (!newKey.empty()) {
        ring.dataKey = std::move(newKey);
        ring.rewrapped = sealed::DataKey();
    }
    if (forms.sealChoice) {
        store.PasswordVerifier = *verifier;
        store.VerifiedKeyTag.clear();
        store.VerifierStale = false;
    } else {
        state.Password = newTyped;
    }
    if (SavePreferences(context, forms)) {
        return true;
    }
    if (diaryRewritten) {
        // The diary decides at the next sign-in: the new password opens it, and the
        // preferences are put right then.
        store.VerifierStale = true;
        host.warn("Your diary file now opens with the new password, but your preferences "
                  "still hold the old one. Sign in with the new password next time; Wrenfold "
                  "then puts the preferences right.");
        return true;
    }
    ring.password = std::move(oldPassword);
    ring.dataKey = std::move(oldKey);
    store.PasswordVerifier = oldVerifier;
    store.VerifiedKeyTag = oldTag;
    store.VerifierStale = oldStale;
    state.Password = oldClassic;
    return false;
}

} // namespace wrenfold
