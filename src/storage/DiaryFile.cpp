#include "storage/DiaryFile.h"

#include "storage/AppState.h"
#include "storage/Backups.h"
#include "storage/DiaryFormat.h"
#include "storage/EntryBook.h"
#include "storage/KeptCopy.h"
#include "storage/Percent.h"
#include "storage/PreferencesFile.h"
#include "storage/ReadableCopies.h"
#include "storage/SaveQueue.h"
#include "storage/SaveWriting.h"
#include "storage/SealedDiary.h"
#include "storage/SealedEnvelope.h"
#include "storage/Slowdown.h"
#include "storage/StorageState.h"
#include "system/Clock.h"
#include "system/EventPump.h"
#include "system/FileSystem.h"
#include "system/MachineMemory.h"

#include <sodium.h>

#include <algorithm>
#include <utility>

namespace wrenfold {

namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string pagesText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " page" : " pages");
}

std::string damageText(const DiaryDamage& damage) {
    std::vector<std::string> parts;
    if (damage.noEntry) {
        parts.emplace_back("it holds no complete page");
    }
    if (damage.lastEntryCutShort) {
        parts.emplace_back("its last page is cut short");
    }
    if (damage.emptyLinesAtEnd && !damage.noEntry) {
        parts.emplace_back("it has empty lines after its last page");
    }
    if (damage.undecipherableLines) {
        parts.emplace_back("some of its lines could not be deciphered");
    }
    if (damage.damagedMarker) {
        parts.emplace_back("its first line is damaged");
    }
    if (damage.damagedTerminator) {
        parts.emplace_back("the line that ends a page is damaged");
    }
    if (damage.misshapenEntry) {
        parts.emplace_back("a page does not have the four lines of its form");
    }
    if (damage.mixedLineEnds) {
        parts.emplace_back("some of its lines end differently from the others");
    }
    if (damage.invalidText) {
        parts.emplace_back("some of its characters could not be read");
    }
    if (damage.overlongLine) {
        parts.emplace_back("a line is longer than any page holds (" +
                           std::to_string(MaxDiaryLineBytes / (1024 * 1024)) +
                           " MB), so nothing after it could be read");
    }
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += i == 0 ? "" : (i + 1 == parts.size() ? " and " : ", ");
        text += parts[i];
    }
    return text;
}

std::string damageMessage(const AppState& state, const DiaryReadResult& book, const Status& kept,
                          const std::string& copyPath, const std::string& sealedProblem) {
    std::string found = sealedProblem;
    if (book.damage.any() && !sealedProblem.empty()) {
        found += ", and ";
    }
    if (book.damage.any()) {
        found += damageText(book.damage);
    }
    std::string message = "Your diary file " + quoted(state.DiaryPath) + " is damaged: " + found +
                          ". Wrenfold read " + pagesText(book.entries.size()) + " from it";
    if (book.damage.lastEntryCutShort) {
        message += ", the last of them as far as it goes";
    }
    message += ".";
    if (kept) {
        message += " A copy of the file as it was is kept as " + quoted(copyPath) + ".";
    } else {
        message += " A copy of the file as it was could not be kept (" + kept.message() +
                   "), so Wrenfold will not save over it until it can.";
    }
    return message;
}

// Reads the diary file into bytes. False when it exists but cannot be read; a file that is
// not there gives true and no bytes.
bool readDiaryBytes(StorageContext& context, bool fileAlreadyExists, std::string& bytes,
                    std::vector<std::string>& messages) {
    AppState& state = context.state;
    StorageState& store = context.store;
    if (!fileAlreadyExists && !store.DiaryIdentity.exists) {
        return true;
    }
    const Status status = context.files.readFile(state.DiaryPath, bytes);
    if (status) {
        return true;
    }
    bytes.clear();
    if (!context.files.identify(state.DiaryPath).exists) {
        store.DiaryIdentity = {};
        return true;
    }
    messages.push_back("Your diary file " + quoted(state.DiaryPath) + " could not be read. " +
                       status.message() +
                       " Wrenfold starts with an empty page for today and will not save over "
                       "that file.");
    return false;
}

// The progress window's words while a sealed diary opens.
constexpr const char* OpeningSealedDiary = "Opening your sealed diary.";

// Whether the preferences tell of pages that a diary file should hold: they count more than
// today's page, or one page of which a version is kept. A first sign-in writes a count of one
// before anything is saved.
bool pagesExpected(StorageContext& context) {
    const AppState& state = context.state;
    if (state.StoredEntryCount >= 2) {
        return true;
    }
    std::vector<KeptVersion> versions;
    ListBackups(context.files, FolderOfFile(context.files, state.DiaryPath), state.UserName,
                versions);
    return !versions.empty();
}

// A diary file that holds nothing is damage (no save writes one): told, and a copy kept as of
// any damaged file. Where the preferences tell of pages, an empty diary file or none at all
// means they are lost: they may be in the temporary file or among the kept versions, so the
// run writes over none of them, nor over the diary file; its pages go beside it. True then.
bool diaryLost(StorageContext& context, bool exists, std::vector<std::string>& messages) {
    AppState& state = context.state;
    StorageState& store = context.store;
    const bool lost = pagesExpected(context);
    if (!exists && !lost) {
        return false; // a new diary
    }
    std::string message =
        "Your diary file " + quoted(state.DiaryPath) + (exists ? " is empty" : " is missing");
    if (lost && state.StoredEntryCount > 0) {
        message += ", although your preferences tell of " +
                   pagesText(static_cast<std::size_t>(state.StoredEntryCount));
    }
    message += ".";
    if (exists) {
        std::string copyPath;
        const Status kept =
            KeepCopyBeside(context.files, state.DiaryPath, DamagedCopySuffix, "", copyPath);
        message += kept ? " A copy of the file as it was is kept as " + quoted(copyPath) + "."
                        : " A copy of it could not be kept (" + kept.message() + ").";
    }
    if (!lost) {
        messages.push_back(message + " Wrenfold starts a new diary in it.");
        return false;
    }
    const std::string folder =
        BackupFolder(context.files, FolderOfFile(context.files, state.DiaryPath), state.UserName);
    message += " Your pages may be in " + quoted(state.TempPath) +
               " or among the versions kept in " + quoted(folder) +
               " (wrenfold-tool backups lists them, wrenfold-tool restore puts one back). "
               "Wrenfold writes over none of these, nor over the diary file: it starts with an "
               "empty page for today and saves this run's pages beside the diary file (in " +
               quoted(state.DiaryPath + std::string(UnsavedCopySuffix)) +
               " or a name like it; each save tells which). To go on with those pages instead, "
               "put that file in the diary file's place.";
    messages.push_back(message);
    store.DiaryLost = true;
    return true;
}

// Reads the bytes into the entry book; gives the number of pages read.
std::size_t readBook(StorageContext& context, const std::string& bytes,
                     std::vector<std::string>& messages) {
    AppState& state = context.state;
    StorageState& store = context.store;
    StorageHost& host = context.host;
    // A sealed file holds the plain form, opened with the key of the sign-in.
    const bool sealedFile = sealed::looksSealedOrDamaged(bytes);
    store.DiarySealed = sealedFile;
    SealedBook opened;
    if (sealedFile) {
        host.showProgress(OpeningSealedDiary);
        opened = OpenSealedBook(context, bytes);
        if (opened.kind == SealedBook::Kind::Unopened) {
            host.hideProgress();
            store.DiaryUnreadable = true;
            messages.push_back(opened.problem + " Wrenfold starts with an empty page for today "
                                                "and will not save over that file.");
            return 0;
        }
    }
    const std::string& form = sealedFile ? opened.plain : bytes;
    const bool enciphered = !sealedFile && IsEncipheredForm(form);
    state.EncipherOn = enciphered;
    store.DiaryEnciphered = enciphered;
    if (enciphered) {
        host.showProgress("Deciphering your diary.");
    }
    const std::int32_t stored = state.StoredEntryCount;
    DiaryReadResult book = ReadDiary(
        form,
        [&](std::size_t read) {
            if ((enciphered || sealedFile) && stored > 0) {
                host.setProgressText(PercentText(static_cast<std::int64_t>(read), stored) +
                                     "% complete");
            }
            pump::pump();
        },
        context.codePage);
    store.DiaryInUtf8 = book.utf8 && !sealedFile;
    if (sealedFile) {
        sodium_memzero(opened.plain.data(), opened.plain.size());
    }
    if (enciphered || sealedFile) {
        host.hideProgress();
    }
    if (book.damage.any() || !opened.problem.empty()) {
        std::string copyPath;
        const Status kept = KeepCopyBeside(context.files, state.DiaryPath, DamagedCopySuffix, bytes,
                                           copyPath, &messages);
        store.DiaryCopyPending = !kept;
        messages.push_back(damageMessage(state, book, kept, copyPath, opened.problem));
    }
    const std::size_t read = book.entries.size();
    state.Entries = std::move(book.entries);
    return read;
}

// Hands plain bytes to the reader, as many at a time as its room takes.
void feed(DiaryStreamReader& reader, std::string_view plain) {
    while (!plain.empty() && !reader.gaveUp()) {
        std::size_t size = 0;
        char* room = reader.room(size);
        const std::size_t count = std::min(size, plain.size());
        std::copy_n(plain.data(), count, room);
        plain.remove_prefix(count);
        reader.took(count);
    }
}

// Reads a sealed diary into the entry book piece by piece with the key of the sign-in: each
// chunk is opened as it comes from the disk and read into the book at once, so that only a
// chunk of the file and of its text is held beside the book. first is the file's first piece,
// already read. False when it has to be read whole instead, by readBook, with the book as it
// was: when no key is kept, the file has another header (readBook unlocks it with the
// password, or tells why not), or anything in it is not sound (readBook then reads what
// authenticated, tells the damage and keeps a copy).
bool streamSealedBook(StorageContext& context, FileReader& file, DiaryStreamReader& reader,
                      std::string first, std::size_t& read) {
    AppState& state = context.state;
    StorageState& store = context.store;
    StorageHost& host = context.host;
    if (context.keyring == nullptr || context.keyring->dataKey.empty()) {
        return false;
    }
    sealed::StreamOpening opening(context.keyring->dataKey,
                                  [&](std::string_view plain) { feed(reader, plain); });
    const auto size = static_cast<std::int64_t>(store.DiaryIdentity.size);
    std::int64_t done = 0;
    std::string percent;
    auto tookPiece = [&](std::string_view piece) {
        done += static_cast<std::int64_t>(piece.size());
        const bool sound = opening.take(piece) && !reader.gaveUp() && !reader.enciphered();
        if (size > 0) {
            if (std::string now = PercentText(std::min(done, size), size); now != percent) {
                percent = std::move(now);
                host.setProgressText(percent + "% complete");
            }
        }
        pump::pump();
        return sound;
    };
    host.showProgress(OpeningSealedDiary);
    bool sound = tookPiece(first);
    sodium_memzero(first.data(), first.size());
    std::string piece(256 * 1024, '\0');
    while (sound) {
        std::size_t got = 0;
        if (!file.read(piece.data(), piece.size(), got)) {
            sound = false;
            break;
        }
        if (got == 0) {
            sound = opening.finish().ok();
            if (sound) {
                reader.finish();
                sound = !reader.gaveUp();
            }
            break;
        }
        sound = tookPiece(std::string_view(piece.data(), got));
    }
    host.hideProgress();
    if (!sound) {
        return false;
    }
    DiaryReadResult book = reader.take();
    store.DiarySealed = true;
    state.EncipherOn = false;
    store.DiaryEnciphered = false;
    store.DiaryInUtf8 = false;
    read = book.entries.size();
    state.Entries = std::move(book.entries);
    return true;
}

// Reads the diary file into the entry book piece by piece, as readBook reads its bytes, with
// only a piece of the file held beside the book at a time. False when it has to be read whole
// instead, by readBook: when it cannot be read this way (opening or reading fails; reading it
// whole then tells the user why) or holds anything but whole undamaged entries (which readBook
// reads as well as can be, and keeps a copy of). The book is then as it was.
bool streamBook(StorageContext& context, std::size_t& read) {
    AppState& state = context.state;
    StorageState& store = context.store;
    StorageHost& host = context.host;
    Status status;
    const std::unique_ptr<FileReader> file = context.files.openForReading(state.DiaryPath, status);
    if (!file) {
        return false;
    }
    const std::int32_t stored = state.StoredEntryCount;
    bool progress = false;
    const DiaryStreamReader* self = nullptr;
    auto entryRead = [&](std::size_t count) {
        if (!progress && self->enciphered()) {
            host.showProgress("Deciphering your diary.");
            progress = true;
        }
        if (progress && stored > 0) {
            host.setProgressText(PercentText(static_cast<std::int64_t>(count), stored) +
                                 "% complete");
        }
        pump::pump();
    };
    // Room for the pages stored, today's page and the table the book keeps at least.
    DiaryStreamReader reader(entryRead, context.codePage,
                             std::max(static_cast<std::size_t>(std::max(stored, 0)) + 1,
                                      static_cast<std::size_t>(AppState::ClassicTableSize)),
                             store.DiaryIdentity.size);
    self = &reader;
    bool formTold = false;
    bool readable = true;
    bool first = true;
    while (!reader.gaveUp()) {
        std::size_t size = 0;
        char* room = reader.room(size);
        std::size_t got = 0;
        if (!file->read(room, size, got)) {
            readable = false;
            break;
        }
        // The first piece holds at least the start of a sealed file's first line, when the
        // file is that long: enough to tell the form.
        for (std::size_t more = got;
             first && more > 0 && got < sealed::FirstLinePrefix.size() && got < size; got += more) {
            if (!file->read(room + got, size - got, more)) {
                readable = false;
                break;
            }
        }
        if (!readable) {
            break;
        }
        if (got == 0) {
            reader.finish();
            break;
        }
        // A sealed diary is opened by its key chunk by chunk: never read as a classic form.
        if (std::exchange(first, false) && sealed::looksSealed(std::string_view(room, got))) {
            const bool opened =
                streamSealedBook(context, *file, reader, std::string(room, got), read);
            if (progress) {
                host.hideProgress();
            }
            return opened;
        }
        reader.took(got);
        if (!formTold && reader.formKnown()) {
            formTold = true;
            state.EncipherOn = reader.enciphered();
            store.DiaryEnciphered = reader.enciphered();
        }
        pump::pump();
    }
    if (progress) {
        host.hideProgress();
    }
    if (!readable || reader.gaveUp()) {
        return false;
    }
    DiaryReadResult book = reader.take();
    state.EncipherOn = book.enciphered;
    store.DiaryEnciphered = book.enciphered;
    store.DiaryInUtf8 = book.utf8;
    read = book.entries.size();
    state.Entries = std::move(book.entries);
    return true;
}

// The first save that writes the diary in UTF-8 says what that means.
std::string wentOverToUtf8Message(const AppState& state) {
    return "Your diary now holds characters that the classic form of the diary file cannot "
           "hold, so Wrenfold has saved " +
           quoted(state.DiaryPath) +
           " in UTF-8, a form that holds every character. An earlier installation of Wrenfold "
           "cannot read this file any more.";
}

// The writing of a save, as values: the day's version, then the book, from what the run knows
// of the diary file now.
SaveJob saveJob(StorageContext& context, std::string bytes, bool sealing, bool enciphered,
                bool utf8) {
    const AppState& state = context.state;
    const StorageState& store = context.store;
    SaveJob job;
    job.DiaryPath = state.DiaryPath;
    job.TempPath = state.TempPath;
    job.UserName = state.UserName;
    job.today = context.clock.isoDateToday();
    job.bytes = std::move(bytes);
    // The diary file as it stands is kept first: at the day's first save, and before the
    // save changes its form.
    job.formChanges =
        store.DiaryIdentity.exists &&
        (sealing != store.DiarySealed ||
         (!sealing && (enciphered != store.DiaryEnciphered || utf8 != store.DiaryInUtf8)));
    job.kept = store;
    job.DiaryUnreadable = store.DiaryUnreadable;
    job.DiaryLost = store.DiaryLost;
    return job;
}

// What the window's thread does once the writing has ended: takes what it found into the
// state and tells the user.
SaveQueue::End saveEnd(const DiaryFileForm& before, bool sealing, bool enciphered, bool utf8) {
    return [=](StorageContext& context, SaveResult result) {
        const AppState& state = context.state;
        StorageState& store = context.store;
        context.saves.keepRoom(std::move(result.room));
        static_cast<DiaryFileBookkeeping&>(store) = result.kept;
        std::vector<std::string>& told = result.messages;
        if (result.saved) {
            if (utf8 && !store.DiaryInUtf8) {
                told.insert(told.begin(), wentOverToUtf8Message(state));
            }
            store.DiaryInUtf8 = utf8;
            store.DiaryEnciphered = enciphered;
            store.DiarySealed = sealing;
        }
        context.saves.setOutcome(result.saved, result.keptAside);
        context.host.setBusyPointer(false);
        for (const auto& message : told) {
            context.host.warn(message);
        }
        if (result.saved) {
            OfferToRemoveReadableCopies(context, before);
        }
    };
}

} // namespace

LoadedDiary LoadDiaryFile(StorageContext& context, bool FileAlreadyExists,
                          std::int32_t& CurrentDayNumber) {
#ifdef WRENFOLD_BENCH_SLOWDOWN
    if (const slowdown::Scope slowed; slowed.outer) {
        LoadDiaryFile(context, FileAlreadyExists, CurrentDayNumber);
    }
#endif
    AppState& state = context.state;
    StorageState& store = context.store;
    StorageHost& host = context.host;
    LoadedDiary loaded;
    std::vector<std::string>& messages = loaded.messages;

    host.setBusyPointer(true);
    for (const std::string* path : {&state.DiaryPath, &state.PrefsPath, &state.TempPath}) {
        RemoveStraySiblings(context.files, *path, messages);
    }
    store.DiaryUnreadable = false;
    store.DiaryLost = false;
    store.DiaryCopyPending = false;
    store.DiaryInUtf8 = false;
    store.DiaryEnciphered = false;
    store.DiarySealed = false;
    store.UnsavedPath.clear();
    // Taken before reading: a version written after this point is kept at the next save.
    store.DiaryIdentity = context.files.identify(state.DiaryPath);

    std::size_t read = 0;
    const bool mayExist = FileAlreadyExists || store.DiaryIdentity.exists;
    if (store.DiaryIdentity.exists && DiaryTooLargeToRead(store.DiaryIdentity.size)) {
        // Told before anything of it is read: reading it would take more than the machine has.
        store.DiaryUnreadable = true;
        messages.push_back(
            "Your diary file " + quoted(state.DiaryPath) + " is " +
            std::to_string(store.DiaryIdentity.size / (1024 * 1024)) +
            " MB, more than this machine's memory can read (" +
            std::to_string(MemoryForReading() / (1024 * 1024)) +
            " MB). Wrenfold starts with an empty page for today and will not save over that "
            "file.");
    } else if (!mayExist || !streamBook(context, read)) {
        std::string bytes;
        store.DiaryUnreadable = !readDiaryBytes(context, FileAlreadyExists, bytes, messages);
        if (!bytes.empty()) {
            read = readBook(context, bytes, messages);
        } else if (!store.DiaryUnreadable &&
                   diaryLost(context, context.files.identify(state.DiaryPath).exists, messages)) {
            store.DiaryUnreadable = true;
        }
    }

    // A change of locale between two starts on one day keeps the one page of that day.
    const bool lastIsToday = read > 0 && context.clock.isToday(state.Entries[read - 1].DateText);
    CurrentDayNumber = static_cast<std::int32_t>(lastIsToday ? read : read + 1);
    state.EntryCount = CurrentDayNumber;
    const auto needed = std::max(static_cast<std::size_t>(state.EntryCount),
                                 static_cast<std::size_t>(AppState::ClassicTableSize));
    if (state.Entries.size() < needed) {
        state.Entries.resize(needed);
    }
    if (!lastIsToday) {
        state.Entries[read] = DiaryEntry{};
    }

    return loaded;
}

void FinishDiaryLoad(StorageContext& context, const LoadedDiary& loaded,
                     const FormPreferences& forms) {
    // Damaged preferences that could not be kept as a copy are not written over: the user
    // has been told, and the preferences dialog's OK writes them.
    if (!context.store.PrefsLeftAsTheyAre) {
        SavePreferences(context, forms);
    }
    context.state.EncipherOn = forms.cipherChoice;
    context.state.SealOn = forms.sealChoice;
    context.host.setBusyPointer(false);
    for (const auto& message : loaded.messages) {
        context.host.warn(message);
    }
}

bool SaveWork(StorageContext& context, bool TellThem, const ShownPage& shown) {
#ifdef WRENFOLD_BENCH_SLOWDOWN
    if (const slowdown::Scope slowed; slowed.outer) {
        SaveWork(context, TellThem, shown);
    }
#endif
    AppState& state = context.state;
    StorageHost& host = context.host;
    SaveQueue& saves = context.saves;
    const SaveQueue::Running running(saves);

    if (state.EntryCount == state.CurrentEntry) {
        SaveLastEntry(context, shown);
    }
    if (state.EntryCount <= 0) {
        return false;
    }
    // A save started while this one lets events run (a tick, the exit) overtakes it: it
    // writes the newer book and this one stops without writing. A save that starts while an
    // earlier one's writing runs writes after it.
    const std::uint64_t serial = saves.begin();
    auto overtaken = [&] { return saves.overtaken(serial); };

    host.setBusyPointer(true);
    RemoveTrailingCRLFs(state);
    // Everything this save writes is taken here, before it first lets other events run. The
    // handlers that run meanwhile change only the last entry (stamping today's page), so that
    // one is copied; the earlier ones stay as they are for the rest of the run (the load
    // filled them, and this save has trimmed them already).
    // The sealed form holds the plain form in UTF-8, sealed once it is written.
    const bool sealing = state.SealOn;
    const bool enciphered = state.EncipherOn && !sealing;
    const auto count = static_cast<std::size_t>(state.EntryCount);
    if (state.Entries.size() < count) {
        state.Entries.resize(count);
    }
    const DiaryEntry today = state.Entries[count - 1];
    std::vector<const DiaryEntry*> book;
    book.reserve(count);
    for (std::size_t i = 0; i + 1 < count; ++i) {
        book.push_back(&state.Entries[i]);
    }
    book.push_back(&today);
    std::string bytes = saves.takeRoom();
    bytes.clear();
    bool utf8 = false;
    {
        const bool progress = TellThem && enciphered;
        if (progress) {
            host.setMainCaption("Enciphering diary.");
            host.showProgress("Enciphering your diary.");
        }
        DiaryWriteHooks hooks;
        hooks.dateForm = [&](const std::string& date) { return context.clock.longDateForm(date); };
        hooks.keepGoing = [&] { return !overtaken(); };
        hooks.codePage = &context.codePage;
        hooks.alwaysUtf8 = sealing;
        hooks.entryWritten = [&](std::size_t index) {
            pump::pump();
            if (overtaken()) {
                return false;
            }
            if (progress) {
                const std::string percent =
                    PercentText(static_cast<std::int64_t>(index), static_cast<std::int64_t>(count));
                host.setMainCaption("Enciphering diary " + percent + "%");
                host.setProgressText(percent + "% complete");
            }
            return true;
        };
        const DiaryWriteOutcome outcome =
            overtaken() ? DiaryWriteOutcome{true} : WriteDiary(book, enciphered, hooks, bytes);
        if (progress) {
            host.hideProgress();
        }
        if (outcome.stopped || overtaken()) {
            // The newer save has run to its end; its outcome is this one's.
            return saves.lastSucceeded();
        }
        if (outcome.cannotEncipher) {
            // An earlier save's writing that still runs ends first, so that what this save
            // gives back holds when it returns.
            saves.finish(context);
            saves.setOutcome(false, false);
            host.setBusyPointer(false);
            host.warn(NotSavedMessage(state.DiaryPath,
                                      "Page " + std::to_string(outcome.badEntry + 1) +
                                          " holds characters that cannot be enciphered."));
            return false;
        }
        utf8 = outcome.utf8 && !sealing;
    }
    // A large book takes a while to seal: events run between its chunks, and a save started
    // meanwhile overtakes this one as above.
    auto betweenChunks = [&] {
        pump::pumpNow();
        return !overtaken();
    };
    if (std::string error; sealing && !SealBook(context, bytes, error, betweenChunks)) {
        if (overtaken()) {
            return saves.lastSucceeded();
        }
        saves.setOutcome(false, saves.lastKeptAside());
        host.setBusyPointer(false);
        host.warn(NotSavedMessage(state.DiaryPath, error));
        return false;
    }

    // An earlier save's writing that still runs ends first; its end tells what it found.
    const bool earlierEnded = saves.finish(context);
    if (overtaken()) {
        return saves.lastSucceeded();
    }
    if (earlierEnded) {
        host.setBusyPointer(true); // that end put the pointer back
    }
    saves.setOutcome(saves.lastSucceeded(), false);
    const DiaryFileForm before = DiaryFileFormOf(context.store);
    saves.start(context, saveJob(context, std::move(bytes), sealing, enciphered, utf8),
                saveEnd(before, sealing, enciphered, utf8));
    // Events run until the writing has ended; a save asked for meanwhile writes after it.
    saves.finish(context);
    return saves.lastSucceeded();
}

} // namespace wrenfold
