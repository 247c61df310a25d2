// The upgrade within identification: "Upgrade" in the missing-file dialog, the finder, and the
// attempt that goes on with the files brought in.
#include "UpgradeFixture.h"
#include "forms/CommandButton.h"
#include "forms/FolderList.h"
#include "forms/Label.h"
#include "forms/OptionButton.h"
#include "lifecycle/FindForm.h"
#include "lifecycle/MissingForm.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace wrenfold;
using test::ScriptedUser;
using test::ShowCounter;
using test::StoredPrefs;

namespace {

class UpgradeTest : public test::FinderTest {
protected:
    void SetUp() override {
        test::FinderTest::SetUp();
        old = folderBesideWork("old");
    }

    // "Upgrade", then in the finder the folder of the earlier installation, opened as a person
    // opens it from the working directory: its parent first, then the folder.
    ScriptedUser::Step& upgradeToOld(ScriptedUser& user) {
        user.whenFormShown("MissingForm").click("Button(1)");
        auto& finder = user.whenFormShown("FindForm");
        open(finder, besideWork());
        return open(finder, old);
    }

    std::string old;
};

TEST_F(UpgradeTest, OkInTheFinderMovesBothFilesInAndSignsTheUserIn) {
    writeOldFiles(old, "anna", test::with([](StoredPrefs& p) { p.owner = "Anna Smith"; }));
    // Earlier files of the name: a diary, and preferences that count as missing (empty).
    test::writeBytes(inWork("anna.dry"), "Earlier memo\r\nSunday, March 2, 2025\r\nEarlier\r\n");
    test::writeBytes(inWork("anna.prf"), "");

    ShowCounter shows;
    ScriptedUser user;
    attempt(user, "Anna", "Secret");
    upgradeToOld(user)
        .run([this](QWidget* window) {
            EXPECT_EQ(QApplication::activeModalWidget(), window)
                << "the missing-file dialog takes no input meanwhile";
            EXPECT_TRUE(missingForm()->isVisible());
            EXPECT_EQ(findForm()->Dir1->path(), old);
            EXPECT_EQ(findForm()->FoundLabel->caption(), "File found");
        })
        .click("Command1");
    DiaryMainForm& main = startUp();

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_TRUE(user.messagesSeen().isEmpty()) << user.messagesSeen().join("|").toStdString();
    EXPECT_EQ(shows.shown("PassWordForm"), 1);
    EXPECT_EQ(shows.shown("MissingForm"), 1);
    EXPECT_EQ(shows.shown("FindForm"), 1);
    EXPECT_EQ(missingForm()->SelectionLabel->caption(), "Found");
    EXPECT_FALSE(missingForm()->isVisible());
    EXPECT_FALSE(findForm()->isVisible());

    // In the working directory under the lower-case name, the earlier files overwritten, and
    // gone from the folder they came from.
    EXPECT_EQ(test::readBytes(inWork("anna.dry")), test::OldDiary);
    EXPECT_FALSE(exists(fileSystem().join(old, "anna.dry")));
    EXPECT_FALSE(exists(fileSystem().join(old, "anna.prf")));
    for (const char* name : {"anna.dry", "anna.prf"}) {
        struct stat info {};
        ASSERT_EQ(::stat(inWork(name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
    const auto prefs = test::readEncipheredPrefs(inWork("anna.prf"));
    ASSERT_EQ(prefs.size(), 11u);
    EXPECT_EQ(prefs[1], "secret");
    EXPECT_EQ(prefs[2], "Anna Smith");

    // The imported diary is the one loaded: its page, then today's.
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(appState().EntryCount, 2);
    EXPECT_EQ(appState().Entries[0].PageText.rfind("Old page", 0), 0u);
}

// A wrong password after the import fails the attempt; the files stay brought in, and the next
// attempt takes the ordinary way with them.
TEST_F(UpgradeTest, AWrongPasswordAfterTheImportFailsAndTheNextAttemptFindsTheFiles) {
    writeOldFiles(old, "anna");
    ShowCounter shows;
    ScriptedUser user;
    attempt(user, "anna", "wrong");
    upgradeToOld(user).click("Command1");
    user.whenFormShown("PassWordForm").run([this](QWidget*) {
        EXPECT_EQ(passWordForm()->PasswordText->text(), "");
        EXPECT_TRUE(exists(inWork("anna.prf")));
        EXPECT_FALSE(exists(fileSystem().join(old, "anna.prf")));
    });
    attempt(user, "anna", "secret");
    startUp();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_TRUE(user.messagesSeen().isEmpty()) << user.messagesSeen().join("|").toStdString();
    EXPECT_EQ(shows.shown("PassWordForm"), 2);
    EXPECT_EQ(shows.shown("MissingForm"), 1);
    EXPECT_EQ(shows.shown("FindForm"), 1);
    EXPECT_EQ(appState().UserName, "anna");
    EXPECT_EQ(appState().EntryCount, 2);
}

// Preferences of an earlier installation are in the plain form: reading them asks whether the
// cipher is to be switched on, and the answer is kept.
TEST_F(UpgradeTest, PlainPreferencesBroughtInAskTheEncryptionQuestion) {
    for (const int answer : {forms::msg::Yes, forms::msg::No}) {
        SCOPED_TRACE(answer == forms::msg::Yes ? "Yes" : "No");
        test::writeBytes(fileSystem().join(old, "anna.dry"), test::OldDiary);
        test::writePlainPrefs(fileSystem().join(old, "anna.prf"),
                              test::with([](StoredPrefs& p) { p.owner = "Anna"; }));
        ScriptedUser user;
        attempt(user, "anna", "secret");
        upgradeToOld(user).click("Command1");
        user.whenMessageBox("This version of Wrenfold has encryption capabilities.").answer(answer);
        startUp();
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
        EXPECT_EQ(user.messagesSeen().size(), 1);
        const auto prefs = test::readEncipheredPrefs(inWork("anna.prf"));
        ASSERT_EQ(prefs.size(), 11u);
        EXPECT_EQ(prefs[2], "Anna");
        EXPECT_EQ(prefs[9], answer == forms::msg::Yes ? "True" : "False");
        TearDown();
        SetUp();
    }
}

// Cancel in the finder empties its label and goes back to the missing-file dialog; the next
// "Upgrade" shows the finder as it was left: the same folder, OK still enabled.
TEST_F(UpgradeTest, CancelInTheFinderEmptiesTheLabelAndALaterUpgradeShowsTheSameFolder) {
    writeOldFiles(old, "anna");
    ShowCounter shows;
    ScriptedUser user;
    attempt(user, "anna", "secret");
    upgradeToOld(user).click("Command2");
    user.whenFormShown("MissingForm")
        .run([](QWidget*) {
            EXPECT_FALSE(findForm()->isVisible());
            EXPECT_EQ(findForm()->FoundLabel->caption(), "");
            EXPECT_EQ(missingForm()->SelectionLabel->caption(), "");
        })
        .click("Button(1)");
    user.whenFormShown("FindForm")
        .run([this](QWidget*) {
            EXPECT_EQ(findForm()->Dir1->path(), old);
            EXPECT_EQ(findForm()->FoundLabel->caption(), "");
            EXPECT_TRUE(findForm()->Command1->isEnabled());
        })
        .click("Command1");
    startUp();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_EQ(shows.shown("FindForm"), 2);
    EXPECT_EQ(shows.shown("MissingForm"), 1);
    EXPECT_EQ(test::readBytes(inWork("anna.dry")), test::OldDiary);
    EXPECT_FALSE(exists(fileSystem().join(old, "anna.dry")));
}

// The close box unloads the finder: the missing-file dialog stays, and the next "Upgrade"
// creates the finder afresh at the working directory.
TEST_F(UpgradeTest, TheCloseBoxUnloadsTheFinderAndTheNextUpgradeCreatesItAfresh) {
    writeOldFiles(old, "anna");
    ScriptedUser user;
    attempt(user, "anna", "secret");
    upgradeToOld(user).clickCloseBox();
    user.whenFormShown("MissingForm")
        .run([](QWidget* window) {
            EXPECT_TRUE(window->isVisible());
            EXPECT_FALSE(findForm().isLoaded());
        })
        .click("Button(1)");
    auto& again = user.whenFormShown("FindForm").run([](QWidget*) {
        FindForm& finder = *findForm();
        EXPECT_EQ(finder.Dir1->path(), fileSystem().workingDirectory());
        EXPECT_EQ(finder.FoundLabel->caption(), "");
        EXPECT_FALSE(finder.Command1->isEnabled());
        EXPECT_EQ(finder.defaultButton(), finder.Command2);
    });
    open(again, besideWork());
    open(again, old).click("Command1");
    startUp();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_EQ(appState().UserName, "anna");
    EXPECT_EQ(test::readBytes(inWork("anna.dry")), test::OldDiary);
}

// A copy that cannot be made (here the user's file in the working directory is a folder, which
// no file can be copied onto) is told; the finder stays, nothing is deleted from the earlier
// folder, and the user can go on: Cancel, "Oops", another name.
TEST_F(UpgradeTest, AFailingCopyIsToldAndKeepsTheFilesInTheEarlierFolder) {
    for (const char* blocked : {"anna.dry", "anna.prf"}) {
        SCOPED_TRACE(blocked);
        writeOldFiles(old, "anna");
        ASSERT_TRUE(QDir(QString::fromStdString(inWork(""))).mkpath(blocked));
        test::writeEncipheredPrefs(inWork("bob.prf"), {});
        ScriptedUser user;
        attempt(user, "anna", "secret");
        const bool prefsBlocked = std::string(blocked) == "anna.prf";
        if (prefsBlocked) {
            // What stands in the preferences file's place is named before the dialog opens.
            user.whenMessageBox("is a folder, not a file").answer(forms::msg::Ok);
        }
        upgradeToOld(user).click("Command1");
        user.whenMessageBox("could not be copied")
            .run([](QWidget* box) { EXPECT_EQ(box->windowTitle(), "Anna"); })
            .answer(forms::msg::Ok);
        user.whenFormShown("FindForm")
            .run([](QWidget* window) {
                EXPECT_TRUE(window->isVisible());
                EXPECT_TRUE(missingForm()->isVisible());
                EXPECT_EQ(missingForm()->SelectionLabel->caption(), "");
            })
            .click("Command2");
        user.whenFormShown("MissingForm").click("Button(2)");
        attempt(user, "bob", "secret");
        startUp();
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
        ASSERT_EQ(user.messagesSeen().size(), prefsBlocked ? 2 : 1);
        // The message says where the files are.
        EXPECT_TRUE(user.messagesSeen().back().contains(
            QString::fromStdString(fileSystem().join(old, "anna.prf"))))
            << user.messagesSeen().back().toStdString();
        EXPECT_EQ(appState().UserName, "bob");
        EXPECT_EQ(test::readBytes(fileSystem().join(old, "anna.dry")), test::OldDiary);
        EXPECT_TRUE(exists(fileSystem().join(old, "anna.prf")));
        TearDown();
        SetUp();
    }
}

} // namespace
