/*
 * Runs one command on one user's diary files and gives back the exit code. runTool has parse fill
 * an Invocation, answers help and version, and refuses a wrong command line; runCommand then
 * settles the folder and the user's file names, takes the lock and holds it while the command
 * works. check and export share readDiary, which opens a sealed file with a typed password before
 * the pages are read. restore settles every password and choice first and changes files only after
 * that. Results go to out, prompts and errors to err.
 */
#include "app/ToolCommands.h"

#include "BuildSettings.h"
#include "app/ReadOnlyFileSystem.h"

#include "storage/AppState.h"
#include "storage/Backups.h"
#include "storage/DiaryFormat.h"
#include "storage/Export.h"
#include "storage/PasswordFolding.h"
#include "storage/PreferencesFile.h"
#include "storage/SealedDiary.h"
#include "storage/SealedEnvelope.h"
#include "storage/Secret.h"
#include "storage/SilentStorageHost.h"
#include "storage/StorageState.h"
#include "storage/UserName.h"
#include "system/Clock.h"
#include "system/FileSystem.h"
#include "system/MachineMemory.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <getopt.h>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace wrenfold::tool {
namespace {

constexpr std::string_view ProgramHelp =
    R"(Usage: wrenfold-tool COMMAND [OPTIONS] USER ...

The diary's files from the command line, while the diary program is not running.

Commands:
  export --format md|html|json|txt [--dir FOLDER] USER OUTPUT
                 writes the diary to OUTPUT in Markdown, HTML, JSON or plain text
  check [--dir FOLDER] USER
                 reads the diary and the preferences and tells their form, the pages,
                 the first and last dates and any damage; changes nothing
  backups [--dir FOLDER] USER
                 lists the kept versions of the diary (date, size, name)
  restore [--dir FOLDER] USER VERSION
                 puts a kept version back (by name or date), keeping the diary as it
                 stands as a version first

Options:
  --dir FOLDER       the folder of the diary files (default: $WRENFOLD_DATA_DIR, else
                     $XDG_DATA_HOME/wrenfold, else ~/.local/share/wrenfold)
  --password-stdin   read a sealed diary's password from the first line of standard input
                     (otherwise it is asked for on the terminal, without echo)
  --help             this text; COMMAND --help tells of one command
  --version          the version of Wrenfold

Exit codes:
  0   done; check: the diary and the preferences are whole
  1   check: the diary or the preferences are damaged
  2   the diary is missing or unreadable, or the command failed
  3   the sealed diary does not open with this password
  4   the diary program has the diary open
  64  the command line is wrong
)";

struct CommandHelp {
    std::string_view name;
    std::string_view text;
};

// This table also decides which commands exist, since runTool refuses a name that commandHelp does
// not find here. A new command needs a row (and the array's size raised), its number of operands
// in operandsOf and a branch in runCommand.
constexpr std::array<CommandHelp, 4> CommandHelps{{
    {"export",
     R"(Usage: wrenfold-tool export --format md|html|json|txt [--dir FOLDER] [--password-stdin] USER OUTPUT

Writes every page of USER's diary to OUTPUT (UTF-8), replacing it atomically: Markdown, one
self-contained HTML file, JSON (an array of objects with "date" in ISO form where it can be
read, "dateText", "memo" and "text") or plain text. Nothing else is written.
Exit codes: 0 written, 2 unreadable or missing diary or a failed write, 3 wrong password,
4 the diary is open in the diary program, 64 usage.
)"},
    {"check", R"(Usage: wrenfold-tool check [--dir FOLDER] [--password-stdin] USER

Reads USER's diary and preferences without changing anything and tells the diary's form
(plain, enciphered or sealed; UTF-8), the number of pages, the first and last dates and any
damage found.
Exit codes: 0 whole, 1 damaged, 2 unreadable or missing, 3 wrong password, 4 the diary is
open in the diary program, 64 usage.
)"},
    {"backups", R"(Usage: wrenfold-tool backups [--dir FOLDER] USER

Lists the kept versions of USER's diary, oldest first: the day it was kept, its size in
bytes and its name.
Exit codes: 0 listed, 2 the backups folder cannot be read, 4 the diary is open in the diary
program, 64 usage.
)"},
    {"restore", R"(Usage: wrenfold-tool restore [--dir FOLDER] USER VERSION

Puts a kept version of USER's diary back as the diary file. VERSION is a name that
`wrenfold-tool backups` lists, or a day (YYYY-MM-DD: that day's newest version). The diary
file as it stands is kept as a version first; when that cannot be done nothing changes.
A sealed version asks for the password in force; one sealed under another password (kept
before a password change) says so, asks for its own password and which of the two is in
force from now on: "now" seals it anew under the password in force, "version" keeps its own
(the preferences take it). With --password-stdin the three answers are the first lines of
standard input.
Exit codes: 0 restored, 2 no such version or a failed write, 3 a password that does not
open, 4 the diary is open in the diary program, 64 usage.
)"},
}};

std::string_view commandHelp(std::string_view command) {
    for (const CommandHelp& help : CommandHelps) {
        if (help.name == command) {
            return help.text;
        }
    }
    // The general text stands for "not found" as well: runTool compares the result with
    // ProgramHelp to tell an unknown command. No row of the table may therefore carry this same
    // text.
    return ProgramHelp;
}

// The command line, taken apart.
struct Invocation {
    std::string command;
    // Empty when --dir is not given; runCommand then takes defaultDataFolder.
    std::string folder;
    std::string format;
    // Kept apart from format, so that an empty value still counts as given: runTool asks whether
    // the option stood there, exportDiary whether its value names a format.
    bool formatGiven = false;
    bool passwordStdin = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> operands;
};

// Takes the command line apart as every GNU program does (getopt_long): options may stand
// before and after the command and the operands, long ones may be shortened while they stay
// unambiguous, take their value as "--dir FOLDER" or "--dir=FOLDER", and "--" ends them.
std::optional<std::string> parse(const std::vector<std::string>& args, Invocation& call) {
    // The long options without a short form start at 256, beyond every character code, so they
    // cannot collide with 'h', ':', '?' or the 1 that getopt_long returns for an operand.
    enum : int { Dir = 256, Format, PasswordStdin, Version };
    static const option Options[] = {
        {"dir", required_argument, nullptr, Dir},
        {"format", required_argument, nullptr, Format},
        {"password-stdin", no_argument, nullptr, PasswordStdin},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, Version},
        {nullptr, 0, nullptr, 0},
    };
    // getopt_long expects the program's name in first place. words must not grow once argv is
    // filled, because argv points into its strings, and a reallocation would leave those pointers
    // dangling.
    std::vector<std::string> words{"wrenfold-tool"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    // The first operand met is the command and the later ones are its operands: "check anna" gives
    // the command check and the single operand anna, wherever the options stand between them.
    const auto operand = [&](const char* word) {
        (call.command.empty() ? call.command : call.operands.emplace_back()) = word;
    };
    // "-": operands come back in their place, whatever POSIXLY_CORRECT says; ":": a missing
    // value is told apart from an unknown option. optind 0 starts the scan afresh.
    opterr = 0;
    optind = 0;
    for (;;) {
        const int found = ::getopt_long(argc, argv.data(), "-:h", Options, nullptr);
        if (found == -1) {
            break;
        }
        // The word the scan has just passed, for the messages below. With "--dir" as the last word
        // optind equals argc, so this is words[argc - 1], "--dir" itself.
        const std::string given = optind > 0 && optind <= argc ? words[optind - 1] : "";
        switch (found) {
        case 1:
            operand(optarg);
            break;
        case Dir:
            call.folder = optarg;
            break;
        case Format:
            call.format = optarg;
            call.formatGiven = true;
            break;
        case PasswordStdin:
            call.passwordStdin = true;
            break;
        case 'h':
            call.help = true;
            break;
        case Version:
            call.version = true;
            break;
        case ':':
            return "option " + given + " needs a value";
        // A long option is named without its value: "--colour=red" is told as "unknown option
        // --colour". For a short one optopt holds the letter, so "-x" is told as "-x".
        default:
            return "unknown option " + (given.starts_with("--")
                                            ? given.substr(0, given.find('='))
                                            : "-" + std::string(1, static_cast<char>(optopt)));
        }
    }
    // After "--" the scan ends with optind at the next word, and the rest are operands even with a
    // leading dash: "export --format md -- anna -out.md" yields the operands anna and -out.md.
    for (int i = optind; i < argc; ++i) {
        operand(argv[static_cast<std::size_t>(i)]);
    }
    return std::nullopt;
}

// The files of one user in one folder.
struct UserFiles {
    std::string folder;
    std::string user;
    std::string diary;
    std::string prefs;
    std::string lock;
};

// user must be the spelling the files already have, which runCommand gets from
// ExistingUserFileName; the three names differ in their ending alone.
UserFiles userFiles(FileSystem& files, const std::string& folder, const std::string& user) {
    return {folder, user, files.join(folder, user + std::string(DiaryFileEnding)),
            files.join(folder, user + std::string(PreferencesFileEnding)),
            files.join(folder, user + std::string(LockFileEnding))};
}

#ifndef _WIN32
// What stands at a path that is not a file, in words.
std::string kindOf(mode_t mode) {
    return S_ISFIFO(mode)                   ? "a named pipe"
           : S_ISDIR(mode)                  ? "a folder"
           : S_ISLNK(mode)                  ? "a symbolic link"
           : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
           : S_ISSOCK(mode)                 ? "a socket"
                                            : "something other than a file";
}
#endif

// Holds the user's lock for as long as it lives, or tells that the diary program holds it.
class LockHold {
public:
#ifndef _WIN32
    // Closing the descriptor also gives up the flock taken on it. A hold that found no lock file
    // has fd_ still at -1 and nothing to close.
    ~LockHold() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A reader's hold: a lock file that is not there is not made (nothing holds it), so the
    // folder stays as it was.
    bool holdForReading(const std::string& path, std::string& problem, bool& heldElsewhere) {
        // Never blocking on the open (a named pipe would wait for a writer for ever) and never
        // through a link: what stands there must be a file, as the program's own lock is.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat info {};
        // errno is read right after the open, before another call can change it.
        if (fd_ < 0 && errno == ENOENT) {
            return true;
        }
        // An open that fails still has to be explained. O_NOFOLLOW refuses a symbolic link, so
        // lstat looks at the path itself and the message can say "a symbolic link"; a folder or a
        // named pipe does open here and is told apart by fstat.
        const bool examined =
            fd_ >= 0 ? ::fstat(fd_, &info) == 0 : ::lstat(path.c_str(), &info) == 0;
        if (examined && !S_ISREG(info.st_mode)) {
            problem =
                "the lock file " + path + " is " + kindOf(info.st_mode) + ", not a file; remove it";
            return false;
        }
        if (fd_ < 0 || !examined) {
            problem = "cannot open the lock file " + path;
            return false;
        }
        // A shared lock lets several readers work side by side but not next to an exclusive
        // holder. LOCK_NB returns at once in that case with EWOULDBLOCK, and this one error counts
        // as held elsewhere (Locked); any other failure makes runCommand return Unreadable.
        if (::flock(fd_, LOCK_SH | LOCK_NB) != 0) {
            heldElsewhere = errno == EWOULDBLOCK;
            problem = heldElsewhere ? "the diary is open in the diary program (" + path +
                                          " is held); close it first"
                                    : "cannot lock " + path;
            return false;
        }
        return true;
    }
#else
    bool holdForReading(const std::string&, std::string&, bool&) {
        return true;
    }
#endif
    // A writer's hold: the program's own lock, taken as the program takes it.
    bool holdForWriting(FileSystem& files, const std::string& path, std::string& problem,
                        bool& heldElsewhere) {
        // tryLock tells its two kinds of failure apart through heldElsewhere: someone else holds
        // the lock, or it could not be taken at all, in which case status has the reason.
        Status status;
        lock_ = files.tryLock(path, status, heldElsewhere);
        if (!lock_) {
            problem = heldElsewhere ? "the diary is open in the diary program (" + path +
                                          " is held); close it first"
                                    : status.message();
        }
        return lock_ != nullptr;
    }

private:
    // At most one of the two is set: fd_ by a reader's hold, lock_ by a writer's.
    int fd_ = -1;
    std::unique_ptr<FileLock> lock_;
};

// A password as typed, folded as the program folds it now and as earlier versions folded it
// (empty when the two agree).
struct TypedPassword {
    // folded is what new keys and verifiers are made from; earlier serves only to open or accept
    // what was made before.
    SecretBytes folded;
    SecretBytes earlier;
};

// Unlocks the sealed file's key with the password as folded now, or else as earlier versions
// folded it (a diary they sealed). earlierFolding says which one opened it.
sealed::OpenStatus unlockTyped(std::string_view bytes, const TypedPassword& password,
                               sealed::DataKey& key, std::string& detail,
                               bool* earlierFolding = nullptr) {
    // The earlier folding is tried on WrongPassword alone: a damaged file or another failure would
    // not be mended by a second password, and its status and detail must reach the caller. Each
    // try derives a key, which is slow by design, so an empty earlier saves the second one.
    sealed::OpenStatus status = sealed::unlock(bytes, password.folded, key, detail);
    const bool earlier = status == sealed::OpenStatus::WrongPassword && !password.earlier.empty();
    if (earlier) {
        status = sealed::unlock(bytes, password.earlier, key, detail);
    }
    // The flag says that the earlier folding was the last one tried, also when it failed. It tells
    // which one opened the file only together with the status Opened.
    if (earlierFolding != nullptr) {
        *earlierFolding = earlier;
    }
    return status;
}

std::optional<TypedPassword> readPassword(bool fromStdin, std::ostream& err,
                                          std::string_view prompt = "Password: ") {
    std::string typed;
    if (fromStdin) {
        // A missing line is an error, while an empty line is taken as an empty password. Each call
        // reads the next line, which is how restore gets its two passwords and its answer one
        // after another from one input.
        if (!std::getline(std::cin, typed) && typed.empty()) {
            err << "wrenfold-tool: no password on standard input\n";
            return std::nullopt;
        }
    } else {
#ifndef _WIN32
        if (::isatty(STDIN_FILENO) == 0) {
            err << "wrenfold-tool: the diary is sealed: give its password on a terminal or with "
                   "--password-stdin\n";
            return std::nullopt;
        }
        termios saved{};
        // When the terminal's settings cannot be read there is nothing to restore later, so echo
        // is left alone and the password is still asked for.
        const bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
        if (quiet) {
            termios silent = saved;
            silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
        }
        // The prompt goes to err, so that output redirected from standard output does not contain
        // it.
        err << prompt << std::flush;
        std::getline(std::cin, typed);
        if (quiet) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        }
        // With echo off the user's Enter is not shown either; this ends the prompt's line.
        err << "\n";
#else
        err << "wrenfold-tool: give the password with --password-stdin\n";
        return std::nullopt;
#endif
    }
    // Input with Windows line ends leaves a carriage return after getline: "fuzz\r" must be the
    // same password as "fuzz".
    if (!typed.empty() && typed.back() == '\r') {
        typed.pop_back();
    }
    std::string folded = foldPassword(typed);
    std::string earlier = foldCase(typed);
    TypedPassword password{SecretBytes::copyOf(folded),
                           earlier == folded ? SecretBytes() : SecretBytes::copyOf(earlier)};
    for (std::string* text : {&typed, &folded, &earlier}) {
        std::fill(text->begin(), text->end(), '\0');
    }
    return password;
}

// The user's preferences as the program reads them, with no host to tell and no clock;
// keepCopy as GetPreferences takes it (a damaged file kept beside itself).
struct ReadPreferences {
    AppState state;
    StorageState store;
};
std::unique_ptr<ReadPreferences> readPreferences(FileSystem& files, const UserFiles& user,
                                                 bool keepCopy) {
    auto prefs = std::make_unique<ReadPreferences>();
    // The path has to be set before GetPreferences, which finds the file through the state.
    prefs->state.PrefsPath = user.prefs;
    struct NoClock final : Clock {
        std::string longDateToday() override { return {}; }
        std::string longDateForm(const std::string& text) override { return text; }
    } clock;
    SilentStorageHost host;
    // The context borrows the clock and the host, which end with this function. The state and the
    // store belong to prefs, so what the read found stays with the caller.
    StorageContext context{prefs->state, files, clock, host, windows1252(), nullptr, &prefs->store};
    GetPreferences(context, keepCopy);
    return prefs;
}

// The preferences as the program reads them, for their password test.
std::unique_ptr<ReadPreferences> preferencesOf(FileSystem& files, const UserFiles& user) {
    // A user without a preferences file gets an empty state and an empty store. There is then no
    // stored password for preferencesAccept to match in its own comparison.
    std::error_code error;
    if (!std::filesystem::exists(user.prefs, error)) {
        auto prefs = std::make_unique<ReadPreferences>();
        prefs->state.PrefsPath = user.prefs;
        return prefs;
    }
    return readPreferences(files, user, true);
}

// Whether the preferences accept the password (the diary program's rule, CheckPreferencesPassword).
bool preferencesAccept(const ReadPreferences& read, const TypedPassword& password) {
    const AppState& prefs = read.state;
    // The stored password is compared both as its raw bytes and decoded from Windows-1252, because
    // the typed one comes in the terminal's encoding: a letter beyond ASCII may match in one form
    // and not in the other.
    std::string stored;
    windows1252().decode(prefs.Password, stored);
    // An empty stored password never counts as a match here; otherwise an empty typed line would
    // be accepted by preferences that hold none. The result is handed on as one input to
    // CheckPreferencesPassword, which has the last word.
    const bool classic =
        !prefs.Password.empty() &&
        (foldPassword(prefs.Password) == password.folded.view() ||
         foldPassword(stored) == password.folded.view() ||
         (!password.earlier.empty() && foldCase(stored) == password.earlier.view()));
    std::fill(stored.begin(), stored.end(), '\0');
    if (CheckPreferencesPassword(read.store, password.folded, classic) == PrefsCheck::Matches) {
        return true;
    }
    // The verifier may have been made from the earlier folding, so that one is tried too, with
    // false for the plain comparison since that was already made above. Without a verifier there
    // is nothing more to try.
    return !password.earlier.empty() && !read.store.PasswordVerifier.empty() &&
           CheckPreferencesPassword(read.store, password.earlier, false) == PrefsCheck::Matches;
}

// The diary as read: its form, its pages and what damage was found.
struct ReadOutcome {
    // The exit code the command may end with; read holds the pages only when it is Whole. problem
    // can be empty beside another code: after a password that could not be read, readPassword has
    // already told why.
    int code = Whole;
    std::string problem;
    bool sealed = false;
    DiaryReadResult read;
};

std::vector<std::string> damageNames(const DiaryDamage& damage) {
    // check calls a diary whole when this list yields no name, so a new kind of damage needs a row
    // here or check would pass over it. The order of the rows is the order in which the findings
    // are printed.
    const std::array<std::pair<bool, const char*>, 10> all{{
        {damage.lastEntryCutShort, "the last page is cut short"},
        {damage.emptyLinesAtEnd, "empty lines after the last page"},
        {damage.undecipherableLines, "lines that cannot be deciphered"},
        {damage.noEntry, "not a single page"},
        {damage.damagedTerminator, "a page's end line is damaged"},
        {damage.misshapenEntry, "an enciphered page of the wrong number of lines"},
        {damage.damagedMarker, "the first line is damaged"},
        {damage.mixedLineEnds, "line ends of more than one kind"},
        {damage.invalidText, "bytes that are not UTF-8"},
        {damage.overlongLine, "a line too long to be read, and nothing after it"},
    }};
    std::vector<std::string> names;
    for (const auto& [found, name] : all) {
        if (found) {
            names.emplace_back(name);
        }
    }
    return names;
}

// Goes from the cheapest question to the dearest: does the file exist, does it fit in memory, can
// it be read, is it sealed. Each failure returns at once with a code and a text, and the caller
// decides where the text is printed.
ReadOutcome readDiary(FileSystem& files, const UserFiles& user, bool passwordStdin,
                      std::ostream& err) {
    ReadOutcome outcome;
    std::error_code error;
    if (!std::filesystem::exists(user.diary, error)) {
        outcome.code = Unreadable;
        outcome.problem = "there is no diary " + user.diary;
        return outcome;
    }
    // Asked before readFile, which would need memory for the whole file; the size alone is enough
    // to refuse it with a message.
    if (const FileIdentity diary = files.identify(user.diary); DiaryTooLargeToRead(diary.size)) {
        outcome.code = Unreadable;
        outcome.problem = "the diary " + user.diary + " (" + std::to_string(diary.size) +
                          " bytes) is more than this machine's memory can read";
        return outcome;
    }
    std::string bytes;
    if (const Status status = files.readFile(user.diary, bytes); !status) {
        outcome.code = Unreadable;
        outcome.problem = status.message();
        return outcome;
    }
    // The window's rule: a damaged first line before a key derivation line is a sealed file.
    if (sealed::looksSealedOrDamaged(bytes)) {
        // Set before the password is asked, so that check can still say "form: sealed" when the
        // file does not open.
        outcome.sealed = true;
        std::optional<TypedPassword> password = readPassword(passwordStdin, err);
        if (!password) {
            outcome.code = Usage;
            return outcome;
        }
        // Opening takes two steps: unlock gets the key out of the header with the password,
        // openWith then checks and deciphers the pages with that key. The result of the second
        // replaces the first, so the switch below treats a failure of either alike.
        sealed::DataKey key;
        std::string detail;
        sealed::OpenStatus status = unlockTyped(bytes, *password, key, detail);
        sealed::OpenResult opened;
        if (status == sealed::OpenStatus::Opened) {
            opened = sealed::openWith(bytes, key);
            status = opened.status;
            detail = opened.detail;
        }
        switch (status) {
        case sealed::OpenStatus::Opened:
            // From here on bytes holds the opened text, so ReadDiary is called the same way for
            // sealed and unsealed diaries.
            bytes = std::move(opened.plain);
            break;
        case sealed::OpenStatus::WrongPassword:
            // The preferences serve as a second witness. If they accept the password, the user has
            // typed it correctly and the file is at fault, so the code is Damaged and not
            // WrongPassword; asking the user to try again would lead nowhere.
            if (preferencesAccept(*preferencesOf(files, user), *password)) {
                outcome.code = Damaged;
                outcome.problem =
                    "the sealed diary does not open with this password, which the preferences "
                    "accept: the lines that hold its key are damaged, or it was sealed with "
                    "another password (a password change cut short)";
                return outcome;
            }
            outcome.code = WrongPassword;
            outcome.problem = "the sealed diary does not open with this password";
            return outcome;
        case sealed::OpenStatus::Damaged:
        case sealed::OpenStatus::NotSealed:
            outcome.code = Damaged;
            outcome.problem = "the sealed diary is damaged: " + detail;
            return outcome;
        default:
            outcome.code = Unreadable;
            outcome.problem = std::string(sealed::describe(status)) + ": " + detail;
            return outcome;
        }
    }
    outcome.read = ReadDiary(bytes);
    return outcome;
}

// Sealing and enciphering are told separately, since a sealed file holds a diary with a form of
// its own: a sealed diary whose text is not enciphered reads "sealed, plain", with ", UTF-8" added
// where it applies.
std::string formName(const ReadOutcome& diary) {
    std::string form = diary.sealed ? "sealed, " : "";
    form += diary.read.enciphered ? "enciphered" : "plain";
    if (diary.read.utf8) {
        form += ", UTF-8";
    }
    return form;
}

// The preferences file read as the program reads it, into a state of its own; true when whole.
bool preferencesWhole(FileSystem& files, const UserFiles& user, std::ostream& out) {
    std::error_code error;
    // A missing file counts as whole: it is no damage, and a diary without preferences must not
    // make check end with code 1.
    if (!std::filesystem::exists(user.prefs, error)) {
        out << "preferences: none (the diary program writes them at its next run)\n";
        return true;
    }
    // check writes nothing, not even a copy
    const std::unique_ptr<ReadPreferences> read = readPreferences(files, user, false);
    const AppState* state = &read->state;
    out << "preferences: " << (read->store.PrefsDamaged ? "damaged" : "whole") << ", "
        << (state->EncipherOn ? "enciphered" : "plain") << "\n";
    return !read->store.PrefsDamaged;
}

std::string dateShown(const std::string& date) {
    return date.empty() ? "(no date)" : date;
}

int check(FileSystem& files, const UserFiles& user, const Invocation& call, std::ostream& out,
          std::ostream& err) {
    const ReadOutcome diary = readDiary(files, user, call.passwordStdin, err);
    out << "diary: " << user.diary << "\n";
    // Without readable pages there is nothing further to tell, and the preferences are not looked
    // at. The form is left out for Usage, where no password was given and the file was not
    // examined beyond its first look.
    if (diary.code != Whole) {
        if (diary.sealed && diary.code != Usage) {
            out << "form: sealed\n";
        }
        if (!diary.problem.empty()) {
            out << "damage: " << diary.problem << "\n";
        }
        return diary.code;
    }
    const std::vector<DiaryEntry>& pages = diary.read.entries;
    out << "form: " << formName(diary) << "\n";
    out << "pages: " << pages.size() << "\n";
    if (!pages.empty()) {
        out << "first date: " << dateShown(pages.front().DateText) << "\n";
        out << "last date: " << dateShown(pages.back().DateText) << "\n";
    }
    const std::vector<std::string> damage = damageNames(diary.read.damage);
    for (const std::string& found : damage) {
        out << "damage: " << found << "\n";
    }
    // Called on its own line and not inside the condition below: with a damaged diary the && would
    // skip the call, and the line about the preferences would be missing from the output.
    const bool prefsWhole = preferencesWhole(files, user, out);
    const bool whole = damage.empty() && prefsWhole;
    out << (whole ? "whole\n" : "damaged\n");
    return whole ? Whole : Damaged;
}

int exportDiary(FileSystem& files, const UserFiles& user, const Invocation& call, std::ostream& out,
                std::ostream& err) {
    // Checked before the diary is read, so that a misspelt format does not first cost the user a
    // password.
    const std::optional<exporting::Format> format = exporting::formatNamed(call.format);
    if (!format) {
        err << "wrenfold-tool: --format must be md, html, json or txt\n";
        return Usage;
    }
    ReadOutcome diary = readDiary(files, user, call.passwordStdin, err);
    if (diary.code != Whole) {
        if (!diary.problem.empty()) {
            err << "wrenfold-tool: " << diary.problem << "\n";
        }
        // Exit code 1 belongs to check. For an export a diary that cannot be opened is a failure,
        // so Damaged becomes Unreadable; the other codes pass through.
        return diary.code == Damaged ? Unreadable : diary.code;
    }
    // Damage inside a diary that was read does not stop the export: the pages found are written
    // and the command still ends with Whole, with this line on err as the sign that some may be
    // missing.
    if (diary.read.damage.any()) {
        err << "wrenfold-tool: the diary is damaged; exporting the pages that can be read\n";
    }
    auto state = std::make_unique<AppState>();
    // The export is given the user's own paths along with the pages, so that it knows which files
    // OUTPUT must not replace.
    state->DiaryPath = user.diary;
    state->PrefsPath = user.prefs;
    state->TempPath = files.join(user.folder, "temp.tmp");
    state->UserName = user.user; // the export refuses the user's lock and versions too
    state->Entries = std::move(diary.read.entries);
    // Taken from the moved list, not from diary.read.entries, which has just been given away.
    state->EntryCount = static_cast<std::int32_t>(state->Entries.size());
    exporting::Options options;
    options.format = *format;
    options.title = user.user;
    // isoDateOf gives an empty string for a date it cannot read; the export wants that said as an
    // absent value.
    options.isoDateOf = [](const std::string& text) -> std::optional<std::string> {
        std::string iso = isoDateOf(text);
        return iso.empty() ? std::nullopt : std::optional<std::string>(std::move(iso));
    };
    const std::string& output = call.operands[1];
    const exporting::Outcome outcome = exporting::exportToFile(files, output, *state, options);
    if (!outcome.done()) {
        err << "wrenfold-tool: " << outcome.status.message() << "\n";
        return Unreadable;
    }
    out << "exported " << state->EntryCount << " pages to " << output << "\n";
    return Whole;
}

Status listVersions(FileSystem& files, const UserFiles& user, std::vector<KeptVersion>& versions) {
    return ListBackups(files, user.folder, user.user, versions);
}

std::string baseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

int backups(FileSystem& files, const UserFiles& user, std::ostream& out, std::ostream& err) {
    std::vector<KeptVersion> versions;
    if (const Status status = listVersions(files, user, versions); !status) {
        err << "wrenfold-tool: " << status.message() << "\n";
        return Unreadable;
    }
    if (versions.empty()) {
        out << "no kept versions\n";
    }
    for (const KeptVersion& version : versions) {
        // A version that vanishes or cannot be examined after the listing shows "?" as its size;
        // with the error code file_size throws no exception and the other versions are still
        // listed.
        std::error_code error;
        const auto size = std::filesystem::file_size(version.path, error);
        out << version.date << "  " << (error ? std::string("?") : std::to_string(size)) << "  "
            << baseName(version.path) << "\n";
    }
    return Whole;
}

// The version VERSION names: its file name, or a day (that day's newest version).
const KeptVersion* findVersion(const std::vector<KeptVersion>& versions,
                               const std::string& wanted) {
    // A file name wins at once, while a day keeps the highest number seen: with versions 1, 3 and
    // 2 of one day the third is found, whatever their order in the list. The result points into
    // versions, which must outlive it and stay unchanged.
    const KeptVersion* found = nullptr;
    for (const KeptVersion& version : versions) {
        if (baseName(version.path) == wanted) {
            return &version;
        }
        if (version.date == wanted && (!found || version.number > found->number)) {
            found = &version;
        }
    }
    return found;
}

// What restoring a sealed version takes besides putting the file back: a version sealed under
// another password than the one in force is either sealed anew under the one in force
// (resealed holds the file) or restored with its own, which the preferences then take.
struct SealedRestore {
    // Empty when the version's file is put back as it is. It can be set together with
    // takeVersionPassword: the version then keeps its password, but its key is wrapped anew.
    std::string resealed;
    // When true, the preferences are changed after the diary, with versionPassword and versionKey.
    bool takeVersionPassword = false;
    SecretBytes versionPassword;
    sealed::DataKey versionKey;
};

// A line typed in answer (echoed); empty when there is none.
std::string answerLine(std::string_view question, std::ostream& err) {
    // Asked on err like the passwords, so that standard output carries results alone.
    err << question << std::flush;
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

// For a sealed version: asks the password in force, and when the version does not open with
// it, says so, asks the version's own password and which of the two is to be in force from now
// on. Whole when the restore may go on (plan says what more it does).
int planSealedRestore(FileSystem& files, const UserFiles& user, const KeptVersion& version,
                      bool passwordStdin, std::ostream& out, std::ostream& err,
                      SealedRestore& plan) {
    // Nothing on disk is replaced in this function: it fills plan, and each refusal returns before
    // restore has begun to change the diary, which is why the messages can say that nothing was
    // restored.
    std::string bytes;
    if (const Status read = files.readFile(version.path, bytes); !read) {
        err << "wrenfold-tool: " << read.message() << "\n";
        return Unreadable;
    }
    // A version that is not sealed needs no password; the plan stays empty and restore just puts
    // the file back.
    if (!sealed::looksSealed(bytes)) {
        return Whole;
    }
    const std::unique_ptr<ReadPreferences> prefs = preferencesOf(files, user);
    std::optional<TypedPassword> current =
        readPassword(passwordStdin, err, "The password in force now: ");
    if (!current) {
        return Usage;
    }
    // The password in force: the one the preferences accept, or else the one that opens the
    // diary as it stands.
    const auto opensTheDiary = [&] {
        // The header is enough to try a password, so only the first HeaderReadSize bytes of the
        // diary are read. A missing or unreadable diary simply gives false.
        std::string start;
        sealed::DataKey diaryKey;
        std::string why;
        return files.readFileStart(user.diary, sealed::HeaderReadSize, start).ok() &&
               sealed::unlock(start, current->folded, diaryKey, why) == sealed::OpenStatus::Opened;
    };
    // The preferences are asked first and the diary only when they refuse. The second test keeps
    // restore possible when the preferences are missing or damaged but the user does know the
    // password of the present diary.
    if (!preferencesAccept(*prefs, *current) && !opensTheDiary()) {
        err << "wrenfold-tool: that is not the password in force (the preferences do not accept "
               "it); nothing was restored\n";
        return WrongPassword;
    }
    sealed::DataKey key;
    std::string detail;
    sealed::OpenStatus status = unlockTyped(bytes, *current, key, detail);
    if (status == sealed::OpenStatus::Opened) {
        return Whole; // sealed under the password in force
    }
    // Only a wrong password leads on to the question for the version's own one; with damage or any
    // other failure a second password would not help.
    if (status != sealed::OpenStatus::WrongPassword) {
        err << "wrenfold-tool: the version cannot be opened (" << sealed::describe(status) << ": "
            << detail << "); nothing was restored\n";
        return Unreadable;
    }
    out << "The version " << baseName(version.path)
        << " is sealed under another password than the one in force now (it was kept before a "
           "password change).\n";
    std::optional<TypedPassword> own = readPassword(passwordStdin, err, "The version's password: ");
    if (!own) {
        return Usage;
    }
    bool earlierFolding = false;
    // The key goes straight into plan, since the preferences need it later if the user keeps the
    // version's password.
    status = unlockTyped(bytes, *own, plan.versionKey, detail, &earlierFolding);
    if (status != sealed::OpenStatus::Opened) {
        err << "wrenfold-tool: the version does not open with that password; nothing was "
               "restored\n";
        return WrongPassword;
    }
    // An opened header does not prove the pages: they are opened as well, so that a damaged
    // version is refused before it takes the diary's place. The text is also what "now" seals
    // anew.
    sealed::OpenResult opened = sealed::openWith(bytes, plan.versionKey);
    if (!opened.ok()) {
        std::fill(opened.plain.begin(), opened.plain.end(), '\0');
        err << "wrenfold-tool: the version is damaged (" << opened.detail
            << "); nothing was restored\n";
        return Unreadable;
    }
    // The answer must be exactly "now" or "version"; an empty line or any other spelling ends the
    // restore, so no password comes into force by default.
    const std::string choice =
        answerLine("Which password from now on: the one in force now (now) or the version's "
                   "(version)? ",
                   err);
    if (choice == "now") {
        // A new key is made for the password in force and the version's text sealed with it. The
        // result waits in plan.resealed until the version itself has been put back.
        sealed::DataKey fresh;
        if (sealed::makeDataKey(current->folded, sealed::DefaultParams, fresh, detail) !=
            sealed::OpenStatus::Opened) {
            err << "wrenfold-tool: " << detail << "; nothing was restored\n";
            std::fill(opened.plain.begin(), opened.plain.end(), '\0');
            return Unreadable;
        }
        plan.resealed = sealed::sealWith(opened.plain, fresh);
    } else if (choice == "version") {
        plan.takeVersionPassword = true;
        plan.versionPassword = std::move(own->folded);
        if (earlierFolding) {
            // Wrapped again under the password folded as now, so that it is the one in force.
            sealed::DataKey now;
            if (sealed::rewrapKey(plan.versionKey, plan.versionPassword, sealed::DefaultParams, now,
                                  detail) == sealed::OpenStatus::Opened) {
                // Only the header changes: the new one is put before the old file's remainder. If
                // the old header took 300 bytes, the remainder starts at byte 300, and the sealed
                // pages are carried over without being sealed again.
                plan.resealed = now.header + bytes.substr(plan.versionKey.header.size());
                plan.versionKey = std::move(now);
            }
        }
    } else {
        std::fill(opened.plain.begin(), opened.plain.end(), '\0');
        err << "wrenfold-tool: answer now or version; nothing was restored\n";
        return Usage;
    }
    std::fill(opened.plain.begin(), opened.plain.end(), '\0');
    return Whole;
}

// The preferences given the version's password (its verifier, and the tag of its key).
bool takeVersionPassword(FileSystem& files, const UserFiles& user, SealedRestore& plan,
                         std::ostream& err) {
    // The whole preferences are read, given the new password and written back, so that the user's
    // other settings survive.
    auto state = std::make_unique<AppState>();
    state->UserName = user.user;
    state->PrefsPath = user.prefs;
    state->DiaryPath = user.diary;
    struct NoClock final : Clock {
        std::string longDateToday() override { return {}; }
        std::string longDateForm(const std::string& text) override { return text; }
    } clock;
    struct ToldHost final : SilentStorageHost {
        explicit ToldHost(std::ostream& to) : err(to) {}
        void warn(const std::string& message) override {
            err << "wrenfold-tool: " << message << "\n";
        }
        std::ostream& err;
    } host(err);
    SealedKeyring keyring;
    StorageContext context{*state, files, clock, host, windows1252(), &keyring};
    const FormPreferences forms = GetPreferences(context);
    // The password and the key are moved out of plan, which is of no use for them after this call.
    keyring.password = std::move(plan.versionPassword);
    keyring.dataKey = std::move(plan.versionKey);
    // Set after GetPreferences, which works on the same store and could otherwise overwrite them.
    // They tell the save that the diary is sealed and that the stored verifier no longer fits the
    // password in the keyring.
    context.store.DiarySealed = true;
    context.store.VerifierStale = true;
    // Preferences without the choice to seal still take the password through the state, so it is
    // put there too; otherwise the old one would be saved again.
    if (!forms.sealChoice) {
        state->Password = std::string(keyring.password.view());
    }
    return SavePreferences(context, forms);
}

// Works in a fixed order: find the version, settle the passwords, put the file back, seal it anew
// if planned, and change the preferences last. A failure thus leaves the preferences with the old
// password until the diary is in its final form.
int restore(FileSystem& files, const UserFiles& user, const Invocation& call, std::ostream& out,
            std::ostream& err) {
    std::vector<KeptVersion> versions;
    if (const Status status = listVersions(files, user, versions); !status) {
        err << "wrenfold-tool: " << status.message() << "\n";
        return Unreadable;
    }
    const KeptVersion* version = findVersion(versions, call.operands[1]);
    if (!version) {
        err << "wrenfold-tool: no kept version " << call.operands[1]
            << " (wrenfold-tool backups lists them)\n";
        return Unreadable;
    }
    SealedRestore plan;
    if (const int code =
            planSealedRestore(files, user, *version, call.passwordStdin, out, err, plan);
        code != Whole) {
        return code;
    }
    // The two overridden functions are not used here; the object exists for isoDateToday, which
    // Clock provides and which dates the copy of the present diary.
    struct TodayClock final : Clock {
        std::string longDateToday() override { return {}; }
        std::string longDateForm(const std::string& text) override { return text; }
    } clock;
    std::string keptPath;
    const Status status =
        RestoreBackup(files, user.diary, user.user, *version, clock.isoDateToday(), keptPath);
    if (!status) {
        err << "wrenfold-tool: " << status.message() << "\n";
        return Unreadable;
    }
    // An empty path means that no copy was made of the present diary, so there is none to name.
    if (!keptPath.empty()) {
        out << "kept the diary as it stood as " << baseName(keptPath) << "\n";
    }
    out << "restored " << baseName(version->path) << "\n";
    if (!plan.resealed.empty()) {
        // The version is already in place under its own password, so a failure here leaves a diary
        // that still opens with that one, as the message says.
        if (const Status written = files.replaceFileAtomically(user.diary, plan.resealed);
            !written) {
            err << "wrenfold-tool: the version was restored under its own password, but could "
                   "not be sealed anew: "
                << written.message() << "\n";
            return Unreadable;
        }
        out << (plan.takeVersionPassword ? "its key is wrapped under its password folded as now\n"
                                         : "sealed anew under the password in force\n");
    }
    if (plan.takeVersionPassword) {
        if (!takeVersionPassword(files, user, plan, err)) {
            err << "wrenfold-tool: the preferences still hold the password in force before; sign "
                   "in with the version's password, and Wrenfold puts them right\n";
            return Unreadable;
        }
        out << "the version's password is in force from now on\n";
    }
    return Whole;
}

// runTool compares this with the operands found, so that later code may use operands[0], and for
// these two commands operands[1], without asking again.
std::size_t operandsOf(const std::string& command) {
    return command == "export" || command == "restore" ? 2 : 1;
}

int runCommand(const Invocation& call, std::ostream& out, std::ostream& err) {
    // A folder given with --dir wins over the environment, and an empty value counts as not given.
    std::string folder = call.folder.empty() ? defaultDataFolder() : call.folder;
    if (folder.empty()) {
        err << "wrenfold-tool: cannot tell the data folder (no HOME): give --dir\n";
        return Usage;
    }
    std::unique_ptr<FileSystem> files = makeNativeFileSystem();
    // The diary program's rule, and the files it would open for the name.
    const std::string& typed = call.operands[0];
    // The name becomes part of file names, so it is checked before any path is built from it.
    if (const std::string problem = UserNameProblem(typed, *files, folder); !problem.empty()) {
        err << "wrenfold-tool: " << problem << "\n";
        return Usage;
    }
    const UserFiles paths = userFiles(*files, folder, ExistingUserFileName(typed, *files, folder));

    // Declared here so that the lock is held until the command has returned; in a narrower scope
    // it would be let go before the files are read.
    LockHold hold;
    std::string problem;
    bool heldElsewhere = false;
    // Only restore changes the diary and takes the writer's lock; the others take the reader's,
    // which makes no lock file.
    const bool held = call.command == "restore"
                          ? hold.holdForWriting(*files, paths.lock, problem, heldElsewhere)
                          : hold.holdForReading(paths.lock, problem, heldElsewhere);
    if (!held) {
        err << "wrenfold-tool: " << problem << "\n";
        return heldElsewhere ? Locked : Unreadable;
    }
    if (call.command == "check") {
        // Reading the preferences as the program does would make the file private: check
        // leaves every file as it found it, its mode too.
        ReadOnlyFileSystem readOnly(*files);
        return check(readOnly, paths, call, out, err);
    }
    if (call.command == "export") {
        return exportDiary(*files, paths, call, out, err);
    }
    if (call.command == "backups") {
        return backups(*files, paths, out, err);
    }
    // What is left is restore, because runTool lets no name through that is missing from
    // CommandHelps. A new command without a branch above would end up here.
    return restore(*files, paths, call, out, err);
}

// Gives 1 to 12, or 0 when no month fits. Any beginning of three letters or more will do: "sep"
// and "sept" are 9, "mar" is 3 and "may" is 5, while "ma" is too short to tell. The word must
// already be in lower case.
int monthNamed(std::string_view word) {
    static constexpr std::array<std::string_view, 12> Months{
        "january", "february", "march",     "april",   "may",      "june",
        "july",    "august",   "september", "october", "november", "december"};
    for (std::size_t m = 0; m < Months.size(); ++m) {
        if (word.size() >= 3 && Months[m].starts_with(word)) {
            return static_cast<int>(m) + 1;
        }
    }
    return 0;
}

bool validDay(int year, int month, int day) {
    static constexpr std::array<int, 12> Lengths{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month's range is tested before it is used as an index; the order of these conditions
    // keeps the table from being read outside its twelve entries.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > Lengths[static_cast<std::size_t>(month - 1)]) {
        return false;
    }
    // February has 29 days in the table and the leap rule takes the last one away: 29 February is
    // valid in 2024 and 2000, but not in 2023 or 1900.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

std::string isoOf(int year, int month, int day) {
    // Every date passes through here, so a day that does not exist becomes an empty string: 2025,
    // 2, 30 gives nothing, 2025, 3, 7 gives "2025-03-07".
    if (!validDay(year, month, day)) {
        return {};
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

} // namespace

// The first of the three variables that is usable decides; one that is set but empty is passed
// over like one that is missing. With none of them the result is empty, and runCommand asks for
// --dir.
std::string defaultDataFolder() {
    if (const char* data = std::getenv("WRENFOLD_DATA_DIR"); data && *data) {
        return data;
    }
    // A relative XDG_DATA_HOME is not valid and is passed over.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return std::string(xdg) + "/wrenfold";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home) + "/.local/share/wrenfold";
    }
    return {};
}

// The earlier folding of passwords: readPassword compares it with foldPassword, so a change here
// would shut out diaries sealed under it. isoDateOf also uses it to bring month names to lower
// case.
std::string foldCase(const std::string& text) {
    return LowerCase(text);
}

// Sorts the text into numbers and words and accepts two shapes: year-month-day in digits, or a
// named month with two numbers. "Monday, 3 March 2025" gives the numbers 3 and 2025 and the words
// monday and march, and so "2025-03-03". Anything else gives an empty string.
std::string isoDateOf(const std::string& dateText) {
    std::vector<std::string> words;
    std::vector<int> numbers;
    std::string word;
    const auto flush = [&] {
        if (word.empty()) {
            return;
        }
        if (std::isdigit(static_cast<unsigned char>(word[0]))) {
            // A run of more than four digits can be no year or day and might overflow stoi. It is
            // kept as -1 so that it still counts as a number, and validDay then refuses it: "March
            // 3, 20255" gives nothing.
            numbers.push_back(word.size() > 4 ? -1 : std::stoi(word));
        } else {
            words.push_back(foldCase(word));
        }
        word.clear();
    };
    int isoDashes = 0;
    // Runs of digits and runs of letters are the words; everything else parts them.
    const auto kind = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up count as letters, so that a UTF-8 name such as "März" stays one word
        // instead of falling apart at its second letter.
        return std::isdigit(byte) ? 1 : (std::isalpha(byte) || byte >= 0x80) ? 2 : 0;
    };
    for (const char c : dateText) {
        // A word ends at a separator and also where digits meet letters: "3March2025" is parted
        // into 3, March and 2025.
        if (kind(c) == 0 || (!word.empty() && kind(word[0]) != kind(c))) {
            flush();
        }
        if (kind(c) != 0) {
            word += c;
        } else {
            isoDashes += c == '-';
        }
    }
    // The last word has no separator after it and would be lost without this.
    flush();
    if (numbers.size() != 3 && numbers.size() != 2) {
        return {};
    }
    // With digits alone the order of day and month cannot be told, so only the form with the year
    // first and two dashes is read: "2025-03-04" is taken, "03-04-2025" is not.
    if (numbers.size() == 3 && words.empty() && isoDashes == 2 && numbers[0] >= 1000) {
        return isoOf(numbers[0], numbers[1], numbers[2]);
    }
    int month = 0;
    // Weekdays and other words yield 0 and are passed over; if several months are named, the last
    // one counts.
    for (const std::string& w : words) {
        if (const int m = monthNamed(w); m != 0) {
            month = m;
        }
    }
    if (month == 0 || numbers.size() != 2) {
        return {};
    }
    // "December 20, 2026" or "20 December 2026": the year is the four-digit number.
    const bool yearLast = numbers[1] >= 1000;
    // The number that is not the year is the day: "2025 March 3" has 2025 first, so numbers[1] is
    // the day.
    return yearLast ? isoOf(numbers[1], month, numbers[0]) : isoOf(numbers[0], month, numbers[1]);
}

int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Invocation call;
    const auto wrongCall = [&](const std::string& problem) {
        err << "wrenfold-tool: " << problem << "\n"
            << "Try 'wrenfold-tool --help' for more information.\n";
        return Usage;
    };
    if (const std::optional<std::string> problem = parse(args, call)) {
        return wrongCall(*problem);
    }
    // Help and version come before the checks on the command and its operands, so "export --help"
    // works without USER and OUTPUT. An unknown command with --help gets the general text.
    if (call.help) {
        out << commandHelp(call.command);
        return Whole;
    }
    if (call.version) {
        out << "wrenfold-tool (Wrenfold) " << build::Version << "\n";
        return Whole;
    }
    if (call.command.empty()) {
        return wrongCall("no command given");
    }
    if (commandHelp(call.command) == ProgramHelp) {
        return wrongCall("unknown command " + call.command);
    }
    // Besides telling the user, this count is what makes it valid for runCommand, exportDiary and
    // restore to index the operands.
    if (call.operands.size() != operandsOf(call.command)) {
        return wrongCall(
            call.command + " takes " +
            (operandsOf(call.command) == 2
                 ? std::string(call.command == "export" ? "USER and OUTPUT" : "USER and VERSION")
                 : std::string("USER")) +
            ", no more and no less");
    }
    // True in exactly two cases: export without --format, and another command with it. formatGiven
    // then says which of the two messages fits.
    if ((call.command == "export") != call.formatGiven) {
        return wrongCall(call.formatGiven ? "only export takes --format"
                                          : "export needs --format md|html|json|txt");
    }
    return runCommand(call, out, err);
}

} // namespace wrenfold::tool
