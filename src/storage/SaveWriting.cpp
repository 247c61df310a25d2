#include "storage/SaveWriting.h"

#include "storage/AppState.h"
#include "storage/Backups.h"
#include "storage/KeptCopy.h"
#include "storage/SilentStorageHost.h"
#include "system/Clock.h"
#include "system/EventPump.h"

#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace wrenfold {

namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Keeps what stands in the diary file's place when this run did not read or write it, or
// when it is a damaged file of which no copy is kept yet. False when that copy failed.
bool keepForeignVersion(FileSystem& files, const SaveJob& job, SaveResult& result) {
    const std::string& path = job.DiaryPath;
    const FileIdentity now = files.identify(path);
    const bool changed = now != job.kept.DiaryIdentity;
    if (!now.exists || (!changed && !result.kept.DiaryCopyPending)) {
        return true;
    }
    std::string current;
    std::string copyPath;
    Status status = files.readFile(path, current);
    if (status) {
        status = KeepCopyBeside(files, path, changed ? ChangedCopySuffix : DamagedCopySuffix,
                                current, copyPath, &result.messages);
    }
    if (!status) {
        result.messages.push_back(NotSavedMessage(
            path, std::string(changed ? "The diary file was changed by another program since "
                                        "Wrenfold last read or saved it, and a copy of that "
                                        "version could not be kept. "
                                      : "A copy of the damaged diary file could not be kept. ") +
                      status.message()));
        return false;
    }
    result.kept.DiaryCopyPending = false;
    if (changed) {
        result.messages.push_back("Your diary file " + quoted(path) +
                                  " was changed by another program since Wrenfold last read or "
                                  "saved it. That version is kept as " +
                                  quoted(copyPath) + ".");
    }
    return true;
}

// Writes the temporary file on a thread of its own, so that it goes to the disk while the
// diary's sibling does.
class TempFileWriter {
public:
    TempFileWriter(FileSystem& files, const std::string& path, std::string_view bytes) {
        try {
            thread_ = std::thread(
                [this, &files, path, bytes] { status_ = files.writeFileDurably(path, bytes); });
        } catch (const std::system_error&) {
            status_ = files.writeFileDurably(path, bytes); // no thread to be had: write it now
        }
    }
    TempFileWriter(const TempFileWriter&) = delete;
    TempFileWriter& operator=(const TempFileWriter&) = delete;
    ~TempFileWriter() { wait(); }

    const Status& wait() {
        if (thread_.joinable()) {
            thread_.join();
        }
        return status_;
    }

private:
    std::thread thread_;
    Status status_;
};

// The diary file was unreadable at start-up: the pages go into this run's file beside it.
void keepAside(FileSystem& files, const SaveJob& job, SaveResult& result) {
    // The first save of the run takes a name that no earlier run's pages hold; the later ones
    // write over it.
    std::string unsavedPath = job.kept.UnsavedPath;
    const Status status = unsavedPath.empty()
                              ? KeepCopyBeside(files, job.DiaryPath, UnsavedCopySuffix, job.bytes,
                                               unsavedPath, &result.messages)
                              : files.replaceFileAtomically(unsavedPath, job.bytes);
    if (status) {
        result.kept.UnsavedPath = unsavedPath;
    }
    if (unsavedPath.empty()) {
        unsavedPath = job.DiaryPath + std::string(UnsavedCopySuffix);
    }
    result.keptAside = status.ok();
    std::string message = (job.DiaryLost ? "Your diary file " + quoted(job.DiaryPath) +
                                               " held none of your pages when Wrenfold started"
                                         : "Wrenfold could not read your diary file " +
                                               quoted(job.DiaryPath) + " when it started") +
                          ", so it does not save over it. ";
    message += status ? "This run's pages are saved in " + quoted(unsavedPath) + " instead."
                      : "Saving this run's pages in " + quoted(unsavedPath) +
                            " instead failed as well. " + status.message();
    result.messages.push_back(message);
}

// Writes the book into the diary file, with temp.tmp beside it. True when the diary file
// holds it.
bool writeBook(FileSystem& files, const SaveJob& job, SaveResult& result) {
    const std::string& path = job.DiaryPath;
    const std::string& bytes = job.bytes;
    // The temporary file and the diary's sibling are written at the same time; the diary
    // file is replaced only once the temporary file is on the disk, whole. The temporary file
    // is a copy: when it cannot be written the diary is saved all the same.
    TempFileWriter temp(files, job.TempPath, bytes);
    bool told = false;
    const Status status = files.replaceFileAtomicallyAfter(path, bytes, [&] {
        temp.wait();
        if (!keepForeignVersion(files, job, result)) {
            told = true;
            return Status::failure("A copy of the diary file could not be kept.");
        }
        return Status();
    });
    const Status& copy = temp.wait();
    if (told) {
        return false;
    }
    if (!status) {
        // The folder is flushed after the rename: the new file may be in place all the same.
        std::string onDisk;
        if (files.readFile(path, onDisk) && onDisk == bytes) {
            result.kept.DiaryIdentity = files.identify(path);
            result.messages.push_back("Wrenfold wrote your diary, but could not make sure that "
                                      "it is safely on the disk. " +
                                      status.message());
        } else {
            result.messages.push_back(NotSavedMessage(path, status.message()));
        }
        return false;
    }
    // Told only once the diary file is saved: beside a failed save it would say the opposite
    // of what happened, and it is told at the next save that succeeds instead.
    if (!copy && !result.kept.TempCopyFailureTold) {
        result.kept.TempCopyFailureTold = true;
        result.messages.push_back("Wrenfold could not write the copy of your diary in " +
                                  quoted(job.TempPath) + ". " + copy.message() +
                                  " Your diary file itself is saved as usual; you are told this "
                                  "once in this run.");
    }
    const Status hidden = files.setHidden(path, true);
    result.kept.DiaryIdentity = files.identify(path);
    if (!hidden) {
        result.messages.push_back(
            "Wrenfold saved your diary, but could not make the file private. " + hidden.message());
    }
    return true;
}

} // namespace

std::string NotSavedMessage(const std::string& diaryPath, const std::string& why) {
    return "Wrenfold could not save your diary. " + why + " The diary file " + quoted(diaryPath) +
           " is as it was before this save.";
}

SaveResult WriteSave(FileSystem& files, SaveJob job) {
    SaveResult result;
    result.kept = job.kept;

    // The diary file as it stands is kept first: at the day's first save, and before the save
    // changes its form. Whatever comes of that, the save goes on.
    VersionKeeping keeping{job.DiaryPath,       job.UserName,        job.today,
                           job.DiaryUnreadable, job.kept.BackupDate, job.kept.BackupFailureTold};
    std::vector<std::string> backupMessages;
    KeepVersionBeforeSave(files, keeping, job.formChanges, backupMessages);
    result.kept.BackupDate = keeping.backupDate;
    result.kept.BackupFailureTold = keeping.failureTold;

    if (job.DiaryUnreadable) {
        keepAside(files, job, result);
    } else {
        result.saved = writeBook(files, job, result);
    }
    if (result.saved) {
        result.messages.insert(result.messages.end(), backupMessages.begin(), backupMessages.end());
    } else {
        // What failed in the save is what the user needs to hear now; a failed backup is told
        // at a save that succeeds.
        result.kept.BackupFailureTold = job.kept.BackupFailureTold;
    }
    // The room is kept for the next save (freeing a large book's bytes would take a while
    // too); the bytes are forgotten.
    job.bytes.clear();
    result.room = std::move(job.bytes);
    return result;
}

} // namespace wrenfold
