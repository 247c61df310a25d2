/*
 * Finds older files in a diary's folder that do not begin as sealed files, and removes them once
 * the user agrees. DiaryFileFormOf records the diary's form as a save begins; afterwards
 * OfferToRemoveReadableCopies compares that record with the present state. If the save changed a
 * classic file into a sealed one, FindReadableCopies gathers the lists, one question is built from
 * them, and only the removable list goes to RemoveFiles. A file or folder that fails to be read
 * becomes a message for the user and does not stop the search.
 */
#include "storage/ReadableCopies.h"

#include "storage/AppState.h"
#include "storage/Backups.h"
#include "storage/KeptCopy.h"
#include "storage/SaveQueue.h"
#include "storage/SealedEnvelope.h"
#include "storage/StorageState.h"
#include "system/Clock.h"

#include <algorithm>
#include <string_view>

namespace wrenfold {

namespace {

// isKeptCopyName decides on the first suffix that matches, so none of these may be the beginning
// of another.
constexpr std::string_view CopySuffixes[] = {DamagedCopySuffix, ChangedCopySuffix,
                                             UnsavedCopySuffix};

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The file system's own separator and '/' both end a folder: with a backslash as separator,
// "a/b\c" gives "c". A path with neither is returned whole.
std::string nameOf(const FileSystem& files, const std::string& path) {
    const auto cut = path.find_last_of(std::string{files.separator(), '/'});
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Whether name is one of the copies kept beside the file diaryName: diaryName and a suffix,
// then nothing or "-" and a number from 2 on, as the copies are numbered.
bool isKeptCopyName(const std::string& diaryName, const std::string& name) {
    // The diary's own name is not longer than itself and so fails here, which keeps the live diary
    // file out of the lists.
    if (name.size() <= diaryName.size() || name.compare(0, diaryName.size(), diaryName) != 0) {
        return false;
    }
    const std::string_view rest = std::string_view(name).substr(diaryName.size());
    for (const std::string_view suffix : CopySuffixes) {
        if (rest.substr(0, suffix.size()) != suffix) {
            continue;
        }
        const std::string_view number = rest.substr(suffix.size());
        if (number.empty()) {
            return true;
        }
        const std::string_view digits = number.substr(1);
        // "-2" and "-15" pass; "-", "-1", "-02" and "-1234567" do not. A name that merely
        // resembles a copy must fail, since what passes may be offered for removal.
        return number[0] == '-' && !digits.empty() && digits.size() <= 6 && digits[0] != '0' &&
               std::all_of(digits.begin(), digits.end(),
                           [](char c) { return c >= '0' && c <= '9'; }) &&
               digits != "1";
    }
    return false;
}

// The name check comes first because substr throws when name is shorter than diaryName.
bool isDamagedCopyName(const std::string& diaryName, const std::string& name) {
    return isKeptCopyName(diaryName, name) &&
           std::string_view(name).substr(diaryName.size()).starts_with(DamagedCopySuffix);
}

// Adds path to list when the file there holds something that does not begin as a sealed
// file; a missing file is passed over, one that cannot be read is told.
bool addWhenReadable(FileSystem& files, const std::string& path, ReadableCopies& copies,
                     std::vector<std::string>& list) {
    if (!files.identify(path).exists) {
        return false;
    }
    std::string bytes;
    // Only as many bytes as the sealed prefix are read, so a large diary costs no more to check
    // than a small one.
    if (Status status = files.readFileStart(path, sealed::FirstLinePrefix.size(), bytes); !status) {
        copies.unchecked.push_back(status.message());
        return false;
    }
    if (bytes.empty() || sealed::looksSealed(bytes)) {
        return false;
    }
    // True is returned only when the path was added; FindReadableCopies counts its versions by it.
    list.push_back(path);
    return true;
}

// Each item brings its own newline in front, so an empty list gives an empty text.
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) {
        text += "\n" + item;
    }
    return text;
}

// When the versions listed are of: "earlier today", "on earlier days" or both.
std::string versionsWhen(const ReadableCopies& copies, const std::string& today) {
    // Dates are compared as text, so today must have the same "YYYY-MM-DD" form as the versions'
    // dates.
    const auto& dates = copies.versionDates;
    const bool ofToday = std::find(dates.begin(), dates.end(), today) != dates.end();
    const bool ofEarlier =
        std::any_of(dates.begin(), dates.end(), [&](const auto& date) { return date != today; });
    if (ofToday && ofEarlier) {
        return "as it was earlier today and on earlier days: without them you cannot go back to "
               "it as it was then";
    }
    return ofToday ? "as it was earlier today, before it was sealed: without them you cannot go "
                     "back to it as it was then"
                   : "as it was on earlier days: without them you cannot go back to those days";
}

// Ends with an empty line so that another passage can follow; a caller that puts nothing after it
// cuts that off.
std::string damagedText(const ReadableCopies& copies) {
    std::vector<std::string> paths;
    for (const auto& path : copies.damaged) {
        paths.push_back(quoted(path));
    }
    return "These damaged diary files, kept as they were read, can be read without the password "
           "too. Wrenfold keeps them: they may hold pages it could not read, which are nowhere "
           "else. Remove them yourself once you no longer need them:\n" +
           listed(paths) + "\n\n";
}

std::string offerText(const ReadableCopies& copies, const std::string& today) {
    std::vector<std::string> paths;
    for (const auto& path : copies.paths) {
        paths.push_back(quoted(path));
    }
    std::string text = "Your diary is now sealed with your password. These older files in its "
                       "folder still hold it in a form that can be read without the password:\n" +
                       listed(paths) + "\n\n";
    if (!copies.unchecked.empty()) {
        text += "Wrenfold could not look into these, which may hold it too:\n" +
                listed(copies.unchecked) + "\n\n";
    }
    // Without this check, versionsWhen would describe an empty list of dates as versions from
    // earlier days.
    if (copies.versions > 0) {
        text += "The versions from the backups folder are your diary " +
                versionsWhen(copies, today) + ".\n\n";
    }
    if (!copies.damaged.empty()) {
        text += damagedText(copies);
    }
    return text + "Remove these files now?";
}

} // namespace

ReadableCopies FindReadableCopies(FileSystem& files, const AppState& state) {
    ReadableCopies copies;
    // A temporary path equal to the diary's would put the diary file itself among the files to
    // remove.
    if (!state.TempPath.empty() && state.TempPath != state.DiaryPath) {
        addWhenReadable(files, state.TempPath, copies, copies.paths);
    }

    const std::string folder = FolderOfFile(files, state.DiaryPath);
    const std::string diaryName = nameOf(files, state.DiaryPath);
    std::vector<std::string> names;
    if (Status status = files.listFiles(folder, names); !status) {
        copies.unchecked.push_back(status.message());
    }
    // Sorting makes the order independent of the listing. It goes by characters, so ".damaged-10"
    // comes before ".damaged-2".
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        if (isKeptCopyName(diaryName, name)) {
            // Damaged copies go to a list of their own, which never reaches RemoveFiles.
            addWhenReadable(files, files.join(folder, name), copies,
                            isDamagedCopyName(diaryName, name) ? copies.damaged : copies.paths);
        }
    }

    std::vector<KeptVersion> versions;
    if (Status status = ListBackups(files, folder, state.UserName, versions); !status) {
        copies.unchecked.push_back(status.message());
    }
    for (const auto& version : versions) {
        if (addWhenReadable(files, version.path, copies, copies.paths)) {
            // Count and date grow together, and nothing is added to paths after this loop, so the
            // last copies.versions entries of paths match versionDates one for one.
            ++copies.versions;
            copies.versionDates.push_back(version.date);
        }
    }
    return copies;
}

// A failure does not end the loop: the remaining files are still tried.
std::vector<std::string> RemoveFiles(FileSystem& files, const std::vector<std::string>& paths) {
    std::vector<std::string> failures;
    for (const auto& path : paths) {
        if (Status status = files.removeFile(path); !status) {
            failures.push_back(status.message());
        }
    }
    return failures;
}

// A diary file that is there but could not be read counts as not existing, so no offer follows the
// save that replaces it.
DiaryFileForm DiaryFileFormOf(const StorageState& store) {
    return {store.DiaryIdentity.exists && !store.DiaryUnreadable, store.DiarySealed};
}

void OfferToRemoveReadableCopies(StorageContext& context, const DiaryFileForm& before) {
    const AppState& state = context.state;
    const StorageState& store = context.store;
    // Once the diary is sealed, later saves start with before.sealed true and stop here, so the
    // question is not repeated at every save.
    if (!before.exists || before.sealed || !store.DiarySealed) {
        return;
    }
    const ReadableCopies copies = FindReadableCopies(context.files, state);
    if (copies.paths.empty()) {
        std::string text;
        if (!copies.unchecked.empty()) {
            text = "Wrenfold could not look into some older files in its folder, which may "
                   "still hold it in a form that can be read without the password:\n" +
                   listed(copies.unchecked) + "\n\n";
        }
        if (!copies.damaged.empty()) {
            text += damagedText(copies);
        }
        if (!text.empty()) {
            // Each passage ends in two newlines, and text is not empty here, so the subtraction
            // cannot wrap.
            text.resize(text.size() - 2);
            context.host.warn("Your diary is now sealed with your password. " + text);
        }
        return;
    }
    // No is the default: Enter keeps the files.
    if (!context.host.askYesNo(offerText(copies, context.clock.isoDateToday()))) {
        return;
    }
    // A save started while the question was open writes beside these files: it ends first.
    context.saves.finish(context);
    // This is the list the question showed; a copy that appeared while it was open is not removed.
    const std::vector<std::string> failures = RemoveFiles(context.files, copies.paths);
    if (!failures.empty()) {
        context.host.warn("Some of the older files that hold your diary readably could not be "
                          "removed:\n" +
                          listed(failures));
    }
}

} // namespace wrenfold
