#pragma once

#include "storage/StorageHost.h"
#include "system/FileSystem.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wrenfold {

// The diary file as it was, kept in the folder backups/<user> beside the diary files: at the
// first save of each day, and before the file's form or password changes. A version is the
// file's bytes unchanged (a hard link to the diary file where the file system allows, since a
// save never writes into the diary file but replaces it). Versions are named by the day they
// were kept: "<user>-2026-12-20.dry", then "<user>-2026-12-20-2.dry" for a second one.

inline constexpr std::string_view BackupsFolderName = "backups";

// How many versions the thinning keeps: the newest days, then one a week, then one a month.
inline constexpr std::size_t DailyVersions = 14;
inline constexpr std::size_t WeeklyVersions = 8;
inline constexpr std::size_t MonthlyVersions = 24;

// Why a version is kept now.
enum class BackupReason { FirstSaveOfDay, FormChange, PasswordChange, Restore };

// One kept version of a user's diary file.
struct KeptVersion {
    std::string path; // the full path
    std::string date; // the day it was kept, "YYYY-MM-DD"
    int number = 1;   // 1 for the day's first version, 2 for the second, ...
};

// The folder a path names its file in (the working directory for a bare name).
std::string FolderOfFile(const FileSystem& files, const std::string& path);

// The folder that holds the user's versions, in the folder of the diary files.
std::string BackupFolder(const FileSystem& files, const std::string& diaryFolder,
                         const std::string& user);
// The name of the version of that day and number.
std::string BackupName(const std::string& user, const std::string& date, int number);

// The user's versions, oldest first. Files of other names are passed over; no folder, no
// versions.
std::vector<KeptVersion> ListBackups(FileSystem& files, const std::string& diaryFolder,
                                     const std::string& user);
// The same, with a failure to read the folder (a link in the folder's place among them).
Status ListBackups(FileSystem& files, const std::string& diaryFolder, const std::string& user,
                   std::vector<KeptVersion>& versions);

// Which of the versions kept on these days ("YYYY-MM-DD", in any order) the thinning removes,
// as indices into dates: the versions of the DailyVersions newest days stay; of the older ones
// the first of each week stays for the WeeklyVersions newest weeks, then the first of each
// month for the MonthlyVersions newest months; the rest go. A version dated after today (the
// clock was put back) always stays, and so does one whose date cannot be read.
std::vector<std::size_t> VersionsToThin(const std::vector<std::string>& dates,
                                        const std::string& today);

// Keeps the diary file at diaryPath, as it stands, as a version of today, then thins the
// versions. Nothing is kept when a version of today already holds these very bytes. keptPath
// gets the version's name (empty when none). Fails when the folder is not a real folder of the
// user's, or neither a link nor a copy could be made.
Status KeepVersion(FileSystem& files, const std::string& diaryPath, const std::string& user,
                   const std::string& today, std::string& keptPath);

// What keeping the day's version works on and gives back, as values: the diary file, its
// user, today ("YYYY-MM-DD"), whether the diary file was unreadable at start-up (then nothing is
// kept of it), the day of the newest version this run knows of and whether the user knows that
// keeping one failed (StorageState's BackupDate and BackupFailureTold).
struct VersionKeeping {
    std::string diaryPath;
    std::string user;
    std::string today;
    bool diaryUnreadable = false;
    std::string backupDate;
    bool failureTold = false;
};

// The day's version before a save replaces the diary file: kept at the first save whose day
// differs from the newest version's, or when the save changes the file's form. A failure is
// added to messages once in a run; the save goes on whatever happens here. On any thread.
void KeepVersionBeforeSave(FileSystem& files, VersionKeeping& keeping, bool formChanges,
                           std::vector<std::string>& messages);

// Keeps a version now, before something changes the diary file's form or password. A failure
// is told through the host, once in a run. True when the file is kept (or there is none).
bool KeepBackupNow(StorageContext& context, BackupReason reason);

// Puts the version back as the diary file at diaryPath, atomically, after keeping the diary
// file as it stands as a version of today (keptPath gets its name). Nothing changes when that
// cannot be kept.
Status RestoreBackup(FileSystem& files, const std::string& diaryPath, const std::string& user,
                     const KeptVersion& version, const std::string& today, std::string& keptPath);

} // namespace wrenfold
