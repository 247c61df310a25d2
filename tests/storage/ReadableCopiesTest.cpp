/*
 * Checks how diary copies that can still be read without the password are found, and how the user
 * is offered their removal once the diary is sealed. Each test lays real files in a rig's folder,
 * calls the search, the removal or the offer on them, then compares the returned lists, the
 * questions and warnings the rig's host recorded, and what is left on disk. The offer tests start
 * from a finished sealed save that the rig imitates, so the stored identity and sealed flag must
 * be set after the diary file is written. The last test goes through the real saves instead.
 */
#include "storage/ReadableCopies.h"

#include "storage/PreferencesFile.h"
#include "storage/SealedEnvelope.h"
#include "support/DiaryRig.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace wrenfold {
namespace {

using test::DiaryRig;
using test::encipheredFile;
using test::fileExists;
using test::plainFile;
using test::readBytes;
using test::writeBytes;

namespace fs = std::filesystem;

// The same single entry in both classic forms, so a difference in how two files are listed comes
// from their form or name and not from what the diary says.
const std::string Plain = plainFile({{"memo", "2024-03-04", {"the secret word"}}});
const std::string Enciphered = encipheredFile({{"memo", "2024-03-04", {"the secret word"}}});

// Seals the bytes of Plain. The check is an EXPECT because gtest's ASSERT macros only work in
// functions that return void; after a failure the test runs on with whatever bytes came back.
std::string sealedFile() {
    const sealed::SealResult result =
        sealed::seal(Plain, SecretBytes::copyOf("secret"), sealed::KdfParams{1, 8192});
    EXPECT_TRUE(result.ok) << result.error;
    return result.bytes;
}

// anna's folder with files of these names (relative to it) and contents.
struct FolderRig : DiaryRig {
    // Makes the parent folders first, so that names such as backups/anna/x.dry work in a fresh
    // folder. Tests put the same name twice and count on the later bytes replacing the earlier.
    void put(const std::string& name, const std::string& bytes) {
        const fs::path path = folder.file(name);
        fs::create_directories(path.parent_path());
        writeBytes(path.string(), bytes);
    }
    std::string path(const std::string& name) const { return folder.file(name); }
};

// Which files of a folder still hold the diary readably: a classic form, plain or enciphered,
// in the temporary file, the copies kept beside anna's diary and her versions; nothing sealed,
// empty, of another user or of another name.
TEST(ReadableCopies, ListsTheClassicTemporaryFileKeptCopiesAndVersions) {
    // A row is listed when its path should turn up in either result list, paths or damaged.
    struct File {
        const char* name;
        std::string bytes;
        bool listed;
    };
    const std::string sealedBytes = sealedFile();
    // Rows come in near pairs that differ in one thing, name or form. Numbered copies count from 2
    // without leading zeros: damaged-3 and unsaved-12 are taken, while unsaved-1, damaged-02 and a
    // bare damaged- are not. A new naming rule needs a row on each side of its limit.
    const std::vector<File> files = {
        {"temp.tmp", Plain, true},
        {"anna.dry", Plain, false}, // the diary file itself
        {"anna.prf", Enciphered, false},
        {"anna.dry.damaged", Plain, true},
        {"anna.dry.damaged-2", sealedBytes, false},
        {"anna.dry.damaged-3", Enciphered, true},
        {"anna.dry.changed", Enciphered, true},
        {"anna.dry.unsaved", "", false}, // holds nothing
        {"anna.dry.unsaved-12", Plain, true},
        {"anna.dry.unsaved-1", Plain, false}, // not a name Wrenfold gives
        {"anna.dry.damaged-02", Plain, false},
        {"anna.dry.damaged-", Plain, false},
        {"anna.dry.damagedx", Plain, false},
        {"anna.dry.old", Plain, false},
        {"anna.dry.changed.bak", Plain, false},
        {"bob.dry.damaged", Plain, false},
        {"anna.dry.damaged", Plain, true}, // (listed once)
        {"backups/anna/anna-2024-03-01.dry", Enciphered, true},
        {"backups/anna/anna-2024-03-02.dry", sealedBytes, false},
        {"backups/anna/anna-2024-03-02-2.dry", Plain, true},
        {"backups/anna/anna-2024-03-03.dry", "", false},
        {"backups/anna/notes.txt", Plain, false},
        {"backups/bob/bob-2024-03-01.dry", Plain, false},
    };
    FolderRig rig;
    for (const File& file : files) {
        rig.put(file.name, file.bytes);
    }

    const ReadableCopies copies = FindReadableCopies(rig.files, rig.state);
    // The temporary file, the kept copies by name, the versions oldest first; the damaged
    // copies apart.
    const std::vector<std::string> expected = {
        rig.path("temp.tmp"),
        rig.path("anna.dry.changed"),
        rig.path("anna.dry.unsaved-12"),
        rig.path("backups/anna/anna-2024-03-01.dry"),
        rig.path("backups/anna/anna-2024-03-02-2.dry"),
    };
    // Whole vectors are compared, so order and duplicates count too: anna.dry.changed comes before
    // anna.dry.unsaved-12, and both before the versions.
    EXPECT_EQ(copies.paths, expected);
    EXPECT_EQ(copies.damaged, (std::vector<std::string>{rig.path("anna.dry.damaged"),
                                                        rig.path("anna.dry.damaged-3")}));
    // Of anna's four version files one is sealed and one empty, which leaves two. The date is
    // taken without the number after it: anna-2024-03-02-2.dry gives 2024-03-02, although the
    // first file of that day is sealed.
    EXPECT_EQ(copies.versions, 2u);
    EXPECT_EQ(copies.versionDates, (std::vector<std::string>{"2024-03-01", "2024-03-02"}));
    EXPECT_TRUE(copies.unchecked.empty());
    // Goes over the table again row by row, so that a failure names the file that was wrongly
    // listed or missed.
    for (const File& file : files) {
        const auto in = [&](const std::vector<std::string>& list) {
            return std::find(list.begin(), list.end(), rig.path(file.name)) != list.end();
        };
        EXPECT_EQ(in(copies.paths) || in(copies.damaged), file.listed) << file.name;
    }

    // A sealed temporary file holds nothing readable; nor does a folder without copies.
    rig.put("temp.tmp", sealedBytes);
    // With the temporary file sealed, the list starts at what was its second entry.
    EXPECT_EQ(FindReadableCopies(rig.files, rig.state).paths.front(), rig.path("anna.dry.changed"));
    FolderRig empty;
    const ReadableCopies none = FindReadableCopies(empty.files, empty.state);
    EXPECT_TRUE(none.paths.empty());
    EXPECT_TRUE(none.unchecked.empty()) << "no backups folder is no failure";
}

// A failed read must not end the search or make the file vanish from the result: the path goes
// into a message in unchecked, and the version that comes after it is still listed.
TEST(ReadableCopies, AFileThatCannotBeReadIsToldNotPassedOver) {
    FolderRig rig;
    rig.put("anna.dry.damaged", Plain);
    rig.put("backups/anna/anna-2024-03-01.dry", Plain);
    // The failure is set in rig.files, through which the search reads; the file itself stays on
    // disk, so this is a file that is found but can't be read, not a missing one.
    rig.files.failRead = {rig.path("anna.dry.damaged")};
    const ReadableCopies copies = FindReadableCopies(rig.files, rig.state);
    EXPECT_EQ(copies.paths, std::vector<std::string>{rig.path("backups/anna/anna-2024-03-01.dry")});
    ASSERT_EQ(copies.unchecked.size(), 1u);
    EXPECT_NE(copies.unchecked[0].find(rig.path("anna.dry.damaged")), std::string::npos)
        << copies.unchecked[0];
}

// The failures stand between two files that can be removed, so the last path shows that the
// removal goes on after them. A file that is already gone counts as a failure too, and the
// messages keep the order of the paths given.
TEST(ReadableCopies, RemoveFilesRemovesEachAndTellsEveryFailure) {
    FolderRig rig;
    rig.put("anna.dry.damaged", Plain);
    rig.put("anna.dry.changed", Plain);
    // The inner folder matters: an empty folder can be deleted like a file, one with something in
    // it can't.
    fs::create_directories(rig.path("anna.dry.unsaved/inside"));
    const std::vector<std::string> failures =
        RemoveFiles(rig.files, {rig.path("anna.dry.damaged"), rig.path("anna.dry.unsaved"),
                                rig.path("gone.dry"), rig.path("anna.dry.changed")});
    EXPECT_FALSE(fileExists(rig.path("anna.dry.damaged")));
    EXPECT_FALSE(fileExists(rig.path("anna.dry.changed")));
    EXPECT_TRUE(fileExists(rig.path("anna.dry.unsaved/inside")));
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find(rig.path("anna.dry.unsaved")), std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find(rig.path("gone.dry")), std::string::npos) << failures[1];
}

// A sealed diary on disk with a classic version of today, a classic kept copy and a classic
// temporary file beside it, as the first sealed save leaves them.
struct OfferRig : FolderRig {
    OfferRig() {
        put("anna.dry", sealedFile());
        put("temp.tmp", Plain);
        put("anna.dry.changed", Enciphered);
        put("backups/anna/anna-2024-03-05.dry", Plain);
        // The identity is taken from the file on disk, so this has to follow the put of anna.dry.
        store.DiaryIdentity = files.identify(state.DiaryPath);
        store.DiarySealed = true;
    }
    // Searches the disk anew at each call, so it shows what an offer has left. Damaged copies are
    // not in it, as they have a list of their own.
    std::vector<std::string> readable() { return FindReadableCopies(files, state).paths; }
};

// The offer comes only after the save that turned a classic diary file into the sealed one.
TEST(ReadableCopiesOffer, ComesOnlyWhenTheSaveTurnedAClassicFileSealed) {
    // In before, the first flag says whether there was a diary file and the second whether it was
    // sealed: {true, false} is a classic file, {false, false} no file yet.
    struct Case {
        const char* what;
        DiaryFileForm before;
        bool sealedNow;
        bool offered;
    };
    for (const Case& c : {
             Case{"classic to sealed", {true, false}, true, true},
             Case{"sealed to sealed", {true, true}, true, false},
             Case{"a new diary, sealed", {false, false}, true, false},
             Case{"classic to classic", {true, false}, false, false},
             Case{"sealed to classic", {true, true}, false, false},
         }) {
        SCOPED_TRACE(c.what);
        OfferRig rig;
        // The form after the save is given by this flag alone; the rig's diary on disk is sealed
        // in every case.
        rig.store.DiarySealed = c.sealedNow;
        rig.host.questionAnswer = false;
        OfferToRemoveReadableCopies(rig.context, c.before);
        EXPECT_EQ(rig.host.questions.size(), c.offered ? 1u : 0u);
        EXPECT_EQ(rig.readable().size(), 3u) << "nothing is removed without a Yes";
    }
}

TEST(ReadableCopiesOffer, NamesTheFilesAndYesRemovesThemNoKeepsThem) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        OfferRig rig;
        // Taken before the offer, since after a Yes the search would find nothing to compare with.
        const std::vector<std::string> listed = rig.readable();
        ASSERT_EQ(listed.size(), 3u);
        rig.host.questionAnswer = yes;
        OfferToRemoveReadableCopies(rig.context, {true, false});

        ASSERT_EQ(rig.host.questions.size(), 1u);
        const std::string& question = rig.host.questions[0];
        for (const auto& path : listed) {
            EXPECT_NE(question.find("\"" + path + "\""), std::string::npos) << path;
        }
        EXPECT_NE(question.find("as it was earlier today, before it was sealed"), std::string::npos)
            << "today's version is among them: " << question;
        EXPECT_EQ(question.find("earlier days"), std::string::npos) << question;
        EXPECT_NE(question.find("Remove these files now?"), std::string::npos);
        for (const auto& path : listed) {
            EXPECT_EQ(fileExists(path), !yes) << path;
        }
        EXPECT_TRUE(fileExists(rig.state.DiaryPath)) << "the sealed diary stays";
        EXPECT_TRUE(rig.host.warnings.empty());
    }
}

TEST(ReadableCopiesOffer, AFileThatCannotBeRemovedIsToldAndTheOthersGo) {
    OfferRig rig;
    rig.host.questionAnswer = true;
    // While the question is open, something puts a folder where the kept copy was.
    rig.host.whileMessageShown = [&rig] {
        // Limits the swap to the time before any warning. Done again it would throw, because
        // fs::remove refuses a folder that isn't empty.
        if (rig.host.warnings.empty()) {
            fs::remove(rig.path("anna.dry.changed"));
            fs::create_directories(rig.path("anna.dry.changed/inside"));
        }
    };
    // The kept copy is listed between the temporary file and the version, so the version's removal
    // shows that the failure in the middle did not stop the rest.
    OfferToRemoveReadableCopies(rig.context, {true, false});
    EXPECT_FALSE(fileExists(rig.path("temp.tmp")));
    EXPECT_FALSE(fileExists(rig.path("backups/anna/anna-2024-03-05.dry")));
    ASSERT_EQ(rig.host.warnings.size(), 1u);
    EXPECT_NE(rig.host.warnings[0].find(rig.path("anna.dry.changed")), std::string::npos)
        << rig.host.warnings[0];
}

// The versions are named by when they are from: today's is the diary earlier today, not on
// an earlier day.
TEST(ReadableCopiesOffer, NamesTheVersionsByTheDaysTheyAreFrom) {
    // said must be in the question and notSaid must not. With both kinds of day the wording is
    // joined, and the words about sealing, used for today's version alone, drop out.
    struct Case {
        std::vector<const char*> versions;
        const char* said;
        const char* notSaid;
    };
    for (const Case& c : {
             Case{{"2024-03-05"}, "as it was earlier today, before it was sealed", "earlier days"},
             Case{{"2024-03-01", "2024-03-04"}, "as it was on earlier days", "today"},
             Case{{"2024-03-01", "2024-03-05"},
                  "as it was earlier today and on earlier days",
                  "before it was sealed"},
         }) {
        SCOPED_TRACE(c.said);
        // OfferRig won't do here: it already holds a version of today, which would spoil the case
        // with earlier days only.
        FolderRig rig;
        rig.put("anna.dry", sealedFile());
        for (const char* date : c.versions) {
            rig.put(std::string("backups/anna/anna-") + date + ".dry", Plain);
        }
        rig.store.DiaryIdentity = rig.files.identify(rig.state.DiaryPath);
        rig.store.DiarySealed = true;
        OfferToRemoveReadableCopies(rig.context, {true, false});
        ASSERT_EQ(rig.host.questions.size(), 1u);
        EXPECT_NE(rig.host.questions[0].find(c.said), std::string::npos) << rig.host.questions[0];
        EXPECT_EQ(rig.host.questions[0].find(c.notSaid), std::string::npos)
            << rig.host.questions[0];
    }
}

// A damaged diary kept as it was read may hold pages that are nowhere else: it is named, and
// kept whatever the answer; alone, it is only told.
TEST(ReadableCopiesOffer, ADamagedDiaryIsNeverOfferedForRemoval) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        OfferRig rig;
        rig.put("anna.dry.damaged", Plain);
        rig.host.questionAnswer = yes;
        OfferToRemoveReadableCopies(rig.context, {true, false});
        ASSERT_EQ(rig.host.questions.size(), 1u);
        const std::string& question = rig.host.questions[0];
        const std::string damaged = "\"" + rig.path("anna.dry.damaged") + "\"";
        const auto named = question.find(damaged);
        ASSERT_NE(named, std::string::npos) << question;
        // Being named after these words puts the damaged file among those kept, not those offered.
        // If the words were missing, find would give npos, the largest value, and the check would
        // fail as well.
        EXPECT_GT(named, question.find("Wrenfold keeps them")) << "named as kept: " << question;
        EXPECT_TRUE(fileExists(rig.path("anna.dry.damaged")));
        // The temporary file follows the answer, which shows that the offer was carried out around
        // the damaged copy.
        EXPECT_EQ(fileExists(rig.path("temp.tmp")), !yes);
    }

    OfferRig alone;
    for (const auto& path : alone.readable()) {
        fs::remove(path);
    }
    // Put only after the other copies are gone, so the damaged one is all that is left. The answer
    // is set to Yes so that a wrongly asked question could do harm and be noticed.
    alone.put("anna.dry.damaged", Enciphered);
    alone.host.questionAnswer = true;
    OfferToRemoveReadableCopies(alone.context, {true, false});
    EXPECT_TRUE(alone.host.questions.empty()) << "nothing to offer";
    ASSERT_EQ(alone.host.warnings.size(), 1u);
    EXPECT_NE(alone.host.warnings[0].find(alone.path("anna.dry.damaged")), std::string::npos)
        << alone.host.warnings[0];
    EXPECT_TRUE(fileExists(alone.path("anna.dry.damaged")));
}

TEST(ReadableCopiesOffer, NothingReadableLeftAsksNothing) {
    OfferRig rig;
    for (const auto& path : rig.readable()) {
        fs::remove(path);
    }
    OfferToRemoveReadableCopies(rig.context, {true, false});
    EXPECT_TRUE(rig.host.questions.empty());
    EXPECT_TRUE(rig.host.warnings.empty());
}

// Through the save: the first save that writes the sealed form over a classic diary offers
// once; the saves after it, sealed already, do not.
TEST(ReadableCopiesOffer, TheFirstSealedSaveOffersOnceAndLaterSavesDoNot) {
    // A bare DiaryRig, because here the saves themselves must write the diary, keep the version
    // and set the sealed flag.
    DiaryRig rig;
    rig.keyring.params = {1, 8192};
    rig.state.Password = "secret";
    ASSERT_TRUE(SavePreferences(rig.context, rig.host.formPreferences()));
    rig.setBook({{"yesterday\r\n", "Monday, 4 March 2024", "m"},
                 {"today\r\n", "Tuesday, 5 March 2024", "t"}});
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    const std::string classic = rig.diary();
    // Makes sure of the starting point: had this save sealed the diary already, the next would be
    // sealed to sealed and no offer would be due.
    ASSERT_FALSE(sealed::looksSealed(classic));
    EXPECT_TRUE(rig.host.questions.empty()) << "a classic save offers nothing";

    // The user chooses the sealed form; the next save writes it, keeping the classic file as
    // a version first.
    rig.host.sealChoice = true;
    // Saving the preferences asks nothing by itself; the single question counted below comes after
    // the diary has been written sealed.
    ASSERT_TRUE(SavePreferences(rig.context, rig.host.formPreferences()));
    rig.host.questionAnswer = true;
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    ASSERT_TRUE(sealed::looksSealed(rig.diary()));
    ASSERT_TRUE(rig.store.DiarySealed);
    ASSERT_EQ(rig.host.questions.size(), 1u);
    const std::string version = rig.folder.file("backups/anna/anna-2024-03-05.dry");
    EXPECT_NE(rig.host.questions[0].find(version), std::string::npos) << rig.host.questions[0];
    EXPECT_FALSE(fileExists(version)) << "Yes removed the classic version";
    EXPECT_TRUE(FindReadableCopies(rig.files, rig.state).paths.empty());
    EXPECT_TRUE(rig.host.warnings.empty());

    rig.host.page = "more\r\n";
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    rig.clock.setToday("2024-03-06");
    ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
    // The host's list of questions grows over the whole test, so a count still at one means that
    // neither the save on the same day nor the one on the next day asked again.
    EXPECT_EQ(rig.host.questions.size(), 1u);
}

} // namespace
} // namespace wrenfold
