// Moving a user's files in from the folder of an earlier installation, on real folders, with
// each step of the move made to fail in turn.
#include "lifecycle/Import.h"
#include "support/ForwardingFileSystem.h"

#include "system/FileSystem.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace wrenfold;

namespace {

// The machine's file system, with one chosen operation on one chosen path made to fail, or a
// copy made incomplete; and the separator and the name listing replaceable.
class InjectingFileSystem final : public test::ForwardingFileSystem {
public:
    // Copy and IncompleteCopy are matched against the destination path, the other three against
    // the path the operation is called with. SetNormal stands for setHidden with hidden false.
    enum class Op { Copy, IncompleteCopy, Read, SetNormal, Remove };

    // Empty means that every operation goes through to the real file system. Once set, it fails
    // each matching call, not just the first, until it is reset or replaced.
    std::optional<std::pair<Op, std::string>> failing;
    // Changes only what separator() reports; the real operations below still work on native paths.
    char separatorChar = '/';
    // Given the path and includeHidden, it answers in place of the real listing. While it is
    // empty, nameExists asks the real file system.
    std::function<bool(const std::string&, bool)> listing;

    // A marker carried by each refused operation, so a test can tell that the file system's own
    // reason reached the user's message.
    static std::string injected() { return "Injected failure."; }

    char separator() const override { return separatorChar; }
    Status readFile(const std::string& path, std::string& bytes) override {
        if (fails(Op::Read, path)) {
            return Status::failure("Could not read \"" + path + "\". " + injected());
        }
        return real_->readFile(path, bytes);
    }
    // A refused copy returns before anything is written, so the destination keeps its earlier
    // contents. The table of failing steps relies on this when it expects EarlierDiary.
    Status copyFile(const std::string& source, const std::string& destination) override {
        if (fails(Op::Copy, destination)) {
            return Status::failure("Could not write \"" + destination + "\". " + injected());
        }
        // This copy reports success although it writes only the first half of the bytes, rounded
        // down: 52 bytes become 26. No status gives it away, so only comparing the contents can.
        if (fails(Op::IncompleteCopy, destination)) {
            std::string bytes;
            if (Status status = real_->readFile(source, bytes); !status) {
                return status;
            }
            return real_->replaceFileAtomically(destination, bytes.substr(0, bytes.size() / 2));
        }
        return real_->copyFile(source, destination);
    }
    Status removeFile(const std::string& path) override {
        if (fails(Op::Remove, path)) {
            return Status::failure("Could not delete \"" + path + "\". " + injected());
        }
        return real_->removeFile(path);
    }
    Status setHidden(const std::string& path, bool hidden) override {
        // Only making a file normal can be made to fail. A call that hides a file goes through
        // even when its path is the chosen one.
        if (!hidden && fails(Op::SetNormal, path)) {
            return Status::failure("Could not change \"" + path + "\". " + injected());
        }
        return real_->setHidden(path, hidden);
    }
    bool nameExists(const std::string& path, bool includeHidden) override {
        return listing ? listing(path, includeHidden) : real_->nameExists(path, includeHidden);
    }

private:
    // The paths are compared as text, so another spelling of the same file does not match. Tests
    // take the path from the same UserFiles they hand to the import.
    bool fails(Op op, const std::string& path) const {
        return failing && failing->first == op && failing->second == path;
    }
    std::unique_ptr<FileSystem> real_ = makeNativeFileSystem();
};

// A file that cannot be opened gives an empty string, just as an empty file does, so whether a
// file is there has to be checked with exists. Binary mode keeps the \r\n endings as they are.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A failed ASSERT leaves only this function; the calling test records the failure and goes on.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// lstat looks at the link itself and not at its target, so a symbolic link counts as there even if
// its target is gone.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The two diaries differ, so the contents alone tell whether the working directory's file was
// replaced.
const std::string OldDiary = "Old memo\r\nMonday, March 3, 2025\r\nOld page\r\nthe end\r\n";
const std::string OldPrefs = "msvcrt.dll\r\nenciphered lines\r\n";
const std::string EarlierDiary = "the diary that was in the working directory\r\n";

// An earlier installation's folder "old" holding anna's two files, and the working directory
// "work" holding an earlier diary of the same name.
class UpgradeImportTest : public ::testing::Test {
protected:
    // The work is in prepare() so that a test with many cases can start each one from untouched
    // folders.
    void SetUp() override { prepare(); }

    // Everything afresh, in a new temporary folder.
    void prepare() {
        // Replacing the old QTemporaryDir destroys it, which removes its folder and everything
        // left there by the case before.
        temp.emplace();
        ASSERT_TRUE(temp->isValid());
        ASSERT_TRUE(QDir(temp->path()).mkpath("old"));
        ASSERT_TRUE(QDir(temp->path()).mkpath("work"));
        old = temp->path().toStdString() + "/old";
        work = temp->path().toStdString() + "/work";
        // The paths contain the temporary folder's name, so they must be worked out again each
        // time.
        from = userFilesIn(files, old, "anna");
        to = userFilesIn(files, work, "anna");
        writeBytes(from.diary, OldDiary);
        writeBytes(from.prefs, OldPrefs);
        // No preferences are written to the working directory, so finding them there afterwards
        // proves that they were copied.
        writeBytes(to.diary, EarlierDiary);
    }

    std::optional<QTemporaryDir> temp;
    // prepare() does not renew this object, so a failure set in it lasts until the test clears it.
    InjectingFileSystem files;
    std::string old;
    std::string work;
    UserFiles from;
    UserFiles to;
};

// A folder such as "/" or "C:\\" already ends in its separator and must not get a second one,
// while "/home/anna/old" needs one added. Replacing the separator lets the Windows forms be
// checked on any platform.
TEST(UpgradeCandidatesTest, AreTheFolderTheNameAndTheEndingWithOneSeparatorBetween) {
    const struct {
        char separator;
        const char* folder;
        const char* diary;
        const char* prefs;
    } cases[] = {
        {'/', "/home/anna/old", "/home/anna/old/anna.dry", "/home/anna/old/anna.prf"},
        {'/', "/", "/anna.dry", "/anna.prf"},
        {'\\', "C:\\DIARY", "C:\\DIARY\\anna.dry", "C:\\DIARY\\anna.prf"},
        {'\\', "C:\\", "C:\\anna.dry", "C:\\anna.prf"},
        {'\\', "\\\\server\\share\\", "\\\\server\\share\\anna.dry", "\\\\server\\share\\anna.prf"},
    };
    InjectingFileSystem files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        files.separatorChar = c.separator;
        const UserFiles found = userFilesIn(files, c.folder, "anna");
        EXPECT_EQ(found.diary, c.diary);
        EXPECT_EQ(found.prefs, c.prefs);
    }
}

// The listing is asked with hidden files and without; either answer is enough.
TEST(UpgradeCandidatesTest, AFileIsThereWhenEitherListingFindsIt) {
    const struct {
        const char* what;
        bool withHidden;
        bool withoutHidden;
        bool listed;
    } cases[] = {
        {"a normal file", true, true, true},
        {"a hidden file", true, false, true},
        {"seen only without hidden files", false, true, true},
        {"no file", false, false, false},
    };
    InjectingFileSystem files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<bool> asked;
        // The lambda holds references to this pass's case and list, so it is set anew in each
        // pass.
        files.listing = [&](const std::string& path, bool includeHidden) {
            EXPECT_EQ(path, "/old/anna.dry");
            asked.push_back(includeHidden);
            return includeHidden ? c.withHidden : c.withoutHidden;
        };
        EXPECT_EQ(fileListed(files, "/old/anna.dry"), c.listed);
        EXPECT_FALSE(asked.empty());
        // Only a missing file fixes the questions exactly: both must be asked, with hidden files
        // first. When the file is found, the search may stop after the first answer.
        if (!c.listed) {
            EXPECT_EQ(asked, (std::vector<bool>{true, false}));
        }
    }
}

// On POSIX nothing is hidden from a listing: a file made "hidden" (private) is found both ways.
TEST_F(UpgradeImportTest, OnPosixAHiddenFileIsFoundByBothListings) {
    ASSERT_TRUE(files.setHidden(from.diary, true));
    EXPECT_TRUE(files.nameExists(from.diary, true));
    EXPECT_TRUE(files.nameExists(from.diary, false));
    EXPECT_TRUE(fileListed(files, from.diary));
    // Hiding does not rename the file with a leading dot; it keeps its name.
    EXPECT_FALSE(fileListed(files, old + "/.anna.dry"));
}

TEST_F(UpgradeImportTest, MovesBothFilesOverwritingTheEarlierOnesAndKeepsThemPrivate) {
    writeBytes(to.prefs, "earlier preferences\r\n");
    // The earlier diary starts out readable by everyone, so the 0600 checked below cannot be left
    // over from it.
    ASSERT_EQ(::chmod(to.diary.c_str(), 0644), 0);
    const ImportOutcome outcome = importUserFiles(files, from, to);
    ASSERT_TRUE(outcome.moved()) << outcome.message;
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(readBytes(to.diary), OldDiary);
    EXPECT_EQ(readBytes(to.prefs), OldPrefs);
    EXPECT_FALSE(exists(from.diary));
    EXPECT_FALSE(exists(from.prefs));
    for (const std::string& path : {to.diary, to.prefs}) {
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
    }
}

// Each failure is told with what failed and where the files are; nothing is deleted from the
// earlier folder unless both copies are there and whole.
TEST_F(UpgradeImportTest, AFailingStepIsToldAndDeletesNothingUnlessBothCopiesAreWhole) {
    using Op = InjectingFileSystem::Op;
    // Together the cases fix the order of the move: diary copied, preferences copied, both
    // compared, both made normal, diary deleted, preferences deleted. For instance, a half-copied
    // diary still finds the preferences copied, so comparing comes after both copies.
    const struct {
        const char* what;
        Op op;
        // A function and not a string, because the paths are known only after prepare() has made
        // the case's folders.
        std::string (*path)(const UserFiles& from, const UserFiles& to);
        const char* says;
        std::string expectedDiary; // in the working directory afterwards
        // Tells only that the file is there; a half-written copy counts too.
        bool prefsCopied;
        bool diaryLeft; // in the earlier folder afterwards
    } cases[] = {
        {"the diary's copy fails", Op::Copy,
         [](const UserFiles&, const UserFiles& t) { return t.diary; }, "could not be copied",
         EarlierDiary, false, true},
        {"the preferences' copy fails", Op::Copy,
         [](const UserFiles&, const UserFiles& t) { return t.prefs; }, "now holds a copy", OldDiary,
         false, true},
        {"the diary's copy is incomplete", Op::IncompleteCopy,
         [](const UserFiles&, const UserFiles& t) { return t.diary; }, "is not the same as",
         OldDiary.substr(0, OldDiary.size() / 2), true, true},
        {"the preferences' copy is incomplete", Op::IncompleteCopy,
         [](const UserFiles&, const UserFiles& t) { return t.prefs; }, "is not the same as",
         OldDiary, true, true},
        {"a copy cannot be read back", Op::Read,
         [](const UserFiles&, const UserFiles& t) { return t.prefs; }, "could not be checked",
         OldDiary, true, true},
        {"an original cannot be read back", Op::Read,
         [](const UserFiles& f, const UserFiles&) { return f.diary; }, "could not be checked",
         OldDiary, true, true},
        {"the diary cannot be made normal", Op::SetNormal,
         [](const UserFiles& f, const UserFiles&) { return f.diary; }, "could not be deleted",
         OldDiary, true, true},
        {"the preferences cannot be made normal", Op::SetNormal,
         [](const UserFiles& f, const UserFiles&) { return f.prefs; }, "could not be deleted",
         OldDiary, true, true},
        {"the diary cannot be deleted", Op::Remove,
         [](const UserFiles& f, const UserFiles&) { return f.diary; }, "could not be deleted",
         OldDiary, true, true},
        {"the preferences cannot be deleted", Op::Remove,
         [](const UserFiles& f, const UserFiles&) { return f.prefs; }, "is still there", OldDiary,
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prepare();
        // This must come after prepare(), or the path would point into the folder just removed and
        // nothing would fail.
        files.failing = std::pair{c.op, c.path(from, to)};
        const ImportOutcome outcome = importUserFiles(files, from, to);
        EXPECT_EQ(outcome.kind, ImportOutcome::Kind::Failed);
        EXPECT_NE(outcome.message.find(c.says), std::string::npos) << outcome.message;
        // An incomplete copy reports no error, so there is no injected text for the message to
        // pass on.
        if (c.op != Op::IncompleteCopy) {
            EXPECT_NE(outcome.message.find(InjectingFileSystem::injected()), std::string::npos)
                << outcome.message;
        }
        // Where the originals are is said.
        EXPECT_NE(outcome.message.find("\"" + from.prefs + "\""), std::string::npos)
            << outcome.message;
        EXPECT_EQ(exists(from.diary), c.diaryLeft);
        // The preferences are the last to be deleted, so they remain in every case, even the one
        // where the diary has already gone.
        EXPECT_TRUE(exists(from.prefs));
        EXPECT_EQ(readBytes(from.prefs), OldPrefs);
        if (c.diaryLeft) {
            EXPECT_EQ(readBytes(from.diary), OldDiary);
        }
        EXPECT_EQ(readBytes(to.diary), c.expectedDiary);
        EXPECT_EQ(exists(to.prefs), c.prefsCopied);
        files.failing.reset();
    }
}

// Files that are the user's own files (the working directory itself, another spelling of it, a
// link to it or to the files) are neither copied onto themselves nor deleted.
TEST_F(UpgradeImportTest, TheUsersOwnFilesAreNeverCopiedOntoThemselvesNorDeleted) {
    writeBytes(to.prefs, OldPrefs);
    ASSERT_EQ(::symlink(work.c_str(), (old + "/worklink").c_str()), 0);
    ASSERT_TRUE(QDir(QString::fromStdString(old)).mkpath("links"));
    ASSERT_EQ(::symlink(to.diary.c_str(), (old + "/links/anna.dry").c_str()), 0);
    ASSERT_EQ(::symlink(to.prefs.c_str(), (old + "/links/anna.prf").c_str()), 0);
    ASSERT_TRUE(QDir(QString::fromStdString(old)).mkpath("hard"));
    // A hard link is a second name for the same file, which resolving the path does not reveal.
    ASSERT_EQ(::link(to.diary.c_str(), (old + "/hard/anna.dry").c_str()), 0);
    // A separate file with equal contents: in this folder only the diary is shared, and that alone
    // must stop the whole import.
    writeBytes(old + "/hard/anna.prf", OldPrefs);

    // The folders are not prepared afresh between passes, so damage done by one spelling would
    // also show in the passes after it.
    for (const std::string& folder : {work, work + "/", work + "/.", old + "/../work",
                                      old + "/worklink", old + "/links", old + "/hard"}) {
        SCOPED_TRACE(folder);
        const UserFiles same = userFilesIn(files, folder, "anna");
        const ImportOutcome outcome = importUserFiles(files, same, to);
        EXPECT_EQ(outcome.kind, ImportOutcome::Kind::SameFiles);
        EXPECT_NE(outcome.message.find("These are the files Wrenfold already uses"),
                  std::string::npos)
            << outcome.message;
        EXPECT_EQ(readBytes(to.diary), EarlierDiary);
        EXPECT_EQ(readBytes(to.prefs), OldPrefs);
        // For the linked folders this checks the links themselves; the contents read above cover
        // the files they lead to.
        EXPECT_TRUE(exists(same.diary));
        EXPECT_TRUE(exists(same.prefs));
    }
}

} // namespace
