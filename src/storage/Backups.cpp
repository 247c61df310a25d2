/*
 * Keeps earlier states of a diary file as dated versions in a folder of its user, thins them by
 * age and puts one back on request. Saves and other changes go through keep, which decides whether
 * a version is due and turns a failure into a message, while KeepVersion does the file work and
 * then thins. The file names carry the day and number, so the listing rebuilds its sorted list
 * from them, and the thinning relies on that order. What a run remembers travels in a
 * VersionKeeping value. A restore keeps the present diary first, replaces it and thins last.
 */
#include "storage/Backups.h"

#include "storage/AppState.h"
#include "storage/DiaryFormat.h"
#include "storage/SaveQueue.h"
#include "storage/SealedEnvelope.h"
#include "storage/StorageState.h"
#include "system/Clock.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>

namespace wrenfold {

namespace {

// Shared by BackupName and readName, so that the names written are the names recognised later.
constexpr std::string_view VersionEnding = ".dry";

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// An empty text gives false, so callers may convert the text or look at its first character once
// this has passed.
bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The day number of a "YYYY-MM-DD" date, counted from 1970-01-01.
std::optional<int> dayNumber(std::string_view iso) {
    // The length is tested first, which makes the fixed positions below valid; the digit tests
    // keep std::stoi from throwing.
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-' || !allDigits(iso.substr(0, 4)) ||
        !allDigits(iso.substr(5, 2)) || !allDigits(iso.substr(8, 2))) {
        return std::nullopt;
    }
    const int year = std::stoi(std::string(iso.substr(0, 4)));
    const auto month = static_cast<unsigned>(std::stoi(std::string(iso.substr(5, 2))));
    const auto day = static_cast<unsigned>(std::stoi(std::string(iso.substr(8, 2))));
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                           std::chrono::day{day}};
    // The shape alone lets 2026-02-30 through; ok() refuses it because that February has no such
    // day.
    if (!date.ok()) {
        return std::nullopt;
    }
    return std::chrono::sys_days{date}.time_since_epoch().count();
}

// Rounds towards minus infinity, where C++ division rounds towards zero. For -1 and 7 the quotient
// is 0 with a remainder and differing signs, so the result is -1; days before 1970 thus fall into
// whole weeks too.
int floorDivide(int a, int b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// Weeks begin on a Monday (1970-01-01 was a Thursday).
int weekOf(int day) {
    // Adding 3 moves the week's edge to Monday: Thursday, day 0, and Sunday, day 3, give week 0,
    // and Monday, day 4, gives 7 / 7 = 1.
    return floorDivide(day + 3, 7);
}

// Numbers the months without a break over the year's end: December 2026 gives 2026 * 12 + 12 =
// 24324 and January 2027 gives 24325.
int monthOf(int day) {
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
    return static_cast<int>(date.year()) * 12 + static_cast<int>(unsigned(date.month()));
}

// The version that a name gives, when it is one of the user's.
std::optional<KeptVersion> readName(const std::string& user, const std::string& name) {
    const std::string prefix = user + "-";
    // The least length leaves at least ten characters between prefix and ending, so the date can
    // be cut out below. For the user "ann", the name "ann-lee-2026-12-20.dry" passes here but
    // fails at the date, since its ten characters are "lee-2026-1".
    if (name.size() < prefix.size() + 10 + VersionEnding.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - VersionEnding.size(), VersionEnding.size(), VersionEnding) !=
            0) {
        return std::nullopt;
    }
    const std::string_view middle = std::string_view(name).substr(
        prefix.size(), name.size() - prefix.size() - VersionEnding.size());
    KeptVersion version;
    version.date = std::string(middle.substr(0, 10));
    if (!dayNumber(version.date)) {
        return std::nullopt;
    }
    if (middle.size() > 10) {
        // With exactly eleven characters this is an empty view, which allDigits refuses before
        // number[0] is read.
        const std::string_view number = middle.substr(11);
        // Six digits at most keep std::stoi within range, and refusing a leading zero leaves one
        // spelling for each number.
        if (middle[10] != '-' || !allDigits(number) || number.size() > 6 || number[0] == '0') {
            return std::nullopt;
        }
        version.number = std::stoi(std::string(number));
        // The day's first version carries no number in its name, so a written "-1" is not a name
        // that BackupName makes.
        if (version.number < 2) {
            return std::nullopt;
        }
    }
    return version;
}

// The versions of the newest buckets (of at most count) stay, the oldest of each bucket.
template <typename Bucket>
void keepFirstOfEach(const std::vector<std::pair<int, std::size_t>>& newestFirst, std::size_t count,
                     Bucket bucketOf, std::set<std::size_t>& kept,
                     std::vector<std::pair<int, std::size_t>>& rest) {
    // Holds, for each bucket taken so far, its oldest version as a pair of day and index.
    std::map<int, std::pair<int, std::size_t>, std::greater<>> firsts;
    for (const auto& version : newestFirst) {
        const int bucket = bucketOf(version.first);
        // The input runs from newest to oldest, so the first count buckets met are the newest
        // ones. Versions of further buckets go to rest in the same order, ready for a coarser
        // pass.
        if (firsts.size() == count && !firsts.contains(bucket)) {
            rest.push_back(version);
            continue;
        }
        // A bucket's first version opens it, and later ones replace it when smaller: an earlier
        // day wins, and on the same day the lower index. The losers enter neither kept nor rest,
        // so a coarser pass cannot bring them back.
        auto& first = firsts.try_emplace(bucket, version).first->second;
        first = std::min(first, version);
    }
    for (const auto& [bucket, version] : firsts) {
        kept.insert(version.second);
    }
}

// The text of a failure to keep a version.
std::string notKeptMessage(const std::string& folder, BackupReason reason, const Status& status) {
    std::string what;
    switch (reason) {
    case BackupReason::FirstSaveOfDay:
        what = "the day's version of your diary";
        break;
    case BackupReason::FormChange:
        what = "a version of your diary before its form changes";
        break;
    case BackupReason::PasswordChange:
        what = "a version of your diary before its password changes";
        break;
    case BackupReason::Restore:
        what = "a version of your diary before a kept one is put back";
        break;
    }
    return "Wrenfold could not keep " + what + " in " + quoted(folder) + ". " + status.message() +
           " Your diary itself is saved as usual; you are told this once in this run.";
}

// Removes the versions that the thinning does not keep, but never spared (a version that a
// restore puts back).
Status thin(FileSystem& files, const std::string& diaryFolder, const std::string& user,
            const std::string& today, const std::string& spared = {}) {
    std::vector<KeptVersion> versions;
    if (Status status = ListBackups(files, diaryFolder, user, versions); !status) {
        return status;
    }
    std::vector<std::string> dates;
    for (const auto& version : versions) {
        dates.push_back(version.date);
    }
    Status result;
    // The indices are worked out before the first removal and versions is not changed in the loop,
    // so they stay valid.
    for (const std::size_t index : VersionsToThin(dates, today)) {
        if (versions[index].path == spared) {
            continue;
        }
        // A removal that fails does not stop the others; the first failure is the one returned.
        if (Status status = files.removeFile(versions[index].path); !status && result) {
            result = status;
        }
    }
    return result;
}

// Keeps a version when the day needs one or reason asks for it; false with a message once in
// the run when that failed.
bool keep(FileSystem& files, VersionKeeping& keeping, BackupReason reason,
          std::vector<std::string>& messages) {
    // With nothing to keep the answer is true, as it is after a success, and no message is added.
    if (keeping.diaryUnreadable || !files.identify(keeping.diaryPath).exists) {
        return true;
    }
    const std::string& today = keeping.today;
    const std::string diaryFolder = FolderOfFile(files, keeping.diaryPath);
    if (reason == BackupReason::FirstSaveOfDay) {
        // The remembered day spares later saves of the same day a listing of the folder.
        if (keeping.backupDate == today) {
            return true;
        }
        std::vector<KeptVersion> versions;
        // The list is sorted, so its last entry has the newest date; this finds a version that an
        // earlier run made today. When the listing fails, control goes on to KeepVersion, which
        // reports what stands in the way.
        if (ListBackups(files, diaryFolder, keeping.user, versions) && !versions.empty() &&
            versions.back().date == today) {
            keeping.backupDate = today;
            return true;
        }
    }
    std::string kept;
    const Status status = KeepVersion(files, keeping.diaryPath, keeping.user, today, kept);
    // The name can be set although status is a failure, when hiding the version or thinning failed
    // after it was in place. The day counts as done then, and further saves do not try again.
    if (!kept.empty()) {
        keeping.backupDate = today;
    }
    if (status) {
        return true;
    }
    // Later failures in the run still return false, but without another message.
    if (!keeping.failureTold) {
        keeping.failureTold = true;
        messages.push_back(
            notKeptMessage(BackupFolder(files, diaryFolder, keeping.user), reason, status));
    }
    return false;
}

} // namespace

std::string FolderOfFile(const FileSystem& files, const std::string& path) {
    const auto cut = path.find_last_of(std::string{files.separator(), '/'});
    if (cut == std::string::npos) {
        return files.workingDirectory();
    }
    // A file directly under the root has its separator at position 0; keeping that one character
    // gives "/" and not an empty path.
    return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

std::string BackupFolder(const FileSystem& files, const std::string& diaryFolder,
                         const std::string& user) {
    return files.join(files.join(diaryFolder, BackupsFolderName), user);
}

// The reverse of readName: number 1 gives "ann-2026-12-20.dry" and number 3 gives
// "ann-2026-12-20-3.dry". A change to the form here needs the same change there, or kept versions
// drop out of the list.
std::string BackupName(const std::string& user, const std::string& date, int number) {
    std::string name = user;
    name += '-';
    name += date;
    if (number > 1) {
        name += '-';
        name += std::to_string(number);
    }
    name += VersionEnding;
    return name;
}

Status ListBackups(FileSystem& files, const std::string& diaryFolder, const std::string& user,
                   std::vector<KeptVersion>& versions) {
    versions.clear();
    const std::string folder = BackupFolder(files, diaryFolder, user);
    // A folder that was not made yet is no failure. Anything else standing at that path goes on to
    // listFiles, whose status is passed on.
    if (!files.identify(folder).exists && !files.isDirectory(folder)) {
        return {};
    }
    std::vector<std::string> names;
    if (Status status = files.listFiles(folder, names); !status) {
        return status;
    }
    for (const auto& name : names) {
        if (auto version = readName(user, name)) {
            // readName fills in the date and number; the path is added here because it needs the
            // folder.
            version->path = files.join(folder, name);
            versions.push_back(std::move(*version));
        }
    }
    // Dates of fixed width sort correctly as text. The number is compared as a number, so version
    // 10 follows version 9, which sorting by file name would not give.
    std::sort(versions.begin(), versions.end(), [](const KeptVersion& a, const KeptVersion& b) {
        return a.date != b.date ? a.date < b.date : a.number < b.number;
    });
    return {};
}

std::vector<KeptVersion> ListBackups(FileSystem& files, const std::string& diaryFolder,
                                     const std::string& user) {
    std::vector<KeptVersion> versions;
    // The status is dropped, so a folder that cannot be read looks the same to the caller as one
    // without versions.
    ListBackups(files, diaryFolder, user, versions);
    return versions;
}

std::vector<std::size_t> VersionsToThin(const std::vector<std::string>& dates,
                                        const std::string& today) {
    // Without a readable today no age can be judged, so nothing is removed.
    const std::optional<int> now = dayNumber(today);
    if (!now) {
        return {};
    }
    // (day, index), newest first; the versions of a day in the order given.
    std::vector<std::pair<int, std::size_t>> older;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const std::optional<int> day = dayNumber(dates[i]);
        // Removal picks from older alone, so a version left out here stays, and it takes up no
        // place among the daily ones.
        if (day && *day <= *now) {
            older.emplace_back(*day, i);
        }
    }
    std::sort(older.begin(), older.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });

    std::set<std::size_t> kept;
    std::set<int> days;
    std::vector<std::pair<int, std::size_t>> beyondDays;
    for (const auto& version : older) {
        // Counts days that have versions, not calendar days: a diary saved once a week fills the
        // 14 places with 14 weeks. Further versions of a day already counted stay as well.
        if (days.size() < DailyVersions || days.contains(version.first)) {
            days.insert(version.first);
            kept.insert(version.second);
        } else {
            beyondDays.push_back(version);
        }
    }
    std::vector<std::pair<int, std::size_t>> beyondWeeks;
    // The weeks are formed from what the daily pass left over. If the oldest daily place is a
    // Wednesday, versions of that Monday and Tuesday arrive here, and Monday's stays as the first
    // of its week.
    keepFirstOfEach(beyondDays, WeeklyVersions, weekOf, kept, beyondWeeks);
    std::vector<std::pair<int, std::size_t>> beyondMonths;
    keepFirstOfEach(beyondWeeks, MonthlyVersions, monthOf, kept, beyondMonths);

    std::vector<std::size_t> removed;
    for (const auto& version : older) {
        if (!kept.contains(version.second)) {
            removed.push_back(version.second);
        }
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

namespace {

// Why a version's bytes cannot be put back as the diary file, or nothing when they can: a
// sealed file, or a classic diary that reads whole.
std::optional<std::string> notRestorable(std::string_view bytes) {
    // A sealed file is recognised by its form and is not opened here; ReadDiary is run on classic
    // files.
    if (sealed::looksSealed(bytes)) {
        return std::nullopt;
    }
    const DiaryReadResult read = ReadDiary(bytes);
    if (!read.damage.any()) {
        return std::nullopt;
    }
    return std::string(read.damage.noEntry ? "it holds not a single page"
                                           : "it does not read as a whole diary");
}

// KeepVersion without the thinning.
Status keepUnthinned(FileSystem& files, const std::string& diaryPath, const std::string& user,
                     const std::string& today, std::string& keptPath) {
    // The callers go by this name: once set, a version of today holds the diary, even if the
    // returned status is a failure.
    keptPath.clear();
    if (user.empty()) {
        return Status::failure("No user is named, so there is no folder for the versions.");
    }
    const std::string diaryFolder = FolderOfFile(files, diaryPath);
    const std::string parent = files.join(diaryFolder, BackupsFolderName);
    if (Status status = files.ensureFolder(parent, false); !status) {
        return status;
    }
    const std::string folder = BackupFolder(files, diaryFolder, user);
    if (Status status = files.ensureFolder(folder, true); !status) {
        return status;
    }
    std::vector<KeptVersion> versions;
    if (Status status = ListBackups(files, diaryFolder, user, versions); !status) {
        return status;
    }
    const FileIdentity diary = files.identify(diaryPath);
    // Success with an empty keptPath means that there was no diary to keep.
    if (!diary.exists) {
        return {};
    }

    // A version of today that is this very file, or holds its bytes, is kept already.
    std::string bytes;
    // Lets the comparison and the copy below share one reading of the diary. Both callers leave at
    // once on a failure, so a later call that returns success has the bytes in hand.
    bool read = false;
    auto readDiary = [&]() -> Status {
        if (read) {
            return {};
        }
        read = true;
        return files.readFile(diaryPath, bytes);
    };
    int number = 1;
    for (const auto& version : versions) {
        if (version.date != today) {
            continue;
        }
        // Goes one above the highest number of today: versions 1 and 3 give 2 and then 4, so a gap
        // left by a removed version is not filled.
        number = std::max(number, version.number + 1);
        const FileIdentity held = files.identify(version.path);
        // Equal identities mean a link to the very same file, which settles the matter without
        // reading. The bytes are compared only when the sizes agree.
        bool same = held == diary;
        if (!same && held.size == diary.size) {
            std::string heldBytes;
            Status status = readDiary();
            if (!status) {
                return status;
            }
            // A version that cannot be read counts as different, so a new one is made.
            same = files.readFile(version.path, heldBytes) && heldBytes == bytes;
        }
        if (same) {
            keptPath = version.path;
            return {};
        }
    }

    // A new name, never followed: a link or anything else standing there is told and left as
    // it is (linking and creating both refuse a name that is taken).
    const std::string target = files.join(folder, BackupName(user, today, number));
    if (Status status = files.checkNameIsFile(target); !status) {
        return status;
    }
    // The name is set before the hiding, because the version exists even if that step fails.
    if (files.linkFile(diaryPath, target)) {
        keptPath = target;
        return files.setHidden(target, true);
    }
    // No links here (another file system, or one without them): a copy, written as the diary
    // is, and private from the start.
    if (Status status = readDiary(); !status) {
        return status;
    }
    if (Status status = files.createFileDurably(target, bytes); !status) {
        return status;
    }
    keptPath = target;
    return {};
}

} // namespace

Status KeepVersion(FileSystem& files, const std::string& diaryPath, const std::string& user,
                   const std::string& today, std::string& keptPath) {
    const Status kept = keepUnthinned(files, diaryPath, user, today, keptPath);
    // Without a version in place nothing is thinned, so a failed attempt costs no older version.
    if (keptPath.empty()) {
        return kept;
    }
    // The version of today cannot fall to this thinning: today is the newest day counted, and all
    // versions of the daily days stay.
    const Status thinned = thin(files, FolderOfFile(files, diaryPath), user, today);
    return kept ? thinned : kept;
}

void KeepVersionBeforeSave(FileSystem& files, VersionKeeping& keeping, bool formChanges,
                           std::vector<std::string>& messages) {
    // The result is not used, as the save goes on either way. A change of form skips the check for
    // the day, so it can add a second version today.
    keep(files, keeping, formChanges ? BackupReason::FormChange : BackupReason::FirstSaveOfDay,
         messages);
}

bool KeepBackupNow(StorageContext& context, BackupReason reason) {
    // A save's writing that still runs keeps the day's version itself: this one comes after.
    context.saves.finish(context);
    StorageState& store = context.store;
    // The values are given by position and must follow the order of the fields in VersionKeeping.
    VersionKeeping keeping{
        context.state.DiaryPath, context.state.UserName, context.clock.isoDateToday(),
        store.DiaryUnreadable,   store.BackupDate,       store.BackupFailureTold};
    std::vector<std::string> messages;
    const bool kept = keep(context.files, keeping, reason, messages);
    // Copied back after a failure too; otherwise the same message would come again at the next
    // call.
    store.BackupDate = keeping.backupDate;
    store.BackupFailureTold = keeping.failureTold;
    for (const auto& message : messages) {
        context.host.warn(message);
    }
    return kept;
}

Status RestoreBackup(FileSystem& files, const std::string& diaryPath, const std::string& user,
                     const KeptVersion& version, const std::string& today, std::string& keptPath) {
    keptPath.clear();
    std::string bytes;
    // The version is read whole and checked before anything on disk changes.
    if (Status status = files.readFile(version.path, bytes); !status) {
        return status;
    }
    if (const std::optional<std::string> why = notRestorable(bytes)) {
        return Status::failure(quoted(version.path) + " is not a diary Wrenfold can read: " + *why +
                               ". Nothing was changed.");
    }
    // The diary as it stands is kept first, and the versions are thinned only once the one put
    // back is in place: until then both are the only copies of what they hold.
    if (files.identify(diaryPath).exists) {
        // A failure stops the restore only when no version came about; if just the hiding failed,
        // the present diary is kept and the work goes on.
        if (Status status = keepUnthinned(files, diaryPath, user, today, keptPath);
            !status && keptPath.empty()) {
            return Status::failure("The diary file as it stands could not be kept first. " +
                                   status.message());
        }
    }
    if (Status status = files.replaceFileAtomically(diaryPath, bytes); !status) {
        return status;
    }
    const Status hidden = files.setHidden(diaryPath, true);
    // The version put back may be one that the thinning would now drop, since the diary kept above
    // adds a day; its path is passed so that it survives.
    const Status thinned = thin(files, FolderOfFile(files, diaryPath), user, today, version.path);
    // By now the diary is replaced, so a failure returned here concerns the hiding or the
    // thinning, the hiding first.
    return hidden ? thinned : hidden;
}

} // namespace wrenfold
