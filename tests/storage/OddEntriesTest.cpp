#include "storage/DiaryFile.h"
#include "storage/PreferencesFile.h"

#include "support/DiaryRig.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Whatever stands in the folder under one of the names a run works with (a named pipe, a hard
// link to a file elsewhere, a link, a link to nothing, a folder, another account's file), a
// run never hangs, never writes outside the folder except through the user's own link to the
// diary or the preferences, tells the user what it refused, and loses nothing typed.
namespace wrenfold {
namespace {

using test::DiaryRig;
using test::plainFile;

const std::string Monday = "Monday, 4 March 2024";
const std::string Today = "Tuesday, 5 March 2024";
const std::string Outside = "a file outside the diary's folder\r\n";

enum class Kind { Pipe, HardLink, Link, DanglingLink, Folder, OtherAccount };
enum class Name { Temp, Sibling, Lock, Diary, Prefs };

struct Entry {
    Kind kind;
    const char* what;
};
const Entry Kinds[] = {{Kind::Pipe, "a named pipe"}, {Kind::HardLink, "a hard link"},
                       {Kind::Link, "a link"},       {Kind::DanglingLink, "a dangling link"},
                       {Kind::Folder, "a folder"},   {Kind::OtherAccount, "another's file"}};

struct Place {
    Name name;
    const char* file;
};
const Place Places[] = {{Name::Temp, "temp.tmp"},
                        {Name::Sibling, ".anna.dry.saving"},
                        {Name::Lock, "anna.lock"},
                        {Name::Diary, "anna.dry"},
                        {Name::Prefs, "anna.prf"}};

bool isUsersFile(Name name) {
    return name == Name::Diary || name == Name::Prefs;
}

// Whether the user is told about the entry: what a run opens (the lock, the diary, the
// preferences) must be a file and, for the lock, the user's own; a folder also stops the copy
// in temp.tmp. Links to the diary or the preferences are the user's own and followed.
bool toldAbout(Kind kind, Name name) {
    switch (name) {
    case Name::Sibling:
        return false;
    case Name::Temp:
        return kind == Kind::Folder;
    case Name::Lock:
        return kind != Kind::HardLink;
    case Name::Diary:
    case Name::Prefs:
        return kind == Kind::Pipe || kind == Kind::Folder;
    }
    return false;
}

// Puts the entry in place of path. The file outside the folder that it leads to holds content
// (a dangling link leads to none); another account's file holds content itself.
void plant(Kind kind, const std::string& path, const std::string& outside,
           const std::string& content) {
    ::unlink(path.c_str());
    switch (kind) {
    case Kind::Pipe:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
    case Kind::HardLink:
        test::writeBytes(outside, content);
        ASSERT_EQ(::chmod(outside.c_str(), 0644), 0);
        ASSERT_EQ(::link(outside.c_str(), path.c_str()), 0);
        break;
    case Kind::Link:
        test::writeBytes(outside, content);
        ASSERT_EQ(::chmod(outside.c_str(), 0644), 0);
        ASSERT_EQ(::symlink(outside.c_str(), path.c_str()), 0);
        break;
    case Kind::DanglingLink:
        ASSERT_EQ(::symlink(outside.c_str(), path.c_str()), 0);
        break;
    case Kind::Folder:
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
        break;
    case Kind::OtherAccount:
        test::writeBytes(path, content);
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        break;
    }
}

// One run's start and save, in a child process: what it told the user, one message a line,
// or nullopt when it did not end in time.
std::optional<std::string> runInChild(DiaryRig& rig) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::alarm(20);
        AppState& state = rig.state;
        if (rig.files.probeReadable(state.PrefsPath)) {
            rig.host.readPreferences(rig.context);
        }
        Status status;
        bool held = false;
        const auto lock = rig.files.tryLock(rig.folder.file("anna.lock"), status, held);
        if (!lock) {
            rig.host.warnings.push_back(status.message());
        }
        rig.load();
        rig.host.page = "new words";
        SaveWork(rig.context, false, rig.host.shownPage());
        std::string told;
        for (const auto& warning : rig.host.warnings) {
            told += warning + "\n";
        }
        (void)!::write(pipeEnds[1], told.data(), told.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string told;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        pollfd wait{pipeEnds[0], POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            ::close(pipeEnds[0]);
            return std::nullopt;
        }
        char buffer[4096];
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        told.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return told;
}

bool isLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

TEST(OddEntries, NoneHangsNoneWritesOutsideTheUserIsToldAndNothingIsLost) {
    const std::string oldDiary = plainFile({{"m", Monday, {"old words"}}});
    const std::string newDiary =
        plainFile({{"m", Monday, {"old words"}}, {"", Today, {"new words"}}});
    for (const Entry& entry : Kinds) {
        if (entry.kind == Kind::OtherAccount && ::geteuid() != 0) {
            continue; // only the superuser can give a file to another account
        }
        for (const Place& place : Places) {
            SCOPED_TRACE(std::string(entry.what) + " named " + place.file);
            DiaryRig rig;
            test::TempFolder elsewhere;
            rig.setDiary(oldDiary);
            ASSERT_TRUE(SavePreferences(rig.context, rig.host.formPreferences()));
            const std::string prefs = test::readBytes(rig.state.PrefsPath);
            const std::string path = rig.folder.file(place.file);
            const std::string outside = elsewhere.file("outside");
            const std::string content = place.name == Name::Diary   ? oldDiary
                                        : place.name == Name::Prefs ? prefs
                                                                    : Outside;
            plant(entry.kind, path, outside, content);
            rig.restart();

            const auto told = runInChild(rig);
            ASSERT_TRUE(told.has_value()) << "the run hung or died";

            // Told when something was refused, and then with the name; not told otherwise.
            if (toldAbout(entry.kind, place.name)) {
                EXPECT_NE(told->find(path), std::string::npos) << *told;
            } else {
                EXPECT_EQ(*told, "");
            }

            // Outside the folder: the user's own link to the diary or the preferences is saved
            // through and stays a link; nothing else outside is written, made or changed.
            const bool followed = isUsersFile(place.name) &&
                                  (entry.kind == Kind::Link || entry.kind == Kind::DanglingLink);
            if (followed) {
                EXPECT_TRUE(isLink(path));
                EXPECT_EQ(test::readBytes(outside), test::readBytes(path));
            } else if (entry.kind == Kind::HardLink || entry.kind == Kind::Link) {
                EXPECT_EQ(test::readBytes(outside), content);
                if (!isUsersFile(place.name)) {
                    // The user's own files are made private where they are, linked or not.
                    EXPECT_EQ(test::modeOf(outside), 0644u);
                }
            } else {
                EXPECT_FALSE(test::fileExists(outside));
            }

            // Nothing typed is lost: the pages are in the diary, or beside it when the diary
            // could not be read.
            const bool diaryUnreadable = place.name == Name::Diary &&
                                         (entry.kind == Kind::Pipe || entry.kind == Kind::Folder);
            if (diaryUnreadable) {
                EXPECT_EQ(test::readBytes(rig.state.DiaryPath + ".unsaved"),
                          plainFile({{"", Today, {"new words"}}}));
            } else if (!(place.name == Name::Diary && entry.kind == Kind::DanglingLink)) {
                EXPECT_EQ(rig.diary(), newDiary);
            } else {
                EXPECT_EQ(rig.diary(), plainFile({{"", Today, {"new words"}}}));
            }
            // The shared copy is whole wherever it could be written.
            if (!(place.name == Name::Temp && entry.kind == Kind::Folder) && !diaryUnreadable) {
                EXPECT_EQ(test::readBytes(rig.state.TempPath), rig.diary());
            }
        }
    }
}

} // namespace
} // namespace wrenfold
