// The companion command, run as a program on diary folders of its own.
#include "storage/AppState.h"
#include "storage/Backups.h"
#include "storage/PreferencesFile.h"
#include "storage/SealedDiary.h"
#include "storage/SealedEnvelope.h"
#include "storage/Secret.h"
#include "storage/SilentStorageHost.h"
#include "support/UserNameCases.h"
#include "system/Clock.h"
#include "system/FileSystem.h"
#include "system/PosixFileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Expected messages and damage cases rest on this exact text. It is 54 characters long, 56 with
// the line end that page() puts after it.
const std::string Terminator = "'twas brillig and the slithy toves...all mimsy were...";

// A page is four parts, memo, date, text and terminator, with CRLF after each. The text may hold
// line ends of its own, since the terminator is what closes the page.
std::string page(const std::string& memo, const std::string& date, const std::string& text) {
    return memo + "\r\n" + date + "\r\n" + text + "\r\n" + Terminator + "\r\n";
}

// The two dates are written in different notations, so the tests can see them told as stored and
// converted in the JSON export. The "<b>" in the second memo is there for the HTML export, and the
// last word of the book, "lines", shows that an export reached the end.
const std::string TwoPages = page("first", "Monday, March 4, 2024", "one") +
                             page("second <b>", "20 December 2026", "two\r\nlines");

void writeFile(const fs::path& path, const std::string& bytes) {
    // Binary mode keeps the CRLF pairs as given. The stream is a temporary that closes at the end
    // of this statement, so the bytes are in the file before a tool started next reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string rather than an error, so a missing output
// shows as a failed comparison in the caller.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every name under a folder, with the bytes of each file.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    // The map is sorted by path, so two snapshots compare equal whatever order the directory is
    // walked in. The folder itself is not among its own entries: an empty folder gives an empty
    // map.
    std::map<std::string, std::string> all;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Whatever is not a regular file is entered as "<dir>" without being opened. The lock test
        // depends on this, because opening its named pipe for reading would block until a writer
        // came.
        all[entry.path().string()] = entry.is_regular_file() ? readFile(entry.path()) : "<dir>";
    }
    return all;
}

// Every name under a folder, with its mode and the time its inode last changed.
std::map<std::string, std::pair<unsigned, long long>> inodes(const fs::path& folder) {
    std::map<std::string, std::pair<unsigned, long long>> all;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // lstat describes a symbolic link itself and not its target, so replacing a link would
        // show up.
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        // Seconds and nanoseconds become one number, so 2 s and 5 ns give 2000000005. The change
        // time moves on a chmod as well as on a write, and a program cannot set it back as it can
        // the modification time.
        all[entry.path().string()] = {static_cast<unsigned>(info.st_mode),
                                      info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec};
    }
    return all;
}

// Puts single quotes round the text and escapes nothing, so the text must hold no single quote
// itself. Words that may hold one go through shellWord.
std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// A diary folder and a folder beside it for what the tool writes and tells.
struct ToolFixture : ::testing::Test {
    fs::path root;
    fs::path diaryFolder;
    fs::path outFolder;
    std::string told;

    // mkdtemp fills in the X's in place, which is why the name is an array of its own and not a
    // pointer to a literal. Derived fixtures must call this first, because their paths are built
    // on diaryFolder.
    void SetUp() override {
        char name[] = "/tmp/wrenfold-tool-XXXXXX";
        root = ::mkdtemp(name);
        diaryFolder = root / "diary";
        outFolder = root / "out";
        fs::create_directories(diaryFolder);
        fs::create_directories(outFolder);
    }
    void TearDown() override {
        std::error_code error;
        // A folder without its owner's rights could not be emptied, so they are given back before
        // the removal. Both calls take an error code, so a failed clean-up does not throw out of
        // the teardown.
        fs::permissions(diaryFolder, fs::perms::owner_all, error);
        fs::remove_all(root, error);
    }
    fs::path diary() const { return diaryFolder / "anna.dry"; }

    // Runs the tool with arguments (and the text on standard input); its exit code.
    int tool(const std::string& arguments, const std::string& input = "") {
        // The output is caught beside the two folders and not in them, so it appears neither in a
        // snapshot of the diary folder nor in the count of exported files.
        const fs::path said = root / "said.txt";
        // A deadline for every run: a command that hangs fails the test instead of stopping it.
        const std::string command = "printf '%s' " + quoted(input) + " | timeout 30 " +
                                    quoted(WRENFOLD_TOOL) + " " + arguments + " >" +
                                    quoted(said.string()) + " 2>&1";
        // The status of a pipeline is that of its last command, here timeout, which passes on the
        // tool's exit code or gives 124 when the deadline ends it. printf '%s' hands the input
        // over as it stands, line ends included.
        const int status = std::system(command.c_str());
        told = readFile(said);
        fs::remove(said);
        // A shell that did not end normally gives -1, which no test expects as an exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Puts --dir between the command and the rest, so inFolder("backups") runs "backups --dir
    // '<diaryFolder>' anna". The command may bring options along, as in "export --format md". The
    // rest goes to the shell as it is, so callers quote paths and unusual names themselves.
    int inFolder(const std::string& command, const std::string& rest = "anna",
                 const std::string& input = "") {
        return tool(command + " --dir " + quoted(diaryFolder.string()) + " " + rest, input);
    }
};

// The password is used exactly as given, with no folding here. Callers pass the folded form, such
// as "secret", and let the tool fold what is typed, such as "SeCrEt".
std::string sealedDiary(const std::string& book, const std::string& password) {
    const auto result = wrenfold::sealed::seal(book, wrenfold::SecretBytes::copyOf(password),
                                               wrenfold::sealed::KdfParams{1, 1u << 20});
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns a string. A failed sealing is still recorded against the running test.
    EXPECT_TRUE(result.ok) << result.error;
    return result.bytes;
}

// One state of a diary folder and the exit code that check must give for it. make fills a folder
// that has just been emptied; an empty password means that the tool is run without
// --password-stdin.
struct CheckCase {
    const char* name;
    int expected;
    std::function<void(const fs::path& folder)> make;
    const char* password = "";
};

// The expected codes tell the outcomes apart: 0 for a whole diary, 1 for damage, 2 for a diary
// that is missing or cannot be read, 3 for a password that does not open it. The snapshot is taken
// after the case is laid out and before the run, so a repair, a lock file or a temporary file left
// by check would show.
TEST_F(ToolFixture, CheckTellsEachOutcomeAndChangesNothing) {
    std::string flipped = TwoPages;
    // rfind picks the terminator of the second page, and its 't' (0x74) becomes 'u' (0x75). The
    // length stays the same, so the content alone gives the damage away.
    flipped[flipped.rfind("toves")] ^= 0x01; // the last terminator one bit away
    std::string sealedFlipped = sealedDiary(TwoPages, "secret");
    // One bit changes near the end of the sealed bytes. The case types the right password, so the
    // expected answer is damage (1) and not a refused password (3).
    sealedFlipped[sealedFlipped.size() - 5] ^= 0x10;
    const std::vector<CheckCase> cases{
        {"whole", 0, [&](const fs::path& f) { writeFile(f / "anna.dry", TwoPages); }},
        {"cut short", 1,
         [&](const fs::path& f) {
             // Taking 20 bytes off removes the last CRLF and 18 characters of the terminator,
             // leaving 36 of its 54. The book ends inside a terminator, not between two pages.
             writeFile(f / "anna.dry", TwoPages.substr(0, TwoPages.size() - 20));
         }},
        {"flipped bit", 1, [&](const fs::path& f) { writeFile(f / "anna.dry", flipped); }},
        {"unreadable", 2, [&](const fs::path& f) { fs::create_directory(f / "anna.dry"); }},
        {"missing", 2, [&](const fs::path&) {}},
        {"preferences unreadable", 1,
         [&](const fs::path& f) {
             // The diary is whole here, so the code 1 can come from the preferences alone.
             writeFile(f / "anna.dry", TwoPages);
             fs::create_directory(f / "anna.prf");
         }},
        {"sealed, the password in another case", 0,
         [&](const fs::path& f) { writeFile(f / "anna.dry", sealedDiary(TwoPages, "secret")); },
         "SeCrEt\n"},
        {"sealed, wrong password", 3,
         [&](const fs::path& f) { writeFile(f / "anna.dry", sealedDiary(TwoPages, "secret")); },
         "other\n"},
        {"sealed, damaged", 1, [&](const fs::path& f) { writeFile(f / "anna.dry", sealedFlipped); },
         "secret\n"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(diaryFolder);
        fs::create_directories(diaryFolder);
        c.make(diaryFolder);
        const auto before = snapshot(diaryFolder);
        const bool sealed = std::string(c.password).size() > 0;
        EXPECT_EQ(inFolder("check", sealed ? "--password-stdin anna" : "anna", c.password),
                  c.expected)
            << told;
        EXPECT_EQ(snapshot(diaryFolder), before);
    }
}

// Any text as one word of the shell.
std::string shellWord(const std::string& text) {
    // A single quote cannot stand inside single quotes, so it closes the word, adds an escaped
    // quote and opens the word again: it's becomes 'it'\''s'.
    std::string word = "'";
    for (const char c : text) {
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}

// The command takes the names the diary program takes, and looks for the files the program
// would open for them.
TEST_F(ToolFixture, TheCommandTakesTheNamesOfTheSharedRule) {
    // A case without a file name is one the rule refuses: the tool answers 64, as for a wrong
    // call, and its message must stand at the very start of the output. The other names are
    // accepted, but the folder is empty, so the answer is 2 and the message shows which path was
    // looked for.
    for (const wrenfold::test::UserNameCase& c : wrenfold::test::UserNameCases) {
        SCOPED_TRACE(c.typed);
        if (c.fileName == nullptr) {
            EXPECT_EQ(inFolder("check", shellWord(c.typed)), 64) << told;
            EXPECT_EQ(told.rfind("wrenfold-tool: ", 0), 0u) << told;
        } else {
            EXPECT_EQ(inFolder("check", shellWord(c.typed)), 2) << told;
            const std::string path = (diaryFolder / (std::string(c.fileName) + ".dry")).string();
            EXPECT_NE(told.find("there is no diary " + path + "\n"), std::string::npos) << told;
        }
    }
    // Looking for a diary that is not there must create nothing, not even a lock file.
    EXPECT_TRUE(fs::is_empty(diaryFolder));
}

// The typed names differ from the file names in bytes: a capital J, an accent as a combining
// character (U+0301), or a zero-width space (U+200B) in the middle. The count of pages in the
// output shows that the file was found and read.
TEST_F(ToolFixture, ANameTypedInAnotherFormFindsTheSameUsersDiary) {
    const struct {
        const char* file;
        const char* typed;
    } cases[] = {
        {"josé.dry", "Jose\u0301"},
        {"josé.dry", "Jos\u200B\u00E9"},
        {"jose\u0301.dry", "José"}, // the diary of a name taken uncomposed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        fs::remove_all(diaryFolder);
        fs::create_directories(diaryFolder);
        writeFile(diaryFolder / c.file, TwoPages);
        EXPECT_EQ(inFolder("check", shellWord(c.typed)), 0) << told;
        EXPECT_NE(told.find("pages: 2\n"), std::string::npos) << told;
    }
}

TEST_F(ToolFixture, CheckLeavesEveryModeAndInodeAsItWas) {
    writeFile(diary(), TwoPages);
    writeFile(diaryFolder / "anna.prf", "msvcrt.dll\r\nnot enciphered\r\n");
    // The mode becomes 0644, readable by group and others, so a tool that tightened the rights of
    // the files it meets would be noticed. The content of this file makes check answer 1, and even
    // then it must leave the file alone.
    fs::permissions(diaryFolder / "anna.prf", fs::perms::owner_read | fs::perms::owner_write |
                                                  fs::perms::group_read | fs::perms::others_read);
    const auto before = inodes(diaryFolder);
    ::usleep(20000); // a change would show in the inode's time
    EXPECT_EQ(inFolder("check"), 1) << told;
    EXPECT_EQ(inodes(diaryFolder), before);
}

TEST_F(ToolFixture, ALockThatIsNotAFileIsRefusedAtOnce) {
    writeFile(diary(), TwoPages);
    const fs::path lock = diaryFolder / "anna.lock";
    // The first member of each pair is a label and also the words the tool's message must contain,
    // so changing a label changes what is tested.
    const std::vector<std::pair<const char*, std::function<void()>>> kinds{
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
        {"folder", [&] { fs::create_directory(lock); }},
        {"symbolic link", [&] { fs::create_symlink(outFolder / "elsewhere", lock); }},
    };
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(kind);
        // Clears the lock of the round before. For a symbolic link this removes the link and not
        // what it points to.
        fs::remove_all(lock);
        make();
        const auto before = snapshot(diaryFolder);
        for (const std::string command : {"check", "backups", "restore", "export --format md"}) {
            SCOPED_TRACE(command);
            // restore needs a version after the user and export needs an output file; the other
            // two take the user alone. With arguments missing the tool would answer 64 and never
            // come to the lock.
            const std::string rest = command == "restore" ? "anna 2026-12-01"
                                     : command == "check" || command == "backups"
                                         ? "anna"
                                         : "anna " + quoted((outFolder / "x.md").string());
            // A lock of the wrong kind gives 2, while a lock held by another process gives 4. A
            // tool that blocked on opening the pipe would be ended by the deadline and give 124.
            EXPECT_EQ(inFolder(command, rest), 2) << told;
            EXPECT_NE(told.find(kind), std::string::npos) << told;
        }
        EXPECT_EQ(snapshot(diaryFolder), before);
        EXPECT_FALSE(fs::exists(outFolder / "x.md"));
        // The link points to a file that does not exist, so a tool that followed it while creating
        // its lock would leave this file behind.
        EXPECT_FALSE(fs::exists(outFolder / "elsewhere"));
    }
}

// A diary larger than the memory the command may take (a sparse file of 1 GiB, the address
// space limited) is told before it is read, with the exit code of an unreadable diary.
TEST_F(ToolFixture, ADiaryBeyondTheMachinesMemoryIsToldBeforeItIsRead) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot start in a limited address space (ulimit -v)";
#endif
    writeFile(diary(), "");
    // The file grows to 1073741824 bytes, and the added part reads as zeros. The limit of 262144
    // below is in KiB, which makes 256 MiB, a quarter of the diary's size.
    fs::resize_file(diary(), 1ull << 30);
    const std::string output = quoted((outFolder / "out.txt").string());
    for (const std::string& command :
         {std::string("check --dir DIR anna"), "export --format txt --dir DIR anna " + output}) {
        SCOPED_TRACE(command);
        const fs::path said = root / "said.txt";
        std::string arguments = command;
        // find takes the first DIR, which in both commands stands before the output path, so a
        // folder name that happens to contain these letters does no harm.
        arguments.replace(arguments.find("DIR"), 3, quoted(diaryFolder.string()));
        const std::string line = "ulimit -v 262144; " + quoted(WRENFOLD_TOOL) + " " + arguments +
                                 " >" + quoted(said.string()) + " 2>&1";
        // The quotes inside line close and reopen the outer ones, so the paths stand bare between
        // quoted pieces and still reach the inner shell as part of one word. This holds as long as
        // they contain no blanks or other characters special to the shell. The limit ends with
        // that shell and does not touch the test process.
        const int status = std::system(("sh -c " + quoted(line)).c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2) << readFile(said);
        EXPECT_NE(readFile(said).find("more than this machine's memory"), std::string::npos)
            << readFile(said);
    }
}

TEST_F(ToolFixture, CheckReportsFormPagesAndDates) {
    writeFile(diary(), TwoPages);
    ASSERT_EQ(inFolder("check", "ANNA"), 0) << told; // the name is folded as the program does
    EXPECT_NE(told.find("form: plain"), std::string::npos) << told;
    EXPECT_NE(told.find("pages: 2"), std::string::npos) << told;
    EXPECT_NE(told.find("first date: Monday, March 4, 2024"), std::string::npos) << told;
    EXPECT_NE(told.find("last date: 20 December 2026"), std::string::npos) << told;
}

// The diary folder is compared after each format, so a lock or temporary file left there is caught
// in the round that made it.
TEST_F(ToolFixture, ExportInEachFormatWritesOnlyTheOutput) {
    writeFile(diary(), TwoPages);
    const auto before = snapshot(diaryFolder);
    for (const std::string format : {"md", "html", "json", "txt"}) {
        SCOPED_TRACE(format);
        const fs::path output = outFolder / ("diary." + format);
        ASSERT_EQ(inFolder("export --format " + format, "anna " + quoted(output.string())), 0)
            << told;
        const std::string written = readFile(output);
        // "lines" is the last word of the second page, so finding it shows that the export did not
        // stop at the first page or at the line break inside the text.
        EXPECT_NE(written.find("lines"), std::string::npos);
        EXPECT_EQ(snapshot(diaryFolder), before);
    }
    // One file for each of the four formats and nothing beside them, such as a temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(outFolder), fs::directory_iterator{}), 4);
    const std::string json = readFile(outFolder / "diary.json");
    // Both notations must come out as year, month, day: "Monday, March 4, 2024" as 2024-03-04 and
    // "20 December 2026" as 2026-12-20.
    EXPECT_NE(json.find("\"2024-03-04\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"2026-12-20\""), std::string::npos) << json;
    // The memo of the second page contains "<b>", which must not reach the HTML as a tag.
    EXPECT_EQ(readFile(outFolder / "diary.html").find("<b>"), std::string::npos);
}

// Two kinds of refusal are told apart: 2 for a proper call whose output would be the diary itself,
// 64 for a call that is wrong as written, with an unknown format, no format or a user name that is
// a path.
TEST_F(ToolFixture, ExportRefusesTheDiaryItselfAndUnknownFormats) {
    writeFile(diary(), TwoPages);
    EXPECT_EQ(inFolder("export --format md", "anna " + quoted(diary().string())), 2) << told;
    EXPECT_EQ(readFile(diary()), TwoPages);
    EXPECT_EQ(inFolder("export --format pdf", "anna x.pdf"), 64);
    EXPECT_EQ(inFolder("export", "anna x.md"), 64);
    EXPECT_EQ(inFolder("check", "../anna"), 64);
    EXPECT_EQ(tool("--help"), 0);
    EXPECT_NE(told.find("Exit codes"), std::string::npos);
    EXPECT_EQ(tool("restore --help"), 0);
    EXPECT_NE(told.find("restore [--dir FOLDER] USER VERSION"), std::string::npos);
}

// Adds one kept version, of 1 December 2026, beside a current diary with other content, so a test
// can tell from the bytes which of the two it has before it.
struct VersionsFixture : ToolFixture {
    fs::path kept() const { return diaryFolder / "backups" / "anna"; }
    void SetUp() override {
        ToolFixture::SetUp();
        fs::create_directories(kept());
        // New folders and files get modes that depend on the umask, so they are set outright here:
        // 0700 for the two folders and 0600 for the version.
        fs::permissions(diaryFolder / "backups", fs::perms::owner_all);
        fs::permissions(kept(), fs::perms::owner_all);
        writeFile(kept() / "anna-2026-12-01.dry", page("old", "1 December 2026", "kept"));
        fs::permissions(kept() / "anna-2026-12-01.dry",
                        fs::perms::owner_read | fs::perms::owner_write);
        writeFile(diary(), TwoPages);
    }
};

TEST_F(VersionsFixture, BackupsListsTheKeptVersions) {
    const auto before = snapshot(diaryFolder);
    ASSERT_EQ(inFolder("backups"), 0) << told;
    const std::string size = std::to_string(fs::file_size(kept() / "anna-2026-12-01.dry"));
    // A listed line is the date, the size in bytes and the file name, two blanks apart. The kept
    // page is 84 bytes long, which gives "2026-12-01  84  anna-2026-12-01.dry".
    EXPECT_NE(told.find("2026-12-01  " + size + "  anna-2026-12-01.dry"), std::string::npos)
        << told;
    EXPECT_EQ(snapshot(diaryFolder), before);
}

TEST_F(VersionsFixture, RestorePutsTheVersionBackAndKeepsTheCurrentDiary) {
    ASSERT_EQ(inFolder("restore", "anna 2026-12-01"), 0) << told;
    EXPECT_EQ(readFile(diary()), page("old", "1 December 2026", "kept"));
    const auto versions =
        wrenfold::ListBackups(*wrenfold::makeNativeFileSystem(), diaryFolder.string(), "anna");
    // The restored version stays in the list and the replaced diary joins it as the last entry.
    // ASSERT ends the test here if the count is wrong, before back() is called on a list that
    // might be empty.
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(readFile(versions.back().path), TwoPages); // the diary as it stood
    EXPECT_EQ(inFolder("restore", "anna 1999-01-01"), 2);
}

TEST_F(VersionsFixture, ExportRefusesTheLockTheVersionsAndLinksToThem) {
    writeFile(diaryFolder / "anna.lock", "");
    // The link lies outside the diary folder and has a harmless name, so it can be refused only by
    // looking at what it points to.
    fs::create_symlink(kept() / "anna-2026-12-01.dry", outFolder / "link.md");
    const auto before = snapshot(diaryFolder);
    // Some of these targets do not exist, such as the version of 2027 and temp.tmp. The refusal
    // must therefore go by the path and not by finding a file there.
    for (const fs::path& target :
         {diaryFolder / "anna.lock", kept() / "anna-2026-12-01.dry", kept() / "anna-2027-01-01.dry",
          diaryFolder / "temp.tmp", diaryFolder / "anna.dry.damaged", outFolder / "link.md"}) {
        SCOPED_TRACE(target.string());
        EXPECT_EQ(inFolder("export --format md", "anna " + quoted(target.string())), 2) << told;
        EXPECT_NE(told.find("one of the diary's own files"), std::string::npos) << told;
    }
    EXPECT_EQ(snapshot(diaryFolder), before);
}

TEST_F(VersionsFixture, RestoreRefusesAVersionThatIsNoDiary) {
    // The file has the name of a version but holds Markdown. It is asked for below by its full
    // file name, where the other tests give the date.
    writeFile(kept() / "anna-2026-12-02.dry", "# anna\n\n## 1 December 2026\n\nkept\n");
    writeFile(diaryFolder / "anna.lock", ""); // restore takes the lock as the program does
    const auto before = snapshot(diaryFolder);
    EXPECT_EQ(inFolder("restore", "anna anna-2026-12-02.dry"), 2) << told;
    EXPECT_NE(told.find("is not a diary Wrenfold can read"), std::string::npos) << told;
    // The refusal must come before the current diary is put among the versions, or a new entry
    // would appear here.
    EXPECT_EQ(snapshot(diaryFolder), before);
}

TEST_F(VersionsFixture, AHeldLockRefusesEveryCommand) {
    auto files = wrenfold::makeNativeFileSystem();
    wrenfold::Status status;
    bool elsewhere = false;
    // The lock is held by this process while the tool runs in others, and the variable has to live
    // to the end of the test. The snapshot comes after it, so the lock file is in both sides of
    // the comparison.
    const auto lock = files->tryLock((diaryFolder / "anna.lock").string(), status, elsewhere);
    ASSERT_TRUE(lock) << status.message();
    const auto before = snapshot(diaryFolder);
    EXPECT_EQ(inFolder("check"), 4) << told;
    EXPECT_NE(told.find("open in the diary program"), std::string::npos) << told;
    EXPECT_EQ(inFolder("backups"), 4);
    EXPECT_EQ(inFolder("export --format txt", "anna " + quoted((outFolder / "x.txt").string())), 4);
    EXPECT_EQ(inFolder("restore", "anna 2026-12-01"), 4);
    EXPECT_EQ(snapshot(diaryFolder), before);
    EXPECT_FALSE(fs::exists(outFolder / "x.txt"));
}

} // namespace

namespace sealed_user {

using namespace wrenfold;

// Both answers are fixed, so the day of the run does not come in through the clock.
struct NoClock final : Clock {
    std::string longDateToday() override { return {}; }
    std::string longDateForm(const std::string& text) override { return text; }
};

// A sealed user anna in folder as the program leaves one: the preferences with the verifier
// of folded, the diary sealed under it.
void write(const fs::path& folder, const std::string& folded) {
    AppState state;
    state.UserName = "anna";
    state.DiaryPath = (folder / "anna.dry").string();
    state.PrefsPath = (folder / "anna.prf").string();
    PosixFileSystem files;
    NoClock clock;
    SilentStorageHost host;
    SealedKeyring keyring;
    keyring.params = {1, 8192};
    keyring.password = SecretBytes::copyOf(folded);
    StorageContext context{state, files, clock, host, windows1252(), &keyring};
    FormPreferences forms;
    forms.cipherChoice = true;
    forms.sealChoice = true;
    // ASSERT leaves this function and not the test that called it; the failure is recorded, but
    // the caller goes on with its case.
    ASSERT_TRUE(SavePreferences(context, forms));
    writeFile(folder / "anna.dry", sealedDiary(TwoPages, folded));
}

} // namespace sealed_user

// The tool tells a wrong password from damage by the program's rule (the preferences' verifier
// decides), reads a sealed file with a damaged first line as a damaged sealed file, and folds
// the password as the program does (and as earlier versions did, for diaries they sealed).
TEST_F(ToolFixture, ASealedDiaryIsJudgedAndItsPasswordFoldedAsTheProgramDoes) {
    // Replaces the first character of the salt by another letter that is sure to differ: 'A'
    // becomes 'B' and anything else becomes 'A'. The length and the layout of the line stay as
    // they were.
    const auto damagedSalt = [](std::string bytes) {
        const std::size_t at = bytes.find("salt=") + 5;
        bytes[at] = bytes[at] == 'A' ? 'B' : 'A';
        return bytes;
    };
    // change is applied to the sealed diary after it is written and leaves the preferences alone;
    // a null one keeps the diary as sealed.
    struct Case {
        const char* what;
        std::string sealedUnder; // folded
        std::function<std::string(std::string)> change;
        const char* typed;
        int expected;
        const char* said;
    };
    const std::vector<Case> cases{
        {"a damaged salt, the password the preferences accept", "secret", damagedSalt, "Secret", 1,
         "the lines that hold its key are damaged"},
        {"a damaged salt, another password", "secret", damagedSalt, "other", 3,
         "does not open with this password"},
        {"the first line one byte off", "secret",
         [](std::string bytes) {
             bytes[bytes.find("diary 1")] = 'D';
             return bytes;
         },
         "secret", 1, "form: sealed"},
        {"final sigma and dotted capital I", "οδοσ İz", nullptr, "ΟΔΟς İZ", 0, "pages: 2"},
        {"sealed under the earlier lower-casing", "οδος", nullptr, "ΟΔΟς", 0, "pages: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(diaryFolder);
        fs::create_directories(diaryFolder);
        sealed_user::write(diaryFolder, c.sealedUnder);
        if (c.change) {
            writeFile(diary(), c.change(readFile(diary())));
        }
        EXPECT_EQ(inFolder("check", "--password-stdin anna", std::string(c.typed) + "\n"),
                  c.expected)
            << told;
        EXPECT_NE(told.find(c.said), std::string::npos) << told;
        // This text would appear if the lines at the head of the sealed file were taken for a page
        // of a plain diary.
        EXPECT_EQ(told.find("first date: Wrenfold"), std::string::npos) << told;
    }
}

// Restoring a version sealed under another password than the one in force says so, asks for
// the version's password and which of the two is in force from now on, instead of quietly
// bringing the old password back; a version under the password in force is restored as it is.
TEST_F(VersionsFixture, ASealedVersionOfAnotherPasswordAsksWhichPasswordFromNowOn) {
    const std::string book = page("old", "1 December 2026", "kept");
    // Opens the file's bytes directly, without the tool or the preferences. The text returned on
    // failure cannot equal the book, so the comparison fails with a readable reason.
    const auto opensWith = [](const std::string& file, const std::string& folded) {
        const auto opened = wrenfold::sealed::open(file, wrenfold::SecretBytes::copyOf(folded));
        return opened.ok() ? opened.plain : std::string("(does not open)");
    };
    struct Case {
        const char* what;
        std::string versionPassword;
        const char* answers;
        int expected;
        const char* inForce; // the password that opens the diary and passes check afterwards
    };
    // The answers are read line by line: the password in force, the version's password, then "now"
    // or "version". A version under the password in force needs the first line alone. In the fifth
    // case both passwords are right and the last word is what is refused, with 64 as for a wrong
    // call.
    const std::vector<Case> cases{
        {"sealed anew under the password in force", "old one", "Secret\nOld One\nnow\n", 0,
         "secret"},
        {"the version's password taken", "old one", "Secret\nOLD ONE\nversion\n", 0, "old one"},
        {"the version's password mistyped", "old one", "Secret\nold two\n", 3, nullptr},
        {"not the password in force", "old one", "other\n", 3, nullptr},
        {"an unknown answer", "old one", "Secret\nold one\nboth\n", 64, nullptr},
        {"a version under the password in force", "secret", "SECRET\n", 0, "secret"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(diaryFolder);
        SetUp();
        // Has to come after SetUp, which lays down a plain anna.dry; this puts a sealed one in its
        // place and adds the preferences.
        sealed_user::write(diaryFolder, "secret");
        writeFile(kept() / "anna-2026-12-01.dry", sealedDiary(book, c.versionPassword));
        const std::string before = readFile(diary());

        EXPECT_EQ(inFolder("restore", "--password-stdin anna 2026-12-01", c.answers), c.expected)
            << told;
        if (c.inForce == nullptr) {
            // The bytes themselves are compared, so even sealing the same book anew under the same
            // password would count as a change.
            EXPECT_EQ(readFile(diary()), before) << "nothing restored";
            continue;
        }
        EXPECT_EQ(opensWith(readFile(diary()), c.inForce), book);
        // check also consults the preferences, so this shows that the password in force there and
        // the one that opens the diary still agree after the restore.
        EXPECT_EQ(inFolder("check", "--password-stdin anna", std::string(c.inForce) + "\n"), 0)
            << told;
        // The password not chosen must be refused: after "version" that is "secret", after "now"
        // it is "old one".
        const std::string other = std::string(c.inForce) == "secret" ? "old one" : "secret";
        EXPECT_EQ(inFolder("check", "--password-stdin anna", other + "\n"), 3) << told;
    }
}
