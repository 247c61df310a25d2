#include "storage/PreferencesFile.h"

#include "storage/AppState.h"
#include "storage/DiaryFormat.h"
#include "storage/KeptCopy.h"
#include "storage/LineCipher.h"
#include "storage/PreferenceText.h"
#include "storage/SealedDiary.h"
#include "storage/SealedEnvelope.h"
#include "storage/StorageState.h"
#include "system/EventPump.h"
#include "system/FileSystem.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace wrenfold {

namespace {

constexpr std::string_view LineEnd = "\r\n";

// The cipher line of a user whose diary is sealed. Its password line then holds the verifier
// of the password (sealed::makeVerifier) instead of the password. An earlier installation
// reads the word as "No" and the verifier as a password that nobody types.
constexpr std::string_view SealedChoiceWord = "Sealed";

std::string encryptionQuestion() {
    return "This version of Wrenfold has encryption capabilities.\r"
           "On slower machines, this may be time consuming.\r"
           "Would you like to enable them?\r"
           "(You may also change this on your user preferences later.)";
}

// The lines of the file after the first, each deciphered on its own and taken into UTF-8: as
// it is in a file that begins with the UTF-8 mark, decoded from the code page in any other. A
// line that is missing (the file ended) or whose cipher text is damaged gives nothing and marks
// the file damaged; bytes of a UTF-8 file that are no UTF-8 become U+FFFD and mark it too.
class PreferenceLines {
public:
    PreferenceLines(std::string_view bytes, const CodePage& codePage, bool& damaged)
        : reader_(afterMarks(bytes, damaged)), utf8_(HasUtf8Mark(bytes)), codePage_(codePage),
          damaged_(damaged) {}

    // The first line as the file holds it (the marker is ASCII), and its text.
    bool readFirst(std::string& line, std::string& text) {
        std::string_view raw;
        if (!readRaw(raw)) {
            return false;
        }
        line.assign(raw);
        text = taken(line);
        return true;
    }

    void setEnciphered(bool enciphered) { enciphered_ = enciphered; }

    std::optional<std::string> next() {
        std::string_view raw;
        std::string line;
        if (!readRaw(raw) || !Decipher(enciphered_, raw, line)) {
            damaged_ = true;
            return std::nullopt;
        }
        if (line.find('\0') != std::string::npos) {
            damaged_ = true; // no text the program writes holds a NUL
            return std::nullopt;
        }
        return taken(std::move(line));
    }

private:
    // The text after the UTF-8 mark; a second mark is damage, and is passed over too.
    static std::string_view afterMarks(std::string_view bytes, bool& damaged) {
        std::string_view text = WithoutUtf8Mark(bytes);
        if (text.size() != bytes.size() && HasUtf8Mark(text)) {
            damaged = true;
            while (HasUtf8Mark(text)) {
                text = WithoutUtf8Mark(text);
            }
        }
        return text;
    }

    // The next line as the file holds it. A line longer than any the writer writes is damage,
    // and nothing after it is read.
    bool readRaw(std::string_view& raw) {
        if (stopped_ || !reader_.readLine(raw)) {
            return false;
        }
        if (raw.size() > MaxPreferenceLineBytes) {
            damaged_ = true;
            stopped_ = true;
            return false;
        }
        return true;
    }

    std::string taken(std::string line) {
        if (IsAscii(line)) {
            return line;
        }
        if (!utf8_) {
            return DecodedText(codePage_, line);
        }
        if (!IsValidUtf8(line)) {
            damaged_ = true;
            return RepairedUtf8(line);
        }
        return line;
    }

    LineReader reader_;
    bool utf8_;
    const CodePage& codePage_;
    bool& damaged_;
    bool enciphered_ = false;
    bool stopped_ = false;
};

// Keeps the damaged file as <file>.damaged before it is written anew: the bytes read, or, when
// only its start was read, the file itself by a link. Gives the sentence that tells the user;
// kept says whether the copy was made.
std::string keepDamagedPreferences(StorageContext& context, const std::string& bytes, bool whole,
                                   bool& keptCopy) {
    const std::string& path = context.state.PrefsPath;
    std::string copyPath = path + std::string(DamagedCopySuffix);
    Status kept;
    if (!whole && context.files.linkFile(path, copyPath)) {
        kept = Status();
    } else {
        kept = KeepCopyBeside(context.files, path, DamagedCopySuffix, bytes, copyPath);
        if (kept && !whole) {
            keptCopy = true;
            return " Its first " + std::to_string(bytes.size()) +
                   " bytes, which hold everything that could be read, are kept as \"" + copyPath +
                   "\".";
        }
    }
    keptCopy = kept.ok();
    if (!kept) {
        return " A copy of it could not be kept (" + kept.message() +
               "), so Wrenfold leaves the file as it is.";
    }
    return " A copy of the file as it was is kept as \"" + copyPath + "\".";
}

// A flag line: true when it holds "true"; false when missing or damaged.
bool readFlag(const std::optional<std::string>& line) {
    return line && preftext::containsTrue(*line);
}

std::optional<std::int16_t> roundTo16(const std::optional<double>& number) {
    return number ? preftext::roundTo16(*number) : std::nullopt;
}

// A value that could not be read takes its start value, and the file counts as damaged.
template <typename Value>
Value orStart(const std::optional<Value>& value, Value start, bool lineRead, bool& damaged) {
    if (!value) {
        if (lineRead) {
            damaged = true; // a missing line has marked it already
        }
        return start;
    }
    return *value;
}

// The form of the diary file on disk, which stands in for a cipher choice the file cannot give.
enum class DiaryForm { Sealed, Enciphered, Plain, Unknown };

DiaryForm diaryFormOnDisk(StorageContext& context) {
    const std::string& path = context.state.DiaryPath;
    std::string bytes;
    if (path.empty() || !context.files.readFile(path, bytes) || bytes.empty()) {
        return DiaryForm::Unknown;
    }
    if (sealed::looksSealedOrDamaged(bytes)) {
        return DiaryForm::Sealed;
    }
    return LooksEncipheredForm(bytes) ? DiaryForm::Enciphered : DiaryForm::Plain;
}

// Whether to encipher the diary when the cipher line cannot be read: as the diary file is, so
// that damage never turns an enciphered diary into a plain one; enciphered when no diary file
// tells. assumed says so to the user.
bool assumedCipherChoice(StorageContext& context, std::string& assumed, bool& sealedChoice) {
    assumed = "\rWhether your diary is to be enciphered could not be read. ";
    sealedChoice = false;
    switch (diaryFormOnDisk(context)) {
    case DiaryForm::Sealed:
        assumed += "The diary file is sealed, so it stays sealed.";
        sealedChoice = true;
        return true;
    case DiaryForm::Enciphered:
        assumed += "The diary file is enciphered, so it stays enciphered.";
        return true;
    case DiaryForm::Plain:
        assumed += "The diary file is not enciphered, so it stays unenciphered.";
        return false;
    case DiaryForm::Unknown:
        break;
    }
    assumed += "No diary file could tell, so your diary will be enciphered.";
    return true;
}

std::string damageMessage(const AppState& state, const StorageState& store,
                          const Status& readStatus, const std::string& assumed,
                          const std::string& copy) {
    std::string message;
    if (!readStatus) {
        message = "Your preferences could not be read. " + readStatus.message() +
                  " The file is left as it is.";
    } else {
        message = "The preferences file \"" + state.PrefsPath + "\" is damaged." + copy;
    }
    message += " What could not be read has been given its first value; check your "
               "preferences and confirm them with OK to store them again.";
    if (store.PasswordUnreadable) {
        message += "\rYour password could not be read from the preferences file.";
    }
    message += assumed;
    return message;
}

} // namespace

bool PageBoxTakesFontSize(float points) {
    return std::isfinite(points) && points > 0.0f && points <= MaxPageFontPoints;
}

FormPreferences GetPreferences(StorageContext& context, bool keepCopy) {
    AppState& state = context.state;
    StorageState& store = context.store;
    StorageHost& host = context.host;
    const FormPreferences start;
    FormPreferences forms;
    store.PrefsDamaged = false;
    store.PasswordUnreadable = false;
    store.PrefsLeftAsTheyAre = false;

    // A file of more than a few short lines is damaged: only its start is read.
    std::string bytes;
    const Status readStatus =
        context.files.readFileStart(state.PrefsPath, MaxPreferencesFileBytes + 1, bytes);
    bool damaged = !readStatus;
    const bool whole = bytes.size() <= MaxPreferencesFileBytes;
    if (!whole) {
        damaged = true;
        bytes.resize(MaxPreferencesFileBytes);
        // The line the reading cut is not read as a value.
        const std::size_t lastEnd = bytes.find_last_of("\r\n");
        bytes.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    }
    // An unread file has no lines: every value starts.
    PreferenceLines lines(bytes, context.codePage, damaged);

    // The form; the lines are deciphered by the form of the file, whatever a handler run
    // from a pump does to EncipherOn meanwhile.
    bool plain = false;
    std::optional<std::string> password;
    std::string assumed; // what was taken for a cipher choice the file cannot give
    if (readStatus) {
        std::string first;
        std::string firstText;
        const bool hasFirst = lines.readFirst(first, firstText);
        plain = first != EncipheredMarker;
        state.EncipherOn = !plain;
        lines.setEnciphered(!plain);
        if (!plain) {
            password = lines.next();
        } else if (hasFirst && firstText.find('\0') == std::string::npos) {
            password = firstText;
        } else {
            // No password the program writes holds a NUL: the line is damage, the password
            // unreadable.
            damaged = true;
        }
    }
    store.PasswordUnreadable = !password;
    state.Password = password.value_or("");

    state.Owner = lines.next().value_or("");
    state.OfferSave = readFlag(lines.next());
    state.SpareFlag = readFlag(lines.next());
    state.AutoSaveOn = readFlag(lines.next());

    const auto periodLine = lines.next();
    const auto period = periodLine ? roundTo16(preftext::lineNumber(*periodLine)) : std::nullopt;
    state.AutoSaveMinutes =
        static_cast<float>(orStart<std::int16_t>(period, 0, periodLine.has_value(), damaged));

    forms.pageFontName = lines.next().value_or(start.pageFontName);

    const auto sizeLine = lines.next();
    const auto size = sizeLine ? preftext::lineSingle(*sizeLine) : std::nullopt;
    if (size && PageBoxTakesFontSize(*size)) {
        forms.pageFontSize = *size;
    } else if (sizeLine) {
        damaged = true; // a size the page box refuses as well
    }

    if (plain) {
        forms.cipherChoice = host.askEncryption(encryptionQuestion());
    } else {
        // The writer writes "True" or "False"; any other line is damaged.
        const auto cipherLine = lines.next();
        std::optional<bool> yes = cipherLine ? preftext::truthWordValue(*cipherLine) : std::nullopt;
        if (cipherLine && *cipherLine == SealedChoiceWord) {
            forms.sealChoice = true;
            yes = true; // the classic form to go back to, should the user choose one
        }
        if (!yes) {
            damaged = true;
            yes = assumedCipherChoice(context, assumed, forms.sealChoice);
        }
        forms.cipherChoice = *yes;
        if (*yes) {
            state.EncipherOn = true;
        }
        pump::pump();
        const auto countLine = lines.next();
        const auto count =
            countLine ? roundTo16(preftext::leadingNumber(*countLine)) : std::nullopt;
        // A save writes a count from 0 up.
        const auto counted = count && *count >= 0 ? count : std::nullopt;
        state.StoredEntryCount = orStart<std::int16_t>(counted, 0, countLine.has_value(), damaged);
    }

    // A sealed user's password line is the verifier.
    store.PasswordVerifier.clear();
    store.VerifiedKeyTag.clear();
    store.VerifierStale = false;
    if (forms.sealChoice && !store.PasswordUnreadable) {
        const std::string line = std::move(state.Password);
        state.Password.clear();
        if (!ReadSealedPasswordLine(line, store.PasswordVerifier, store.VerifiedKeyTag)) {
            store.PasswordVerifier.clear();
            store.VerifiedKeyTag.clear();
            store.PasswordUnreadable = true;
            damaged = true;
        }
    }

    state.EncipherOn = forms.cipherChoice;
    state.SealOn = forms.sealChoice;
    store.PrefsDamaged = damaged;

    if (damaged) {
        bool keptCopy = false;
        const std::string copy =
            readStatus && keepCopy ? keepDamagedPreferences(context, bytes, whole, keptCopy) : "";
        // A file that could not be read, or not be kept, is not written over unasked.
        store.PrefsLeftAsTheyAre = !keptCopy;
        host.warn(damageMessage(state, store, readStatus, assumed, copy));
    }
    if (readStatus) {
        if (const Status hidden = context.files.setHidden(state.PrefsPath, true); !hidden) {
            host.warn("Your preferences file could not be protected. " + hidden.message());
        }
    }
    return forms;
}

bool SavePreferences(StorageContext& context, const FormPreferences& forms) {
    AppState& state = context.state;
    StorageState& store = context.store;
    StorageHost& host = context.host;

    // A sealed user's file holds the verifier of the password, never the password; a classic
    // user's the password (after a sealed run, the one this run signed in with).
    std::string passwordLine;
    if (forms.sealChoice) {
        std::optional<std::string> verifier = SealedPasswordLine(context);
        if (!verifier) {
            host.warn("Your preferences could not be saved: the check of your password that the "
                      "sealed form keeps in them could not be made. The preferences file was "
                      "left as it was.");
            host.setBusyPointer(false);
            return false;
        }
        passwordLine = std::move(*verifier);
    } else {
        if (state.Password.empty() && context.keyring != nullptr &&
            !context.keyring->password.empty()) {
            state.Password = std::string(context.keyring->password.view());
        }
        passwordLine = state.Password;
    }

    // The file is always written enciphered; the cipher choice governs the diary file alone.
    state.EncipherOn = true;
    const bool choice = forms.cipherChoice;
    const std::string texts[] = {
        passwordLine,
        state.Owner,
        preftext::truthWord(state.OfferSave),
        preftext::truthWord(state.SpareFlag),
        preftext::truthWord(state.AutoSaveOn),
        preftext::signedNumber(state.AutoSaveMinutes),
        forms.pageFontName,
        preftext::shortestNumber(forms.pageFontSize),
        forms.sealChoice ? std::string(SealedChoiceWord) : preftext::truthWord(choice),
        // The count is read back as a 16-bit number; it only scales the progress of a load.
        // A diary that could not be read keeps the count it was known by.
        preftext::signedNumber(std::clamp<std::int32_t>(
            store.DiaryUnreadable ? std::max(state.StoredEntryCount, state.EntryCount)
                                  : state.EntryCount,
            0, 32767)),
    };
    // In the code page when it holds every text, as earlier installations wrote it; else in
    // UTF-8, after the mark.
    std::string lines[std::size(texts)];
    bool utf8 = false;
    for (std::size_t i = 0; i < std::size(texts) && !utf8; ++i) {
        utf8 = !IsAscii(texts[i]) && !context.codePage.encode(texts[i], lines[i]);
        if (IsAscii(texts[i])) {
            lines[i] = texts[i];
        }
    }
    std::string content(utf8 ? Utf8Mark : std::string_view());
    content += EncipheredMarker;
    content += LineEnd;
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        content += Encipher(true, utf8 ? texts[i] : lines[i]);
        content += LineEnd;
    }
    state.EncipherOn = choice;
    state.SealOn = forms.sealChoice;

    // The start-up rewrites the preferences, mostly as they are: a file that holds these bytes
    // already stays as it is, without waiting for the disk twice to write them again.
    std::string onDisk;
    const bool unchanged =
        context.files.readFileStart(state.PrefsPath, content.size() + 1, onDisk).ok() &&
        onDisk == content;
    if (const Status written =
            unchanged ? Status() : context.files.replaceFileAtomically(state.PrefsPath, content);
        !written) {
        host.warn("Your preferences could not be saved. " + written.message() +
                  " The preferences file was left as it was.");
        host.setBusyPointer(false);
        return false;
    }
    if (forms.sealChoice) {
        // The password itself is no longer needed in the clear: the keyring keeps it.
        ReadSealedPasswordLine(passwordLine, store.PasswordVerifier, store.VerifiedKeyTag);
        store.VerifierStale = false;
        if (!state.Password.empty()) {
            sodium_memzero(state.Password.data(), state.Password.size());
            state.Password.clear();
        }
    } else {
        store.PasswordVerifier.clear();
        store.VerifiedKeyTag.clear();
    }
    if (const Status hidden = context.files.setHidden(state.PrefsPath, true); !hidden) {
        host.warn("Your preferences were saved, but the file could not be protected. " +
                  hidden.message());
    }
    host.setBusyPointer(false);
    return true;
}

} // namespace wrenfold
