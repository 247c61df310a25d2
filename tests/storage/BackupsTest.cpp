/*
 * Checks how dated versions of a diary are kept in a folder beside it: when a save makes one, how
 * failures are told, how one is put back and which are thinned away. Tests mostly drive a
 * BackupRig, which writes and loads a diary and then saves pages through SaveWork under a clock
 * the test sets, and they look at the resulting bytes, inodes and modes on disk. The rig's day is
 * 2024-03-05 until a test moves it. For thinning, simulate applies VersionsToThin to bare dates
 * and expectTheRule checks what is left; the year-long test holds real saves against both.
 */
#include "storage/Backups.h"

#include "storage/DiaryFile.h"
#include "support/DiaryRig.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wrenfold {
namespace {

using test::DiaryRig;
using test::fileExists;
using test::modeOf;
using test::plainFile;
using test::readBytes;

namespace fs = std::filesystem;

// The ISO date of a day number counted from 1970-01-01, and back.
std::string isoOf(int day) {
    // The count starts at the Unix epoch, so day 0 gives 1970-01-01 and day 31 gives 1970-02-01.
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
    char text[16];
    // A date with a four-digit year takes ten characters and a terminator, which fits; snprintf
    // would cut a longer one rather than overrun the buffer.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// Reads the fields at fixed offsets, so it needs the full YYYY-MM-DD form with leading zeros;
// std::stoi throws where a field has no digits. "2024-01-01" gives 19723.
int dayOf(const std::string& iso) {
    const std::chrono::year_month_day date{
        std::chrono::year{std::stoi(iso.substr(0, 4))},
        std::chrono::month{static_cast<unsigned>(std::stoi(iso.substr(5, 2)))},
        std::chrono::day{static_cast<unsigned>(std::stoi(iso.substr(8, 2)))}};
    return static_cast<int>(std::chrono::sys_days{date}.time_since_epoch().count());
}

int weekdayOf(int day) { // 0 for Monday
    // Day 0 was a Thursday, which is 3 when Monday is 0, hence the shift. Day 19723 gives 19726 %
    // 7 = 0, a Monday. The second step lifts the negative remainders of days before 1970: day -4
    // gives -1, then 6, a Sunday.
    return ((day + 3) % 7 + 7) % 7;
}

// Uses lstat, so a symbolic link shows its own inode and not that of its target. A missing file
// gives 0, so two missing files would compare equal; the tests also read the bytes of the file
// they ask about.
std::uint64_t inodeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A rig with anna's diary on disk, loaded, and today's page typed into.
struct BackupRig : DiaryRig {
    explicit BackupRig(const std::string& onDisk = plainFile({{"memo", "2024-03-04", {"old"}}})) {
        setDiary(onDisk);
        load();
    }
    // The trailing underscore keeps this apart from the inherited member folder, the directory
    // that also holds the diary.
    std::string folder_() const { return folder.file("backups/anna"); }
    // Only builds the path; the file need not exist. Number 1 adds nothing to the name and higher
    // ones do: version("2024-03-01", 2) ends in anna-2024-03-01-2.dry.
    std::string version(const std::string& date, int number = 1) const {
        return folder_() + "/" + BackupName("anna", date, number);
    }
    // Lists the folder afresh on each call, so a result taken before a save does not show what
    // that save kept. The tests rely on the oldest version coming first.
    std::vector<KeptVersion> versions() { return ListBackups(files, folder.path(), "anna"); }
    // Types text into today's page and saves.
    bool save(const std::string& text) {
        host.page = text;
        state.Changed = true;
        return SaveWork(context, false, host.shownPage());
    }
};

// A save puts a new file in the diary's place, so the old inode lives on under the version's name.
// Were the diary rewritten in place, the linked version would change along with it.
TEST(Backups, TheDaysFirstSaveKeepsTheDiaryAsItWasByAHardLinkAndLaterSavesThatDayDoNot) {
    BackupRig rig;
    const std::string before = rig.diary();
    // Taken before the save, because afterwards the diary's path leads to another file.
    const std::uint64_t inode = inodeOf(rig.state.DiaryPath);

    ASSERT_TRUE(rig.save("first"));
    const std::string kept = rig.version("2024-03-05");
    EXPECT_EQ(readBytes(kept), before);
    EXPECT_EQ(inodeOf(kept), inode) << "the version is the old diary file itself";
    EXPECT_NE(inodeOf(rig.state.DiaryPath), inode);
    EXPECT_EQ(modeOf(rig.folder_()), 0700u);
    EXPECT_EQ(modeOf(kept), 0600u);

    // Three saves on one day, the last of them in a new run, must leave a single version that
    // holds the diary from before the first.
    ASSERT_TRUE(rig.save("second"));
    rig.restart(); // a second run on the same day
    rig.load();
    ASSERT_TRUE(rig.save("third"));
    ASSERT_EQ(rig.versions().size(), 1u);
    EXPECT_EQ(readBytes(kept), before);

    // A version bears the date of the save that made it, not of the text in it: the one dated
    // 2024-03-06 holds the diary as 2024-03-05 left it. So the bytes are read before the next
    // save.
    const std::string yesterday = rig.diary();
    rig.clock.setToday("2024-03-06");
    ASSERT_TRUE(rig.save("next day"));
    const auto versions = rig.versions();
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[1].date, "2024-03-06");
    EXPECT_EQ(readBytes(versions[1].path), yesterday);
    EXPECT_TRUE(rig.host.warnings.empty());
}

// A version is made of the file that a save replaces. Here there is none, so not even the backups
// folder may appear. The bare DiaryRig is used because a BackupRig would write a diary first.
TEST(Backups, NoDiaryFileNoVersion) {
    DiaryRig rig;
    rig.load(false);
    rig.host.page = "text";
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    EXPECT_FALSE(fileExists(rig.folder.file("backups")));
}

// Switching EncipherOn forces a further version on a day that already has one. Number 1 is the
// starting file, number 2 the plain diary before it was enciphered, and number 3 the enciphered
// one before it went back.
TEST(Backups, AChangeOfFormKeepsAVersionInTheFormItHad) {
    BackupRig rig;
    ASSERT_TRUE(rig.save("plain"));
    const std::string plain = rig.diary();
    rig.state.EncipherOn = true;
    ASSERT_TRUE(rig.save("sealed"));
    EXPECT_EQ(readBytes(rig.version("2024-03-05", 2)), plain);
    const std::string enciphered = rig.diary();

    // The other way: the enciphered file is kept as it was, byte for byte.
    rig.state.EncipherOn = false;
    ASSERT_TRUE(rig.save("plain again"));
    EXPECT_EQ(readBytes(rig.version("2024-03-05", 3)), enciphered);
    EXPECT_EQ(rig.versions().size(), 3u);
}

// True means that a version holds the present diary, not that a new one was made: the second call
// succeeds and adds nothing. After the save the diary differs from version 1, so the next call
// makes number 2.
TEST(Backups, KeepBackupNowKeepsOnlyWhatTodaysVersionsDoNotHold) {
    BackupRig rig;
    ASSERT_TRUE(KeepBackupNow(rig.context, BackupReason::PasswordChange));
    ASSERT_TRUE(KeepBackupNow(rig.context, BackupReason::PasswordChange)); // the same file
    ASSERT_TRUE(rig.save("changed")); // today has its version: none more
    EXPECT_EQ(rig.versions().size(), 1u);
    ASSERT_TRUE(KeepBackupNow(rig.context, BackupReason::FormChange));
    ASSERT_EQ(rig.versions().size(), 2u);
    EXPECT_EQ(readBytes(rig.version("2024-03-05", 2)), rig.diary());
}

// Links that the file system refuses (another device, no links at all).
class NoLinks final : public test::ForwardingFileSystem {
public:
    // Only linking is refused; the other operations go on to the real file system, so a copy can
    // still be made.
    Status linkFile(const std::string&, const std::string& to) override {
        return Status::failure("Could not link \"" + to + "\": Invalid cross-device link.");
    }
};

// Falling back to a copy is no failure, so no warning may follow. The copy must show another inode
// than the diary had.
TEST(Backups, WhereLinksFailTheVersionIsAPrivateCopy) {
    BackupRig rig;
    NoLinks files;
    // The rig's own context is bound to rig.files, and rig.save always uses that one. This context
    // shares the rig's state, clock, host and stores and exchanges only the file system, so
    // SaveWork is called directly.
    StorageContext context{rig.state,     files,   rig.clock,  rig.host,
                           windows1252(), nullptr, &rig.store, &rig.saves};
    const std::string before = rig.diary();
    const std::uint64_t inode = inodeOf(rig.state.DiaryPath);
    rig.host.page = "text";
    ASSERT_TRUE(SaveWork(context, false, rig.host.shownPage()));
    const std::string kept = rig.version("2024-03-05");
    EXPECT_EQ(readBytes(kept), before);
    EXPECT_NE(inodeOf(kept), inode);
    // A link shares the mode of the diary's inode, but a copy is a new file, so its mode has to be
    // checked separately.
    EXPECT_EQ(modeOf(kept), 0600u);
    EXPECT_TRUE(rig.host.warnings.empty());
}

// Keeping a version must not stand in the way of saving: in each case the save succeeds, the text
// reaches the diary, and one warning is given for the whole run, even when the next day's attempt
// fails too.
TEST(Backups, AFailedBackupIsToldOnceAndTheSaveGoesOn) {
    struct Case {
        const char* name;
        std::function<void(const BackupRig&)> plant;
        // What the message says of what stands in the folder's place (relative to the
        // diary's folder), or nothing.
        const char* said = nullptr;
    };
    const Case cases[] = {
        {"folder not writable",
         [](const BackupRig& rig) {
             // Mode 0500 lets the folder be listed and entered but lets no new name be added to
             // it.
             fs::create_directories(rig.folder_());
             ::chmod(rig.folder_().c_str(), 0500);
         }},
        {"a file where the folder should be",
         [](const BackupRig& rig) {
             // Only the parent is made, so that the name of anna's own folder is free for a plain
             // file.
             fs::create_directories(rig.folder.file("backups"));
             test::writeBytes(rig.folder_(), "planted");
         },
         "backups/anna\" is a file, not a folder."},
        {"a file where the backups folder should be",
         [](const BackupRig& rig) { test::writeBytes(rig.folder.file("backups"), "planted"); },
         "backups\" is a file, not a folder."},
        {"a symbolic link as the folder",
         [](const BackupRig& rig) {
             fs::create_directories(rig.folder.file("backups"));
             fs::create_directories(rig.folder.file("elsewhere"));
             // The link leads to a real, writable folder, so following it would work. The refusal
             // must come from its being a link.
             fs::create_directory_symlink(rig.folder.file("elsewhere"), rig.folder_());
         },
         "backups/anna\" is a symbolic link, not a folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "folder not writable" && ::geteuid() == 0) {
            continue; // the superuser writes anywhere
        }
        // A new rig for each case, so that the count of warnings starts at none and nothing
        // planted carries over.
        BackupRig rig;
        c.plant(rig);
        ASSERT_TRUE(rig.save("today's text"));
        EXPECT_NE(rig.diary().find("today's text"), std::string::npos);
        ASSERT_EQ(rig.host.warnings.size(), 1u);
        EXPECT_NE(rig.host.warnings[0].find("could not keep the day's version"), std::string::npos)
            << rig.host.warnings[0];
        if (c.said != nullptr) {
            // The text in said follows the diary's folder in the message, so folder.file()
            // completes it to the full path. Its odd quotation mark is the one that closes the
            // quoted path.
            EXPECT_NE(rig.host.warnings[0].find(rig.folder.file(c.said)), std::string::npos)
                << rig.host.warnings[0];
        }

        // The obstacle still stands on the next day. The save tries again and stays silent, and
        // KeepBackupNow tells of the failure by its result alone.
        rig.clock.setToday("2024-03-06");
        ASSERT_TRUE(rig.save("tomorrow's text"));
        EXPECT_FALSE(KeepBackupNow(rig.context, BackupReason::PasswordChange));
        EXPECT_EQ(rig.host.warnings.size(), 1u) << "told once in the run";
        EXPECT_NE(rig.diary().find("tomorrow's text"), std::string::npos);
        // Only the link case makes this folder; it must still be empty, which shows that nothing
        // was written through the link. The other cases pass by its absence.
        EXPECT_TRUE(!fileExists(rig.folder.file("elsewhere")) ||
                    fs::is_empty(rig.folder.file("elsewhere")));
        ::chmod(rig.folder_().c_str(), 0700);
    }
}

// Both ways of making a version are tried, since a copy could follow a link that a hard link would
// merely collide with. The dangling link matters too: opening it to write could create the file it
// points to.
TEST(Backups, ALinkAtTodaysVersionNameIsToldAndNeverWrittenThrough) {
    for (const bool links : {true, false}) {
        for (const bool dangling : {false, true}) {
            SCOPED_TRACE(std::string(links ? "with" : "without") + " hard links, " +
                         (dangling ? "a dangling link" : "a link to a file"));
            BackupRig rig;
            NoLinks noLinks;
            // The two file systems are of different classes; casting one to the common base lets
            // the conditional yield a reference to either without copying.
            FileSystem& files = links ? static_cast<FileSystem&>(rig.files) : noLinks;
            StorageContext context{rig.state,     files,   rig.clock,  rig.host,
                                   windows1252(), nullptr, &rig.store, &rig.saves};
            fs::create_directories(rig.folder_());
            ::chmod(rig.folder.file("backups").c_str(), 0700);
            ::chmod(rig.folder_().c_str(), 0700);
            const std::string outside = rig.folder.file("outside.txt");
            if (!dangling) {
                test::writeBytes(outside, "not the diary's");
            }
            // The link takes exactly the name that today's first version would get. Creating it
            // works whether or not the target exists.
            fs::create_symlink(outside, rig.version("2024-03-05"));
            rig.host.page = "today's text";
            ASSERT_TRUE(SaveWork(context, false, rig.host.shownPage()));
            EXPECT_NE(rig.diary().find("today's text"), std::string::npos);
            // The link has to remain as it was, neither replaced by a version nor removed.
            EXPECT_TRUE(fs::is_symlink(rig.version("2024-03-05")));
            if (dangling) {
                EXPECT_FALSE(fs::exists(outside));
            } else {
                EXPECT_EQ(readBytes(outside), "not the diary's");
            }
            ASSERT_EQ(rig.host.warnings.size(), 1u);
            EXPECT_NE(rig.host.warnings[0].find("is a symbolic link, not a file"),
                      std::string::npos)
                << rig.host.warnings[0];
        }
    }
}

// A failed save must not use up the one telling of the failed backup. The first save gives one
// warning, about the diary; the second succeeds, meets the same planted file and gives the other.
TEST(Backups, WhenTheSaveFailsTooOnlyItsFailureIsToldAndTheBackupsAtTheNextSave) {
    BackupRig rig;
    test::writeBytes(rig.folder.file("backups"), "planted");
    // Writes to the diary's own path fail from here on, until the list is cleared below.
    rig.files.failWrite = {rig.state.DiaryPath};
    EXPECT_FALSE(rig.save("lost for now"));
    ASSERT_EQ(rig.host.warnings.size(), 1u);
    EXPECT_NE(rig.host.warnings[0].find("could not save your diary"), std::string::npos);

    rig.files.failWrite.clear();
    ASSERT_TRUE(rig.save("saved"));
    ASSERT_EQ(rig.host.warnings.size(), 2u);
    EXPECT_NE(rig.host.warnings[1].find("could not keep the day's version"), std::string::npos);
}

// A folder that exists already is tightened from 0755 to 0700 and then used, so the version is
// still kept.
TEST(Backups, AnOpenFolderIsMadePrivate) {
    BackupRig rig;
    fs::create_directories(rig.folder_());
    ::chmod(rig.folder_().c_str(), 0755);
    ASSERT_TRUE(rig.save("text"));
    EXPECT_EQ(modeOf(rig.folder_()), 0700u);
    EXPECT_EQ(rig.versions().size(), 1u);
}

// The last argument receives the path of the version that holds the diary being replaced. The
// first restore has to make number 2 for it. The second finds the same bytes in number 1 already
// and names that, so there are still two versions.
TEST(Backups, RestorePutsAVersionBackAndKeepsTheCurrentDiaryFirst) {
    BackupRig rig;
    const std::string original = rig.diary();
    ASSERT_TRUE(rig.save("written today"));
    const std::string saved = rig.diary();
    ASSERT_EQ(rig.versions().size(), 1u);

    std::string kept;
    ASSERT_TRUE(RestoreBackup(rig.files, rig.state.DiaryPath, "anna", rig.versions()[0],
                              "2024-03-05", kept));
    EXPECT_EQ(rig.diary(), original);
    EXPECT_EQ(kept, rig.version("2024-03-05", 2));
    EXPECT_EQ(readBytes(kept), saved);
    EXPECT_EQ(modeOf(rig.state.DiaryPath), 0600u);

    // And back again: the diary as it stands is today's first version already.
    ASSERT_TRUE(RestoreBackup(rig.files, rig.state.DiaryPath, "anna", rig.versions()[1],
                              "2024-03-05", kept));
    EXPECT_EQ(rig.diary(), saved);
    EXPECT_EQ(kept, rig.version("2024-03-05"));
    EXPECT_EQ(rig.versions().size(), 2u);

    // Loading anew shows that the restored file reads as a diary: the old memo and today's page,
    // the latter with the line end that saving gave it.
    rig.restart();
    rig.load();
    ASSERT_EQ(rig.state.EntryCount, 2);
    EXPECT_EQ(rig.state.Entries[1].PageText, "written today\r\n");
}

// A file system on which putting a file in the diary's place fails, as a kill or a full disk
// between keeping the diary and replacing it leaves things.
class DiaryReplaceFails final : public test::ForwardingFileSystem {
public:
    explicit DiaryReplaceFails(std::string diary) : diary_(std::move(diary)) {}
    Status replaceFileAtomically(const std::string& path, std::string_view bytes) override {
        // The path is compared as text, so the test has to pass the same spelling to
        // RestoreBackup. Other files are still written, and the current diary can be kept before
        // the failure comes.
        if (path == diary_) {
            return Status::failure("Could not replace \"" + path + "\": No space left on device.");
        }
        return real_->replaceFileAtomically(path, bytes);
    }

private:
    std::string diary_;
};

// Keeping the current diary adds a version for today, and thinning for that could remove the very
// version being restored. It must survive both a restore that fails halfway and one that succeeds.
TEST(Backups, RestoreNeverThinsAwayTheVersionItPutsBack) {
    BackupRig rig;
    fs::create_directories(rig.folder_());
    const std::string today = "2024-03-05";
    // Fourteen days of versions before today, and an older day with two: the thinning keeps
    // the first of that week and removes the second, the one put back here.
    std::vector<std::string> dates;
    // Runs from 2024-02-20 to 2024-03-04, which takes indexes 0 to 13 in dates.
    for (int day = dayOf(today) - 14; day < dayOf(today); ++day) {
        test::writeBytes(rig.version(isoOf(day)), "daily");
        dates.push_back(isoOf(day));
    }
    // This version has to be a real diary, since RestoreBackup refuses other content. The bytes of
    // the others are not restored, so any text will do.
    const std::string wanted = plainFile({{"kept", "2024-01-10", {"the only copy"}}});
    test::writeBytes(rig.version("2024-01-10"), "first of the day");
    test::writeBytes(rig.version("2024-01-10", 2), wanted);
    // The two older versions get indexes 14 and 15. Today's date, at 16, stands for the version
    // that the restore itself will add.
    dates.insert(dates.end(), {"2024-01-10", "2024-01-10", today});
    // Makes sure that the rule really would remove the wanted version, number 2 of 2024-01-10;
    // otherwise the checks below would prove nothing.
    ASSERT_EQ(VersionsToThin(dates, today), std::vector<std::size_t>{15});
    const std::string diary = rig.diary();
    const KeptVersion version{rig.version("2024-01-10", 2), "2024-01-10", 2};

    DiaryReplaceFails failing(rig.state.DiaryPath);
    std::string kept;
    EXPECT_FALSE(RestoreBackup(failing, rig.state.DiaryPath, "anna", version, today, kept));
    EXPECT_EQ(rig.diary(), diary);
    EXPECT_EQ(readBytes(version.path), wanted);

    ASSERT_TRUE(RestoreBackup(rig.files, rig.state.DiaryPath, "anna", version, today, kept));
    EXPECT_EQ(rig.diary(), wanted);
    EXPECT_EQ(readBytes(version.path), wanted);
    EXPECT_EQ(readBytes(kept), diary);
}

// The check comes before anything is kept: after the refusal the diary is unchanged and the
// planted file is still the only version. An empty file, other text and a lone first line are all
// refused.
TEST(Backups, RestoreRefusesAVersionThatIsNoDiary) {
    BackupRig rig;
    fs::create_directories(rig.folder_());
    const std::string diary = rig.diary();
    for (const char* bytes : {"", "# anna's diary\n\n## Monday\n\nsome text\n", "memo\r\n"}) {
        SCOPED_TRACE(bytes);
        test::writeBytes(rig.version("2024-03-01"), bytes);
        std::string kept;
        const Status status = RestoreBackup(rig.files, rig.state.DiaryPath, "anna",
                                            KeptVersion{rig.version("2024-03-01"), "2024-03-01", 1},
                                            "2024-03-05", kept);
        EXPECT_FALSE(status);
        EXPECT_NE(status.message().find("not a diary"), std::string::npos) << status.message();
        EXPECT_EQ(rig.diary(), diary);
        EXPECT_EQ(rig.versions().size(), 1u); // nothing kept either
    }
}

TEST(Backups, ListingReadsOnlyTheNamesOfVersions) {
    BackupRig rig;
    fs::create_directories(rig.folder_());
    // Only the first two names count. The rest fail on a day that does not exist, a written-out
    // number 1, a leading zero, another extension, another user, no date, or the name of an
    // unfinished save.
    for (const char* name :
         {"anna-2024-03-01.dry", "anna-2024-03-01-2.dry", "anna-2024-02-30.dry",
          "anna-2024-03-01-1.dry", "anna-2024-03-01-02.dry", "anna-2024-03-01.txt",
          "bob-2024-03-01.dry", "anna-x.dry", ".anna-2024-03-02.dry.saving-abcdef"}) {
        test::writeBytes(rig.folder_() + "/" + name, "x");
    }
    // The name is a proper one, but a folder is not a version.
    fs::create_directory(rig.folder_() + "/anna-2024-03-03.dry");
    const auto versions = rig.versions();
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0].path, rig.version("2024-03-01"));
    EXPECT_EQ(versions[1].number, 2);
}

// The kept dates after a save every day from the first day to the last, thinned each day.
std::vector<std::string> simulate(int first, int last) {
    std::vector<std::string> dates;
    for (int day = first; day <= last; ++day) {
        dates.push_back(isoOf(day));
        const auto removed = VersionsToThin(dates, isoOf(day));
        // The indexes come in rising order, so erasing from the back leaves the earlier ones
        // valid: with 3 and 7, removing 7 first does not move 3.
        for (auto i = removed.rbegin(); i != removed.rend(); ++i) {
            dates.erase(dates.begin() + static_cast<std::ptrdiff_t>(*i));
        }
    }
    return dates;
}

// The rule, looked at from the newest version: 14 days in a row, then Mondays a week apart,
// then the first kept Monday of each month, months in a row.
void expectTheRule(const std::vector<std::string>& dates, int today, std::size_t months) {
    // The size is asserted first because the indexes below count back from the end and would run
    // below zero on a shorter list.
    ASSERT_EQ(dates.size(), DailyVersions + WeeklyVersions + months);
    std::vector<int> days;
    for (const auto& date : dates) {
        days.push_back(dayOf(date));
    }
    const std::size_t n = days.size();
    for (std::size_t i = 0; i < DailyVersions; ++i) {
        // The dates rise, so the newest is at n - 1: i = 0 must be today, i = 1 yesterday, and so
        // on without a gap.
        EXPECT_EQ(days[n - 1 - i], today - static_cast<int>(i));
    }
    for (std::size_t i = 0; i < WeeklyVersions; ++i) {
        const int day = days[n - 1 - DailyVersions - i];
        EXPECT_EQ(weekdayOf(day), 0) << isoOf(day);
        // The newest weekly version has no weekly neighbour, and its distance from the oldest
        // daily one depends on today's weekday, so it is not checked.
        if (i > 0) {
            EXPECT_EQ(days[n - DailyVersions - i] - day, 7) << isoOf(day);
        }
    }
    for (std::size_t i = 0; i < months; ++i) {
        const std::size_t at = n - 1 - DailyVersions - WeeklyVersions - i;
        const std::string date = isoOf(days[at]);
        EXPECT_EQ(weekdayOf(days[at]), 0) << date;
        EXPECT_LE(std::stoi(date.substr(8, 2)), 7) << date << " is its month's first Monday";
        if (i > 0) {
            const std::string newer = isoOf(days[at + 1]);
            // Counting months as year * 12 + month carries over the turn of the year: 2025-01 is
            // 24301 and 2024-12 is 24300, a gap of 1.
            const int gap = (std::stoi(newer.substr(0, 4)) * 12 + std::stoi(newer.substr(5, 2))) -
                            (std::stoi(date.substr(0, 4)) * 12 + std::stoi(date.substr(5, 2)));
            EXPECT_EQ(gap, 1) << date << " to " << newer;
        }
    }
}

TEST(Backups, ThinningOverYearsOfDailySavesKeepsDaysWeeksAndMonths) {
    const int first = dayOf("2024-01-01"); // a Monday
    struct Case {
        const char* last;
        std::size_t months;
    };
    const Case cases[] = {
        {"2024-01-10", 0},  // fewer than 14 days: every one stays
        {"2024-03-31", 1},  // days, weeks and the first month
        {"2024-12-31", 10}, // a year
        {"2027-06-30", 24}, // beyond the months kept: the oldest are gone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        const int last = dayOf(c.last);
        const auto dates = simulate(first, last);
        // Up to 2024-01-10 there are ten dates, and all must stay. expectTheRule does not fit
        // here, as it demands the full set of daily and weekly versions.
        if (last - first + 1 <= static_cast<int>(DailyVersions)) {
            EXPECT_EQ(dates.size(), static_cast<std::size_t>(last - first + 1));
            continue;
        }
        expectTheRule(dates, last, c.months);
    }
}

// Indexes 0 to 39 are 2024-01-01 to 2024-02-09. A date after today, one that cannot be read and a
// second version of today follow at 40 to 42, and none of these may be removed.
TEST(Backups, ThinningLeavesAloneWhatItCannotPlace) {
    std::vector<std::string> dates;
    for (int i = 0; i < 40; ++i) {
        dates.push_back(isoOf(dayOf("2024-01-01") + i));
    }
    dates.push_back("2030-01-01"); // the clock was put back
    dates.push_back("not a date");
    dates.push_back("2024-02-09"); // a second version of the newest day
    const auto removed = VersionsToThin(dates, "2024-02-09");
    for (const std::size_t i : removed) {
        EXPECT_LT(i, 40u) << dates[i];
        // Fourteen days back from 2024-02-09, that day included, reach 2024-01-27. ISO dates
        // compare rightly as plain text.
        EXPECT_LT(dates[i], "2024-01-27") << "the 14 newest days stay";
    }
    // Without this the loop above would also pass if nothing were thinned at all.
    EXPECT_FALSE(removed.empty());
    // When today itself cannot be read, nothing is removed.
    EXPECT_TRUE(VersionsToThin(dates, "no date").empty());
}

// Makes 366 real saves, each with its own version and thinning, and expects the folder to end with
// the same dates as the simulation on dates alone.
TEST(Backups, AYearOfDailySavesKeepsTheVersionsTheRuleSays) {
    BackupRig rig;
    const int first = dayOf("2024-01-01");
    const int last = dayOf("2024-12-31");
    for (int day = first; day <= last; ++day) {
        rig.clock.setToday(isoOf(day));
        ASSERT_TRUE(rig.save("the page of " + isoOf(day)));
    }
    const auto versions = rig.versions();
    std::vector<std::string> dates;
    for (const auto& version : versions) {
        dates.push_back(version.date);
        // With one form and no forced backup, no day gets a second version.
        EXPECT_EQ(version.number, 1);
        const std::string bytes = readBytes(version.path);
        // The version of the first day holds the diary the rig started with, which has no page
        // from a day before.
        if (version.date != "2024-01-01") {
            // The diary as the day before left it.
            EXPECT_NE(bytes.find("the page of " + isoOf(dayOf(version.date) - 1)),
                      std::string::npos)
                << version.date;
        }
    }
    EXPECT_EQ(dates, simulate(first, last));
    expectTheRule(dates, last, 10);
    EXPECT_TRUE(rig.host.warnings.empty());
}

} // namespace
} // namespace wrenfold
