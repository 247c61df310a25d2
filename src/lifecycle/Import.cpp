/*
 * Moves a user's two files in stages: refuse files that are already the targets, copy both,
 * compare both copies, clear the hidden setting, delete the originals. A stage that fails returns
 * at once, so nothing after it runs. Each failure message says where the originals stand at that
 * moment, so changing the order of the stages means changing the messages too. File work goes
 * through the FileSystem passed in, except the same-file test, which asks std::filesystem
 * directly.
 */
#include "lifecycle/Import.h"

#include <filesystem>
#include <system_error>

namespace wrenfold {

namespace {

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// Whether two paths name the one file: the same file on the disk (through any link or other
// spelling of the path), or, where one of them is not there, the same place.
bool sameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code error;
    // With a file missing, this gives false or an error; either way the places are compared below.
    if (fs::equivalent(fs::path(a), fs::path(b), error) && !error) {
        return true;
    }
    std::error_code errorA;
    std::error_code errorB;
    // Resolves the part of the path that exists and tidies the rest, so a target not yet written
    // can still be compared: /d/./ann.dry and /d/ann.dry come out equal.
    const fs::path placeA = fs::weakly_canonical(fs::path(a), errorA);
    const fs::path placeB = fs::weakly_canonical(fs::path(b), errorB);
    if (errorA || errorB) {
        return a == b;
    }
    return placeA == placeB;
}

ImportOutcome failed(std::string message) {
    return {ImportOutcome::Kind::Failed, std::move(message)};
}

// Where the originals are when nothing has been deleted.
std::string nothingDeleted(const UserFiles& from) {
    // True only until the first removeFile succeeds; a later failure needs its own wording.
    return "Nothing has been deleted: " + quoted(from.diary) + " and " + quoted(from.prefs) +
           " are where they were.";
}

// Reads both files back and compares them byte for byte.
Status checkCopy(FileSystem& files, const std::string& original, const std::string& copy) {
    std::string originalBytes;
    if (Status status = files.readFile(original, originalBytes); !status) {
        return status;
    }
    std::string copyBytes;
    if (Status status = files.readFile(copy, copyBytes); !status) {
        return status;
    }
    if (originalBytes != copyBytes) {
        return Status::failure("The copy " + quoted(copy) + " is not the same as " +
                               quoted(original) + ".");
    }
    return {};
}

} // namespace

UserFiles userFilesIn(const FileSystem& files, const std::string& folder,
                      const std::string& userName) {
    // The order is that of the members of UserFiles. Both are strings, so a swap would compile and
    // exchange the two files.
    return {files.join(folder, userName + ".dry"), files.join(folder, userName + ".prf")};
}

bool fileListed(FileSystem& files, const std::string& path) {
    return files.nameExists(path, true) || files.nameExists(path, false);
}

ImportOutcome importUserFiles(FileSystem& files, const UserFiles& from, const UserFiles& to) {
    // One matching pair stops the whole import: its file would be copied onto itself, and deleting
    // the original could then remove the user's only data.
    if (sameFile(from.diary, to.diary) || sameFile(from.prefs, to.prefs)) {
        return {ImportOutcome::Kind::SameFiles,
                "These are the files Wrenfold already uses: " + quoted(from.diary) + " and " +
                    quoted(from.prefs) +
                    ". There is nothing to bring in from this folder.\r"
                    "Please find the folder where the previous version was installed."};
    }

    if (Status status = files.copyFile(from.diary, to.diary); !status) {
        return failed("Your files could not be copied.\r" + status.message() + "\r" +
                      nothingDeleted(from));
    }
    // The diary copy already made is not taken back, so the message mentions it.
    if (Status status = files.copyFile(from.prefs, to.prefs); !status) {
        return failed("Your files could not be copied.\r" + status.message() + "\r" +
                      nothingDeleted(from) + " " + quoted(to.diary) +
                      " now holds a copy of the diary.");
    }

    // Both pairs are checked before any delete, so a bad preferences copy also keeps the original
    // diary.
    for (const auto& [original, copy] :
         {std::pair{&from.diary, &to.diary}, std::pair{&from.prefs, &to.prefs}}) {
        if (Status status = checkCopy(files, *original, *copy); !status) {
            return failed("Your files were copied, but the copies could not be checked to be "
                          "complete.\r" +
                          status.message() + "\r" + nothingDeleted(from));
        }
    }

    // Ends in a comma because each failure below continues the sentence with "but".
    const std::string copied =
        "Your files were copied to " + quoted(to.diary) + " and " + quoted(to.prefs) + ", ";
    // Both are set to normal before either is deleted, so a failure here still leaves both
    // originals in place.
    for (const std::string* original : {&from.diary, &from.prefs}) {
        if (Status status = files.setHidden(*original, false); !status) {
            return failed(copied + "but they could not be deleted from where they were.\r" +
                          status.message() + "\r" + nothingDeleted(from));
        }
    }

    if (Status status = files.removeFile(from.diary); !status) {
        return failed(copied + "but they could not be deleted from where they were.\r" +
                      status.message() + "\r" + nothingDeleted(from));
    }
    // The diary is gone by now. The result is Failed although both copies are complete, and the
    // user is left with one original.
    if (Status status = files.removeFile(from.prefs); !status) {
        return failed(copied +
                      "but the preferences file could not be deleted from where it "
                      "was.\r" +
                      status.message() + "\r" + quoted(from.diary) + " has been deleted; " +
                      quoted(from.prefs) + " is still there.");
    }
    // A default outcome is Moved with no message.
    return {};
}

} // namespace wrenfold
