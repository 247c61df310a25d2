// The sealed envelope on the command line, for the interoperability test with an independent
// implementation (tests/storage/sealed_interop.py). The password is the first line of standard
// input, used as it is.
//   seal-tool seal <opslimit> <memlimit> <plain file> <sealed file>
//   seal-tool open <sealed file> <plain file>
//   seal-tool save-diary <folder> <opslimit> <memlimit>
//       a new sealed user anna in folder, through the program's own writing of the preferences
//       and save of the diary, with the book of bookPages() below
//   seal-tool fold
//       writes standard input (all of it) folded as the program folds passwords
//   seal-tool load-diary <folder>
//       signs in as anna and loads the diary as the program does; writes the book loaded to
//       standard output in the plain form (UTF-8, with the mark)
// Exit code 0 when done, 1 when the envelope refused (its status on standard error), 2 for a
// usage or file error.
#include "storage/AppState.h"
#include "storage/DiaryFile.h"
#include "storage/DiaryFormat.h"
#include "storage/PasswordFolding.h"
#include "storage/PreferencesFile.h"
#include "storage/SealedDiary.h"
#include "storage/SealedEnvelope.h"
#include "storage/SilentStorageHost.h"
#include "storage/StorageState.h"
#include "system/Clock.h"
#include "system/PosixFileSystem.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

using namespace wrenfold;

bool readFile(const char* path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return static_cast<bool>(in);
}

bool writeFile(const char* path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

SecretBytes readPassword() {
    std::string line;
    std::getline(std::cin, line);
    SecretBytes password = SecretBytes::copyOf(line);
    line.assign(line.size(), '\0');
    return password;
}

int sealCommand(char** argv) {
    std::string plain;
    if (!readFile(argv[4], plain)) {
        std::cerr << "cannot read " << argv[4] << "\n";
        return 2;
    }
    const sealed::KdfParams params{std::stoull(argv[2]), std::stoull(argv[3])};
    const sealed::SealResult sealedFile = sealed::seal(plain, readPassword(), params);
    if (!sealedFile.ok) {
        std::cerr << sealedFile.error << "\n";
        return 1;
    }
    return writeFile(argv[5], sealedFile.bytes) ? 0 : 2;
}

int openCommand(char** argv) {
    std::string bytes;
    if (!readFile(argv[2], bytes)) {
        std::cerr << "cannot read " << argv[2] << "\n";
        return 2;
    }
    const sealed::OpenResult opened = sealed::open(bytes, readPassword());
    if (!opened.ok()) {
        std::cerr << sealed::describe(opened.status) << ": " << opened.detail << "\n";
        return 1;
    }
    return writeFile(argv[3], opened.plain) ? 0 : 2;
}

class FixedDay final : public Clock {
public:
    std::string longDateToday() override { return "Tuesday, 5 March 2024"; }
    std::string longDateForm(const std::string& text) override { return text; }
    std::string isoDateToday() override { return "2024-03-05"; }
};

class ToldHost final : public SilentStorageHost {
public:
    void warn(const std::string& message) override { std::cerr << message << "\n"; }
};

// The book the save-diary command writes (the interoperability script knows it too).
std::vector<DiaryEntry> bookPages() {
    std::vector<DiaryEntry> book;
    for (int i = 1; i <= 3; ++i) {
        book.push_back({"Page " + std::to_string(i) +
                            ": caf\xC3\xA9 \xE2\x9C\x93 Zebrafinch\r\n"
                            "its second line",
                        "Monday, 4 March 2024", "memo " + std::to_string(i)});
    }
    book.push_back({"today's page", "Tuesday, 5 March 2024", "today"});
    return book;
}

struct ToolRun {
    AppState state;
    PosixFileSystem files;
    FixedDay clock;
    ToldHost host;
    SealedKeyring keyring;
    StorageContext context{state, files, clock, host, windows1252(), &keyring};

    explicit ToolRun(const std::string& folder) {
        state.UserName = "anna";
        state.DiaryPath = folder + "/anna.dry";
        state.PrefsPath = folder + "/anna.prf";
        state.TempPath = folder + "/temp.tmp";
    }
};

int saveDiaryCommand(char** argv) {
    ToolRun run(argv[2]);
    run.keyring.params = {std::stoull(argv[3]), std::stoull(argv[4])};
    run.keyring.password = readPassword();
    FormPreferences forms;
    forms.cipherChoice = true;
    forms.sealChoice = true;
    const std::vector<DiaryEntry> book = bookPages();
    run.state.Entries = book;
    run.state.EntryCount = static_cast<std::int32_t>(book.size());
    run.state.CurrentEntry = run.state.EntryCount;
    if (!SavePreferences(run.context, forms)) {
        return 1;
    }
    return SaveWork(run.context, false, {book.back().Memo, book.back().PageText}) ? 0 : 1;
}

int loadDiaryCommand(char** argv) {
    ToolRun run(argv[2]);
    if (run.files.identify(run.state.PrefsPath).exists) {
        GetPreferences(run.context);
    }
    if (SignIn(run.context, readPassword(), false) != SignInOutcome::Accepted) {
        std::cerr << "the password is refused\n";
        return 1;
    }
    const LoadedDiary loaded = LoadDiaryFile(run.context, true, run.state.CurrentEntry);
    if (!loaded.messages.empty() || !run.context.store.DiarySealed) {
        for (const auto& message : loaded.messages) {
            std::cerr << message << "\n";
        }
        return 1;
    }
    std::vector<DiaryEntry> book(run.state.Entries.begin(),
                                 run.state.Entries.begin() + run.state.EntryCount);
    for (auto& entry : book) { // the reader ends every page line with its line break
        while (entry.PageText.size() >= 2 && entry.PageText.ends_with("\r\n")) {
            entry.PageText.resize(entry.PageText.size() - 2);
        }
    }
    DiaryWriteHooks hooks;
    hooks.alwaysUtf8 = true;
    std::string plain;
    WriteDiary(book, false, hooks, plain);
    std::cout.write(plain.data(), static_cast<std::streamsize>(plain.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "seal" && argc == 6) {
        return sealCommand(argv);
    }
    if (command == "open" && argc == 4) {
        return openCommand(argv);
    }
    if (command == "save-diary" && argc == 5) {
        return saveDiaryCommand(argv);
    }
    if (command == "load-diary" && argc == 3) {
        return loadDiaryCommand(argv);
    }
    if (command == "fold" && argc == 2) {
        const std::string text{std::istreambuf_iterator<char>(std::cin), {}};
        std::cout << foldPassword(text);
        return std::cout ? 0 : 2;
    }
    std::cerr << "usage: seal-tool seal <opslimit> <memlimit> <plain> <sealed>\n"
                 "       seal-tool open <sealed> <plain>\n"
                 "       seal-tool save-diary <folder> <opslimit> <memlimit>\n"
                 "       seal-tool load-diary <folder>\n"
                 "       seal-tool fold\n";
    return 2;
}
