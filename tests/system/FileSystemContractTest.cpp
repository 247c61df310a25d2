// What every FileSystem promises, checked on the machine's own (makeNativeFileSystem): the same
// cases run on POSIX and, cross-compiled and run under Wine, on Windows. What only one system
// has (modes, flock between processes, the hidden attribute, read-only files) is tested beside
// its implementation.
#include "system/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace wrenfold {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// Windows has a hidden attribute that listings leave out; POSIX hides nothing.
constexpr bool HiddenFilesAreLeftOut = true;
#else
// With false, the hidden-file test expects nameExists to report a file marked hidden for both
// values of includeHidden.
constexpr bool HiddenFilesAreLeftOut = false;
#endif

// 300 rounds of the 256 byte values make 76,800 bytes. They include zero bytes, CR and LF, so a
// write that stopped at a zero or translated line ends would show, and the size takes many reads
// of the 1000-byte piece used further down.
std::string everyByte() {
    std::string bytes;
    for (int round = 0; round < 300; ++round) {
        for (int b = 0; b < 256; ++b) {
            bytes += static_cast<char>(b);
        }
    }
    return bytes;
}

// Directory listings come in no promised order, so names are sorted before they are compared. The
// vector is taken by value, which leaves the caller's own list as it was.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets an empty folder of its own and a fresh native FileSystem. The helpers put,
// contentOf and namesInDir use the standard library instead of files_, so a mistake in the code
// under test cannot hide itself by being made both in writing and in reading back.
class FileSystemContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        const fs::path base = fs::temp_directory_path();
        // create_directory returns false when the name is already there, so a folder left by
        // another run is not taken over but another random number is tried. dir_ stays empty until
        // a folder was really created, which is what ends the loop and what the assertion after it
        // checks.
        for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
            const fs::path candidate = base / ("wrenfold-contract-" + std::to_string(random()));
            if (fs::create_directory(candidate)) {
                dir_ = candidate.string();
            }
        }
        // A fatal failure here keeps the test body from running, where path() would otherwise join
        // names to an empty folder name.
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        // Read-only files (Windows) would stop the clean-up.
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
            // The add option sets the owner's write bit and keeps the other permission bits;
            // replacing them would take away the right to enter subfolders, which remove_all
            // needs.
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        }
        fs::remove_all(dir_, ignored);
    }

    // Built with the tested join, so the result has the system's own separator. The tests look for
    // exactly this string in the messages of failed calls.
    std::string path(const std::string& name) const { return files_->join(dir_, name); }

    // Writes in binary, so that Windows does not turn LF into CR LF. An existing file is emptied
    // and rewritten in place, keeping its other names. The assertion leaves only this helper when
    // it fails; the calling test goes on.
    static void put(const std::string& file, const std::string& bytes) {
        std::ofstream out(fs::path(file), std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good()) << file;
    }

    // A file that cannot be opened also gives an empty string, so where "" is the expected
    // content, the names in the folder have to be checked too.
    static std::string contentOf(const std::string& file) {
        std::ifstream in(fs::path(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Lists folders as well as files, and hidden ones too. Comparing the whole list is how the
    // tests show that a call left no temporary sibling behind.
    std::vector<std::string> namesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        return sorted(names);
    }

    static bool mentions(const Status& status, const std::string& text) {
        return status.message().find(text) != std::string::npos;
    }

    // Empty until SetUp has created the folder.
    std::string dir_;
    std::unique_ptr<FileSystem> files_ = makeNativeFileSystem();
};

// Opening alone would not be enough of a probe: an empty file opens, and on POSIX a folder can be
// opened for reading as well. Only a first character that can be read tells them from a usable
// file.
TEST_F(FileSystemContractTest, ProbeReadableWantsAFileWithAtLeastOneCharacter) {
    put(path("full"), "x");
    put(path("empty"), "");
    fs::create_directory(path("folder"));
    EXPECT_TRUE(files_->probeReadable(path("full")));
    EXPECT_FALSE(files_->probeReadable(path("missing")));
    EXPECT_FALSE(files_->probeReadable(path("empty")));
    EXPECT_FALSE(files_->probeReadable(path("folder")));
}

TEST_F(FileSystemContractTest, ReadFileGivesEveryByteOrSaysWhatFailed) {
    put(path("data"), everyByte());
    // The string starts with text in it, so a readFile that appended to its output instead of
    // replacing it would be caught.
    std::string bytes = "left over";
    ASSERT_TRUE(files_->readFile(path("data"), bytes));
    EXPECT_EQ(bytes, everyByte());

    fs::create_directory(path("folder"));
    // Three ways to fail: no such name, a folder in the file's place, and a parent folder that
    // does not exist. In each, the message has to hold the path as it was passed, and the old
    // content of bytes must be gone so that a caller cannot take it for the file's.
    for (const std::string& bad : {path("missing"), path("folder"), path("no/such/file")}) {
        bytes = "left over";
        const Status status = files_->readFile(bad, bytes);
        EXPECT_FALSE(status.ok()) << bad;
        EXPECT_TRUE(mentions(status, bad)) << status.message();
        EXPECT_TRUE(bytes.empty()) << bad;
    }
}

// Line ends are bytes like any other: nothing is translated on the way to the disk or back.
TEST_F(FileSystemContractTest, LineEndsComeBackAsTheyWereWritten) {
    const std::string text = "CR LF\r\nLF\nCR\rlast";
    ASSERT_TRUE(files_->replaceFileAtomically(path("diary"), text));
    std::string bytes;
    ASSERT_TRUE(files_->readFile(path("diary"), bytes));
    EXPECT_EQ(bytes, text);
    LineReader reader(bytes);
    std::vector<std::string> lines;
    for (std::string line; reader.readLine(line);) {
        lines.push_back(line);
    }
    // CR LF counts as one line end, so no empty line appears between "CR LF" and "LF". The lone CR
    // ends a line too, and "last" is handed out although no line end follows it.
    EXPECT_EQ(lines, (std::vector<std::string>{"CR LF", "LF", "CR", "last"}));
    // Asked after the last line was read, when the reader has met all three kinds of line end.
    EXPECT_TRUE(reader.mixedLineEnds());
}

TEST_F(FileSystemContractTest, ReadFileStartGivesAtMostTheFirstBytesOrSaysWhatFailed) {
    const std::string all = everyByte();
    put(path("data"), all);
    // Asking for 0 bytes succeeds and gives an empty string. Asking for 76,900 bytes of a file of
    // 76,800 is no failure either: the whole file comes back.
    const struct {
        std::size_t most;
        std::size_t expected;
    } cases[] = {
        {0, 0}, {1, 1}, {22, 22}, {all.size(), all.size()}, {all.size() + 100, all.size()}};
    for (const auto& c : cases) {
        std::string bytes = "left over";
        ASSERT_TRUE(files_->readFileStart(path("data"), c.most, bytes)) << c.most;
        EXPECT_EQ(bytes, all.substr(0, c.expected)) << c.most;
    }
    std::string bytes = "left over";
    const Status status = files_->readFileStart(path("missing"), 10, bytes);
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(mentions(status, path("missing"))) << status.message();
    EXPECT_TRUE(bytes.empty());
}

TEST_F(FileSystemContractTest, OpenForReadingHandsOutTheFileInPieces) {
    put(path("data"), everyByte());
    Status status;
    const std::unique_ptr<FileReader> reader = files_->openForReading(path("data"), status);
    ASSERT_NE(reader, nullptr) << status.message();
    std::string bytes;
    // 1000 does not divide 76,800, so the reads cannot all fill the piece: even with full reads,
    // the 77th brings only 800 bytes.
    char piece[1000];
    for (;;) {
        std::size_t got = 0;
        ASSERT_TRUE(reader->read(piece, sizeof piece, got));
        // A successful read of no bytes is the end of the file; a failed read is told apart by the
        // status that read returns.
        if (got == 0) {
            break;
        }
        // Checked before the append, which would otherwise read past the end of piece.
        ASSERT_LE(got, sizeof piece);
        bytes.append(piece, got);
    }
    EXPECT_EQ(bytes, everyByte());

    fs::create_directory(path("folder"));
    // A folder has to be refused at opening, not at the first read, and the null reader has to
    // come with a failed status that names the path.
    for (const std::string& bad : {path("missing"), path("folder")}) {
        EXPECT_EQ(files_->openForReading(bad, status), nullptr) << bad;
        EXPECT_FALSE(status.ok()) << bad;
        EXPECT_TRUE(mentions(status, bad)) << status.message();
    }
}

// Both ways of writing a whole file, on a new name and over an old file: only the new file is
// left, holding exactly the new bytes.
TEST_F(FileSystemContractTest, WritingAFileWholeLeavesOnlyTheNewContent) {
    using Write = Status (FileSystem::*)(const std::string&, std::string_view);
    // Pointers to the two member functions let both go through the same steps; the name tells in a
    // failure message which one was at work.
    const struct {
        const char* name;
        Write write;
    } ways[] = {{"writeFileDurably", &FileSystem::writeFileDurably},
                {"replaceFileAtomically", &FileSystem::replaceFileAtomically}};
    for (const auto& way : ways) {
        const std::string file = path("diary");
        // unique_ptr has no ->* operator, so the call through a member pointer goes by way of
        // get().
        ASSERT_TRUE((files_.get()->*way.write)(file, "a longer first content\r\n")) << way.name;
        EXPECT_EQ(contentOf(file), "a longer first content\r\n") << way.name;
        ASSERT_TRUE((files_.get()->*way.write)(file, everyByte())) << way.name;
        EXPECT_EQ(contentOf(file), everyByte()) << way.name;
        // Empty content over 76,800 bytes: nothing of the old file may remain, yet the file itself
        // must. The check of the names below shows that it is still there, which contentOf alone
        // could not.
        ASSERT_TRUE((files_.get()->*way.write)(file, "")) << way.name;
        EXPECT_EQ(contentOf(file), "") << way.name;
        EXPECT_EQ(namesInDir(), std::vector<std::string>{"diary"}) << way.name;

        // Neither way of writing creates missing parent folders.
        const Status status = (files_.get()->*way.write)(path("no/such/folder"), "x");
        EXPECT_FALSE(status.ok()) << way.name;
        EXPECT_FALSE(status.message().empty()) << way.name;
        EXPECT_EQ(namesInDir(), std::vector<std::string>{"diary"}) << way.name;
        // Gives the second way a free name to start from, so it too is tried on a new file first.
        fs::remove(file);
    }
}

// A folder, or the sibling names of earlier versions, planted beside the file: a replacement
// writes a sibling of its own and leaves what was planted as it was.
TEST_F(FileSystemContractTest, WhatStandsBesideTheFileDoesNotStopAReplacement) {
    put(path("diary"), "old");
    // This folder takes the plain sibling name, without a suffix, so a replacement that insisted
    // on that name could not create its file.
    fs::create_directory(path(".diary.saving"));
    put(path(".diary.saving-Ab3xY9"), "planted");
    ASSERT_TRUE(files_->replaceFileAtomically(path("diary"), "new"));
    ASSERT_TRUE(files_->writeFileDurably(path("diary"), "newer"));
    EXPECT_EQ(contentOf(path("diary")), "newer");
    EXPECT_EQ(contentOf(path(".diary.saving-Ab3xY9")), "planted");
    EXPECT_TRUE(fs::is_directory(path(".diary.saving")));
    // Exactly these three names: the siblings that the two writes made for themselves are gone.
    // The dot sorts before the letters, which puts "diary" last.
    EXPECT_EQ(namesInDir(),
              (std::vector<std::string>{".diary.saving", ".diary.saving-Ab3xY9", "diary"}));
}

// What ready waits for runs once the sibling is written: the old file is still in place, and
// the sibling, held by the running replacement, is no stray for a clean-up to remove. A
// failure there stops the replacement and leaves the old file alone.
TEST_F(FileSystemContractTest, ReplaceAfterRunsReadyBeforeTheRenameAndStopsOnItsFailure) {
    const std::string file = path("diary");
    const std::string old = "old diary\r\n" + everyByte();
    // The failing round comes first and the succeeding one after it, with the old content put back
    // at the start of each.
    for (const bool fails : {true, false}) {
        put(file, old);
        int calls = 0;
        const Status status =
            files_->replaceFileAtomicallyAfter(file, "new diary", [&]() -> Status {
                ++calls;
                // The checks inside the callback are EXPECTs because an ASSERT returns without a
                // value, which a function returning Status does not allow.
                EXPECT_EQ(contentOf(file), old);
                const std::vector<std::string> names = namesInDir();
                EXPECT_EQ(names.size(), 2u);
                // The list is sorted and the dot comes before "d", so the sibling is at the front
                // and "diary" behind it.
                EXPECT_EQ(names.front().rfind(".diary.saving-", 0), 0u) << names.front();
                EXPECT_TRUE(files_->straySiblingsOf(file).empty());
                return fails ? Status::failure("The copy could not be written.") : Status();
            });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(status.ok(), !fails);
        if (fails) {
            // The callback's own message reaches the caller unchanged.
            EXPECT_EQ(status.message(), "The copy could not be written.");
        }
        EXPECT_EQ(contentOf(file), fails ? old : "new diary") << fails;
        // The sibling is gone in both rounds: renamed to "diary" on success, removed after the
        // failure.
        EXPECT_EQ(namesInDir(), std::vector<std::string>{"diary"}) << fails;
    }
}

// Siblings that crashes left, named as now or as earlier versions named them, are stray; a
// folder and names that merely look alike are not.
TEST_F(FileSystemContractTest, StraySiblingsAreTheLeftOverOnesOfThatFileOnly) {
    put(path("anna.dia"), "diary");
    // Only the first two count. "toolong" has seven characters where the suffix has six,
    // ".savings" goes on after the plain name, ".bob.dia.saving" belongs to another file, and the
    // last one lacks the leading dot.
    for (const char* name :
         {".anna.dia.saving", ".anna.dia.saving-Ab3xY9", ".anna.dia.saving-toolong",
          ".anna.dia.savings", ".bob.dia.saving", "anna.dia.saving"}) {
        put(path(name), "half");
    }
    // "folder" has six characters like a real suffix, so only its being a folder keeps this name
    // off the list.
    fs::create_directory(path(".anna.dia.saving-folder"));
    EXPECT_EQ(
        sorted(files_->straySiblingsOf(path("anna.dia"))),
        (std::vector<std::string>{path(".anna.dia.saving"), path(".anna.dia.saving-Ab3xY9")}));
    EXPECT_TRUE(files_->straySiblingsOf(path("carl.dia")).empty());
    // The 8 is the length of "anna.dia". The sibling adds a dot in front, ".saving" and a dash
    // with six characters: 1 + 8 + 7 + 7 = 23.
    EXPECT_EQ(files_->siblingNameLength(8), std::string(".anna.dia.saving-Ab3xY9").size());
}

// The longest name whose sibling still fits can be replaced and read back; one longer than
// the folder takes is refused with a message, and nothing is left of it.
TEST_F(FileSystemContractTest, NamesUpToTheLimitWork) {
    const std::size_t limit = files_->nameLimit(dir_);
    EXPECT_EQ(limit, 255u);
    std::size_t longest = 1;
    // Finds the longest usable name by asking, instead of fixing the length of the suffix here.
    // With the 15 extra characters seen for "anna.dia", that is 240, since 240 + 15 = 255.
    while (files_->siblingNameLength(longest + 1) <= limit) {
        ++longest;
    }
    ASSERT_GT(longest, 200u);
    const std::string name(longest, 'n');
    ASSERT_TRUE(files_->replaceFileAtomically(path(name), "fits"));
    std::string bytes;
    ASSERT_TRUE(files_->readFile(path(name), bytes));
    EXPECT_EQ(bytes, "fits");
    // Removed so that the empty folder expected at the end speaks for the refused name alone.
    ASSERT_TRUE(files_->removeFile(path(name)));

    // 256 characters, one more than the folder takes even without a sibling's extra ones.
    const std::string tooLong(limit + 1, 'n');
    const Status status = files_->replaceFileAtomically(path(tooLong), "too long");
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(status.message().empty());
    EXPECT_TRUE(namesInDir().empty());
}

// A folder where a file is wanted is refused by name, and left as it was.
TEST_F(FileSystemContractTest, AFolderIsNoFile) {
    const std::string folder = path("diary");
    fs::create_directory(folder);
    put(files_->join(folder, "inside"), "kept");
    put(path("source"), "x");

    const Status checked = files_->checkIsFile(folder);
    EXPECT_FALSE(checked.ok());
    EXPECT_TRUE(mentions(checked, "\"" + folder + "\" is a folder, not a file."))
        << checked.message();
    EXPECT_TRUE(files_->checkIsFile(path("source")));
    // A missing name passes: the check refuses folders, and does not ask that the file exist.
    EXPECT_TRUE(files_->checkIsFile(path("missing")));

    // The four calls run while this list is built, one after the other, and the checks follow.
    // linkFile gets the folder as its source, the others as their destination.
    const std::vector<std::pair<const char*, Status>> refused = {
        {"writeFileDurably", files_->writeFileDurably(folder, "x")},
        {"replaceFileAtomically", files_->replaceFileAtomically(folder, "x")},
        {"copyFile", files_->copyFile(path("source"), folder)},
        {"linkFile", files_->linkFile(folder, path("link"))},
    };
    for (const auto& [call, status] : refused) {
        EXPECT_FALSE(status.ok()) << call;
        EXPECT_TRUE(mentions(status, folder)) << call << ": " << status.message();
    }
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(contentOf(files_->join(folder, "inside")), "kept");
    // Neither "link" nor any temporary sibling was left by the refused calls.
    EXPECT_EQ(namesInDir(), (std::vector<std::string>{"diary", "source"}));
}

TEST_F(FileSystemContractTest, CopyFileOverwritesTheDestination) {
    put(path("source"), everyByte());
    put(path("destination"), "old");
    ASSERT_TRUE(files_->copyFile(path("source"), path("destination")));
    EXPECT_EQ(contentOf(path("destination")), everyByte());
    EXPECT_EQ(contentOf(path("source")), everyByte());
    ASSERT_TRUE(files_->copyFile(path("source"), path("new")));
    EXPECT_EQ(contentOf(path("new")), everyByte());

    // A copy that emptied the destination before finding the source missing would lose the old
    // content; the check below expects all of it.
    const Status status = files_->copyFile(path("missing"), path("destination"));
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(mentions(status, path("missing"))) << status.message();
    EXPECT_EQ(contentOf(path("destination")), everyByte());
    EXPECT_EQ(namesInDir(), (std::vector<std::string>{"destination", "new", "source"}));
}

TEST_F(FileSystemContractTest, RemoveFileRemovesOneFile) {
    put(path("a"), "x");
    put(path("b"), "y");
    // Being hidden must not stop a file from being removed.
    ASSERT_TRUE(files_->setHidden(path("b"), true));
    ASSERT_TRUE(files_->removeFile(path("a")));
    EXPECT_EQ(namesInDir(), std::vector<std::string>{"b"});
    ASSERT_TRUE(files_->removeFile(path("b")));
    EXPECT_TRUE(namesInDir().empty());
    // Removing a name that is already gone is a failure, not a silent success.
    const Status status = files_->removeFile(path("a"));
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(mentions(status, path("a"))) << status.message();
}

// A hidden file is always found when hidden ones are asked for; without, only where the
// system hides files. Replacing it or copying onto it keeps it as it was.
TEST_F(FileSystemContractTest, HiddenFilesAreFoundWhenAskedFor) {
    put(path("anna.dia"), "x");
    put(path("plain"), "x");
    fs::create_directory(path("folder"));
    ASSERT_TRUE(files_->setHidden(path("anna.dia"), true));
    for (const bool includeHidden : {false, true}) {
        // With includeHidden true the file is found on both systems. With false the answer is
        // false on Windows and true on POSIX, where the mark changes nothing that nameExists sees.
        EXPECT_EQ(files_->nameExists(path("anna.dia"), includeHidden),
                  includeHidden || !HiddenFilesAreLeftOut)
            << includeHidden;
        EXPECT_TRUE(files_->nameExists(path("plain"), includeHidden));
        EXPECT_FALSE(files_->nameExists(path("missing"), includeHidden));
        // nameExists answers for files; a folder of that name does not count.
        EXPECT_FALSE(files_->nameExists(path("folder"), includeHidden));
    }
    ASSERT_TRUE(files_->replaceFileAtomically(path("anna.dia"), "replaced"));
    ASSERT_TRUE(files_->copyFile(path("plain"), path("anna.dia")));
    // Third write in a row onto the hidden file. Had any of the three dropped the mark for good,
    // nameExists without hidden files would find it on Windows below.
    ASSERT_TRUE(files_->writeFileDurably(path("anna.dia"), "written"));
    EXPECT_EQ(contentOf(path("anna.dia")), "written");
    EXPECT_EQ(files_->nameExists(path("anna.dia"), false), !HiddenFilesAreLeftOut);
    std::vector<std::string> names;
    // listFiles has no switch for hidden files and gives them along with the others.
    ASSERT_TRUE(files_->listFiles(dir_, names));
    EXPECT_EQ(sorted(names), (std::vector<std::string>{"anna.dia", "plain"}));

    ASSERT_TRUE(files_->setHidden(path("anna.dia"), false));
    EXPECT_TRUE(files_->nameExists(path("anna.dia"), false));
    // A missing file is a failure for both values, also on a system where hiding has no effect.
    EXPECT_FALSE(files_->setHidden(path("missing"), true).ok());
    EXPECT_FALSE(files_->setHidden(path("missing"), false).ok());
}

TEST_F(FileSystemContractTest, IdentityChangesWhenTheFileIsRewritten) {
    const std::string file = path("diary");
    // A missing file is an ordinary answer here, with exists false.
    EXPECT_FALSE(files_->identify(file).exists);
    put(file, "first");
    const FileIdentity first = files_->identify(file);
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 5u);
    // Asking twice without a write between must give equal identities, or an untouched file would
    // look changed.
    EXPECT_EQ(files_->identify(file), first);

    // Replaced with the same number of bytes: another file takes its place.
    ASSERT_TRUE(files_->replaceFileAtomically(file, "other"));
    // "first" and "other" both have five bytes, so the size cannot be what tells them apart.
    const FileIdentity replaced = files_->identify(file);
    EXPECT_TRUE(replaced.exists);
    EXPECT_NE(replaced, first);
    ASSERT_TRUE(files_->writeFileDurably(file, "longer"));
    const FileIdentity longer = files_->identify(file);
    EXPECT_EQ(longer.size, 6u);
    EXPECT_NE(longer, replaced);
    // Again six bytes as before, written right after the last write: the identity has to differ
    // even when the size does not.
    ASSERT_TRUE(files_->writeFileDurably(file, "LONGER"));
    EXPECT_NE(files_->identify(file), longer);
}

// A lock is exclusive also within one process, until it is let go.
TEST_F(FileSystemContractTest, ALockIsHeldUntilItIsLetGo) {
    const std::string lockFile = path("anna.lock");
    Status status;
    // Starts as true, so the call has to clear it when it gets the lock.
    bool held = true;
    auto lock = files_->tryLock(lockFile, status, held);
    ASSERT_NE(lock, nullptr) << status.message();
    EXPECT_TRUE(status.ok());
    EXPECT_FALSE(held);
    EXPECT_TRUE(fs::is_regular_file(lockFile));

    EXPECT_EQ(files_->tryLock(lockFile, status, held), nullptr);
    EXPECT_FALSE(status.ok());
    // held tells the two kinds of failure apart: true when someone else has the lock, false when
    // the lock file could not be used.
    EXPECT_TRUE(held);
    EXPECT_TRUE(mentions(status, lockFile)) << status.message();
    // Let go in a statement of its own. Assigning the new result directly would run tryLock while
    // the old lock was still held, and it would be refused.
    lock.reset();
    lock = files_->tryLock(lockFile, status, held);
    EXPECT_NE(lock, nullptr) << status.message();

    fs::create_directory(path("folder.lock"));
    for (const std::string& bad : {path("no/such/folder.lock"), path("folder.lock")}) {
        // Set again for each path, so that false afterwards is the call's own answer.
        held = true;
        EXPECT_EQ(files_->tryLock(bad, status, held), nullptr) << bad;
        EXPECT_FALSE(status.ok()) << bad;
        EXPECT_FALSE(held) << bad;
        EXPECT_TRUE(mentions(status, bad)) << status.message();
    }
}

// A file that also has another name (a kept copy linked to the diary) is replaced under the
// name written, never written through: the other name keeps what it held.
TEST_F(FileSystemContractTest, WritingANameLeavesTheFileOfItsOtherNameAlone) {
    using Write = Status (FileSystem::*)(const std::string&, std::string_view);
    for (const Write write : {&FileSystem::writeFileDurably, &FileSystem::replaceFileAtomically}) {
        put(path("diary"), "kept pages");
        ASSERT_TRUE(files_->linkFile(path("diary"), path("copy")));
        ASSERT_TRUE((files_.get()->*write)(path("diary"), "new pages"));
        EXPECT_EQ(contentOf(path("diary")), "new pages");
        EXPECT_EQ(contentOf(path("copy")), "kept pages");
        // The next round links to "copy" again, and linkFile refuses a name that is taken.
        ASSERT_TRUE(files_->removeFile(path("copy")));
    }
}

TEST_F(FileSystemContractTest, LinkFileGivesTheFileASecondName) {
    put(path("diary"), "pages");
    ASSERT_TRUE(files_->linkFile(path("diary"), path("copy")));
    EXPECT_EQ(contentOf(path("copy")), "pages");
    // The same fileId shows two names of one file; equal content alone would also fit a plain
    // copy.
    EXPECT_EQ(files_->identify(path("copy")).fileId, files_->identify(path("diary")).fileId);

    put(path("taken"), "other");
    const Status taken = files_->linkFile(path("diary"), path("taken"));
    EXPECT_FALSE(taken.ok());
    // A taken name is refused and its file kept, unlike with copyFile, which overwrites.
    EXPECT_EQ(contentOf(path("taken")), "other");
    const Status missing = files_->linkFile(path("missing"), path("new"));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(mentions(missing, path("missing"))) << missing.message();
    EXPECT_EQ(namesInDir(), (std::vector<std::string>{"copy", "diary", "taken"}));
}

TEST_F(FileSystemContractTest, ListFilesGivesTheFilesOnly) {
    put(path("b.dia"), "x");
    put(path("a.prf"), "x");
    fs::create_directory(path("folder"));
    std::vector<std::string> names = {"left over"};
    ASSERT_TRUE(files_->listFiles(dir_, names));
    EXPECT_EQ(sorted(names), (std::vector<std::string>{"a.prf", "b.dia"}));
    // names still holds the two files from before, so an empty folder has to clear it.
    ASSERT_TRUE(files_->listFiles(path("folder"), names));
    EXPECT_TRUE(names.empty());

    names = {"left over"};
    const Status status = files_->listFiles(path("missing"), names);
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(mentions(status, path("missing"))) << status.message();
    EXPECT_TRUE(names.empty());
}

TEST_F(FileSystemContractTest, EnsureFolderCreatesAFolderAndRefusesAFile) {
    for (const bool privateToUser : {true, false}) {
        const std::string folder = path(privateToUser ? "private" : "shared");
        ASSERT_TRUE(files_->ensureFolder(folder, privateToUser)) << privateToUser;
        EXPECT_TRUE(files_->isDirectory(folder));
        // A folder that is already there is a success, so callers can ask each time without
        // checking first.
        ASSERT_TRUE(files_->ensureFolder(folder, privateToUser)) << privateToUser;
    }
    put(path("file"), "kept");
    const Status file = files_->ensureFolder(path("file"), true);
    EXPECT_FALSE(file.ok());
    EXPECT_TRUE(mentions(file, path("file"))) << file.message();
    EXPECT_EQ(contentOf(path("file")), "kept");
    // Only the last folder of a path is created; missing parents are a failure.
    EXPECT_FALSE(files_->ensureFolder(path("no/such/folder"), false).ok());
    EXPECT_EQ(namesInDir(), (std::vector<std::string>{"file", "private", "shared"}));
}

TEST_F(FileSystemContractTest, ListFoldersGivesTheFoldersOnly) {
    fs::create_directory(path("b"));
    fs::create_directory(path("a"));
    put(path("file"), "x");
    std::vector<std::string> names = {"left over"};
    ASSERT_TRUE(files_->listFolders(dir_, names));
    EXPECT_EQ(sorted(names), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(files_->isDirectory(path("a")));
    // The full path of a folder works as well as a name joined below it.
    EXPECT_TRUE(files_->isDirectory(dir_));
    EXPECT_FALSE(files_->isDirectory(path("file")));
    EXPECT_FALSE(files_->isDirectory(path("missing")));

    names = {"left over"};
    EXPECT_FALSE(files_->listFolders(path("missing"), names).ok());
    EXPECT_TRUE(names.empty());
}

TEST_F(FileSystemContractTest, PathsJoinWithOneSeparatorAlsoAtARoot) {
    const std::string sep(1, files_->separator());
    // The root is "/" on POSIX and a drive such as "C:\" on Windows; in both cases it already ends
    // in the separator.
    const std::string root = fs::path(dir_).root_path().string();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root.back(), files_->separator());
    // Joining at a root must not double the separator; the same holds two lines below for a folder
    // passed with one at its end.
    EXPECT_EQ(files_->join(root, "anna.dia"), root + "anna.dia");
    EXPECT_EQ(files_->join(dir_, "anna.dia"), dir_ + sep + "anna.dia");
    EXPECT_EQ(files_->join(dir_ + sep, "anna.dia"), dir_ + sep + "anna.dia");
    const std::vector<std::string> drives = files_->drives();
    EXPECT_NE(std::find(drives.begin(), drives.end(), root), drives.end()) << root;
}

TEST_F(FileSystemContractTest, WorkingDirectoryEndsInASeparatorOnlyAtARoot) {
    // The process's folder is put back however the test ends.
    struct Back {
        // Taken when back is built, which has to be before the first change of folder below.
        fs::path folder = fs::current_path();
        // Runs when the test body is left, so before TearDown: Windows does not remove a folder
        // that is a process's current one.
        ~Back() { fs::current_path(folder); }
    } back;
    fs::current_path(dir_);
    const std::string here = files_->workingDirectory();
    // Compared as folders, not as text, because the temporary folder may be reached through a
    // symbolic link and then be reported under another path.
    EXPECT_TRUE(fs::equivalent(here, dir_)) << here;
    EXPECT_NE(here.back(), files_->separator()) << here;
    const std::string root = fs::path(dir_).root_path().string();
    fs::current_path(root);
    EXPECT_EQ(files_->workingDirectory(), root);
}

} // namespace
} // namespace wrenfold
