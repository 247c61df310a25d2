// The start-up sequence with the identification of the user, driven by the scripted user on
// the real dialogs, in a working directory of its own. Where the program is to end, the test
// is a death test: the child runs the sequence and must end with code 0, without a message box
// unless one is expected.
#include "ClosingFixture.h"
#include "forms/CommandButton.h"
#include "forms/OptionButton.h"
#include "lifecycle/Identification.h"
#include "support/StartUpFixture.h"
#include "system/FileSystem.h"

#include "BuildSettings.h"

#include <QDirIterator>
#include <QSet>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace wrenfold;
using test::checkInChild;
using test::ChildWatch;
using test::ScriptedUser;
using test::ShowCounter;
using test::StoredPrefs;

namespace {

// Each test prepares files in the working directory, queues a script and calls startUp(), which
// returns the main window after a sign-in. When the sign-in fails for good it ends the process
// instead, so those tests run it in a child.
class StartUp : public test::StartUpTest {
protected:
    // Types the name (unless it is kept from the attempt before) and the password, then OK.
    static void attempt(ScriptedUser& user, const QString& name, const QString& password) {
        auto& step = user.whenFormShown("PassWordForm");
        if (!name.isEmpty()) {
            step.typeInto("UserNameText", name);
        }
        step.typeInto("PasswordText", password).click("OKButton");
    }

    // In a death test's child: the dialog is shown again with the name kept, the password box
    // empty.
    static void expectShownAgainInChild(ScriptedUser& user, const QString& name, int attempt) {
        // Uses checkInChild and not EXPECT macros, because a failed expectation in the child would
        // not reach the parent. The lambda copies its values, as it runs only after this function
        // has returned. The step leaves the dialog open for the attempt queued next.
        user.whenFormShown("PassWordForm").run([name, attempt](QWidget*) {
            checkInChild(passWordForm()->UserNameText->text() == name, "the name was not kept");
            checkInChild(passWordForm()->PasswordText->text().isEmpty(),
                         "the password box was not emptied");
            test::markInChild("attempt " + std::to_string(attempt));
        });
    }

    // The name must be given in lower case, the form used in the state and in the file names. The
    // current entry equals the count because the start-up ends on the last page, which is today's.
    void expectSignedIn(const DiaryMainForm& main, const std::string& name) {
        const AppState& state = appState();
        EXPECT_EQ(state.UserName, name);
        EXPECT_EQ(state.DiaryPath, inWork(name + ".dry"));
        EXPECT_EQ(state.PrefsPath, inWork(name + ".prf"));
        EXPECT_EQ(state.TempPath, inWork("temp.tmp"));
        EXPECT_TRUE(main.isVisible());
        EXPECT_TRUE(main.isMinimised());
        EXPECT_EQ(main.DateLabel->caption(), today());
        EXPECT_FALSE(passWordForm()->isVisible());
        EXPECT_GE(state.EntryCount, 1);
        EXPECT_EQ(state.CurrentEntry, state.EntryCount);
    }
};

// ---- Signing in ----

TEST_F(StartUp, RightNameAndPasswordAtTheFirstAttemptShowTheMainWindowMinimisedWithToday) {
    // The empty braces stand for the default preferences: the password "secret", an entry count of
    // " 0" and a cipher choice of No.
    test::writeEncipheredPrefs(inWork("anna.prf"), {});
    ShowCounter shows;
    ScriptedUser user;
    attempt(user, "anna", "secret");

    DiaryMainForm& main = startUp();

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_TRUE(user.messagesSeen().isEmpty()) << user.messagesSeen().join("|").toStdString();
    EXPECT_EQ(shows.shown("PassWordForm"), 1);
    EXPECT_EQ(shows.shown("MissingForm"), 0);
    expectSignedIn(main, "anna");
    // A new diary of one page, today's; the start-up rewrote the preferences with its count.
    EXPECT_EQ(appState().EntryCount, 1);
    // The file began with " 0", so " 1" can only come from the start-up's own rewrite. at() throws
    // on a file with too few lines, where plain indexing would be undefined.
    EXPECT_EQ(test::readEncipheredPrefs(inWork("anna.prf")).at(10), " 1");
    // The dialog stays created and hidden for the rest of the run.
    EXPECT_TRUE(passWordForm().isLoaded());
}

TEST_F(StartUp, AWrongPasswordThenTheRightOneSignsInAtTheSecondAttempt) {
    test::writeEncipheredPrefs(inWork("anna.prf"), {});
    ShowCounter shows;
    ScriptedUser user;
    attempt(user, "anna", "wrong");
    user.whenFormShown("PassWordForm").run([](QWidget*) {
        EXPECT_EQ(passWordForm()->UserNameText->text(), "anna");
        EXPECT_EQ(passWordForm()->PasswordText->text(), "");
    });
    // The empty name relies on the dialog having kept "anna", which the step before has just
    // checked.
    attempt(user, {}, "secret");

    DiaryMainForm& main = startUp();

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_TRUE(user.messagesSeen().isEmpty()) << "a wrong password is not explained";
    EXPECT_EQ(shows.shown("PassWordForm"), 2);
    expectSignedIn(main, "anna");
}

TEST_F(StartUp, ThreeWrongPasswordsEndTheProgramWithoutAMessage) {
    test::writeEncipheredPrefs(inWork("anna.prf"), {});
    // The child must print both markers, in this order, and then end with code 0. Together they
    // show that the dialog came back after the first and the second failure. There is no step for
    // a fourth showing, and reaching failInChild would make the test fail.
    EXPECT_EXIT(
        {
            ChildWatch watch(/*forbidMessages=*/true);
            ScriptedUser user;
            attempt(user, "anna", "wrong1");
            expectShownAgainInChild(user, "anna", 2);
            attempt(user, {}, "wrong2");
            expectShownAgainInChild(user, "anna", 3);
            attempt(user, {}, "wrong3");
            startUp();
            test::failInChild("the program went on after three failures");
        },
        ::testing::ExitedWithCode(0), "MARK attempt 2.*MARK attempt 3");
}

// The number of failures before Cancel is one less than cancelAt: with cancelAt 1 the loop does
// not run, and with 3 it runs twice, typing the name only the first time. Cancel must end the
// program at once even when attempts are left.
TEST_F(StartUp, CancelAtAnyAttemptEndsTheProgramAtOnce) {
    test::writeEncipheredPrefs(inWork("anna.prf"), {});
    for (int cancelAt = 1; cancelAt <= 3; ++cancelAt) {
        SCOPED_TRACE(cancelAt);
        EXPECT_EXIT(
            {
                ChildWatch watch(/*forbidMessages=*/true);
                ScriptedUser user;
                for (int failed = 1; failed < cancelAt; ++failed) {
                    attempt(user, failed == 1 ? "anna" : "", "wrong");
                }
                user.whenFormShown("PassWordForm")
                    .run([cancelAt](QWidget*) {
                        test::markInChild("cancel at " + std::to_string(cancelAt));
                    })
                    .click("CancelButton");
                startUp();
                test::failInChild("the program went on after Cancel");
            },
            ::testing::ExitedWithCode(0), "MARK cancel at " + std::to_string(cancelAt));
    }
    // Nothing was written: the preferences are as the test left them.
    EXPECT_EQ(test::readEncipheredPrefs(inWork("anna.prf")).at(10), " 0");
    // The start-up creates the diary only after a sign-in, so a file here would mean that a
    // cancelled attempt had gone further than it should.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(inWork("anna.dry"))));
}

TEST_F(StartUp, TheCloseBoxOfTheDialogEndsTheProgram) {
    EXPECT_EXIT(
        {
            ChildWatch watch(/*forbidMessages=*/true);
            ScriptedUser user;
            user.whenFormShown("PassWordForm")
                .typeInto("UserNameText", "anna")
                .run([](QWidget*) { test::markInChild("closing"); })
                .clickCloseBox();
            startUp();
            test::failInChild("the program went on after the close box");
        },
        ::testing::ExitedWithCode(0), "MARK closing");
}

// Cancel is the default button of a fresh dialog, and Enter presses it. The program therefore ends
// as it does after a click on Cancel.
TEST_F(StartUp, EnterBeforeAnythingIsTypedPressesCancel) {
    EXPECT_EXIT(
        {
            ChildWatch watch(/*forbidMessages=*/true);
            ScriptedUser user;
            user.whenFormShown("PassWordForm")
                .run([](QWidget*) { test::markInChild("enter"); })
                .pressEnter();
            startUp();
            test::failInChild("Enter did not cancel");
        },
        ::testing::ExitedWithCode(0), "MARK enter");
}

// The line break at the end of the typed password acts as Enter. By then typing has made OK the
// default, so no click is needed to sign in.
TEST_F(StartUp, EnterAfterTypingPressesOk) {
    test::writeEncipheredPrefs(inWork("anna.prf"), {});
    ScriptedUser user;
    user.whenFormShown("PassWordForm")
        .typeInto("UserNameText", "anna")
        .typeInto("PasswordText", "secret\n");
    DiaryMainForm& main = startUp();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    expectSignedIn(main, "anna");
}

// OK is clicked with both boxes empty, then with only the name filled, and both times the dialog
// stays up. Only the third click counts as an attempt, which is why the dialog is shown once and
// not three times.
TEST_F(StartUp, OkWithAnEmptyBoxDoesNothing) {
    test::writeEncipheredPrefs(inWork("anna.prf"), {});
    ShowCounter shows;
    ScriptedUser user;
    user.whenFormShown("PassWordForm")
        .click("OKButton")
        .typeInto("UserNameText", "anna")
        .click("OKButton")
        .run([](QWidget* window) { EXPECT_TRUE(window->isVisible()); })
        .typeInto("PasswordText", "secret")
        .click("OKButton");
    DiaryMainForm& main = startUp();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_EQ(shows.shown("PassWordForm"), 1) << "no attempt was spent";
    expectSignedIn(main, "anna");
}

// The password test ignores letter case, and the name is taken in lower case: the same user's
// files, whatever capitals are typed.
TEST_F(StartUp, NameAndPasswordAreTakenWithoutRegardToCase) {
    // What the user types as a name, the password held in the file and the password typed. The
    // cases vary the capitals on either side, so that folding only one of them would be noticed.
    struct Case {
        const char* typedName;
        const char* stored;
        const char* typed;
    };
    for (const Case c : {Case{"anna", "Secret", "sECRET"}, Case{"ANNA", "secret", "secret"},
                         Case{"AnNa", "MiXeD", "mixed"}}) {
        SCOPED_TRACE(c.typedName + std::string(" ") + c.typed);
        test::writeEncipheredPrefs(inWork("anna.prf"),
                                   test::with([&c](StoredPrefs& p) { p.password = c.stored; }));
        ScriptedUser user;
        attempt(user, c.typedName, c.typed);
        DiaryMainForm& main = startUp();
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
        expectSignedIn(main, "anna");
        // Case is ignored only in the comparison. After "sECRET" is accepted for a stored
        // "Secret", the state still holds "Secret", and so the start-up's rewrite does not alter
        // the user's file.
        EXPECT_EQ(appState().Password, c.stored) << "the stored password keeps its case";
        // The next run of this loop starts afresh.
        TearDown();
        SetUp();
    }
}

// A name is one user however its letters are composed or whatever unseen characters it
// holds: the composed user's diary opens, and the files of a user whose name an earlier
// version took as typed are still found.
TEST_F(StartUp, ANameTypedInAnotherFormOpensTheSameUsersDiary) {
    const struct {
        const char* files; // the start of the user's file names
        const char* typed;
    } cases[] = {
        {"josé", "Jose\u0301"}, // typed as a letter and a combining accent
        {"josé", "Jos\u200Bé"}, // with a zero-width space
        {"josé", "\u200EJosé"}, // with a mark of the writing direction
        {"jose\u0301", "José"}, // the files of a name taken uncomposed
        {"jose\u0301", "Jose\u0301"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        test::writeEncipheredPrefs(inWork(std::string(c.files) + ".prf"), {});
        test::writeBytes(inWork(std::string(c.files) + ".dry"),
                         "The memo\r\nTuesday, March 4, 2025\r\nDear diary\r\n"
                         "'twas brillig and the slithy toves...all mimsy were...\r\n");
        // The file set the name stands for, before the dialog is driven.
        setUserFileSet(QString::fromUtf8(c.typed));
        ASSERT_EQ(appState().UserName, c.files);
        ShowCounter shows;
        ScriptedUser user;
        attempt(user, QString::fromUtf8(c.typed), "secret");
        DiaryMainForm& main = startUp();
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
        EXPECT_EQ(shows.shown("MissingForm"), 0) << "no new user";
        expectSignedIn(main, c.files);
        ASSERT_EQ(appState().EntryCount, 2);
        EXPECT_EQ(appState().Entries[0].Memo, "The memo");
        TearDown();
        SetUp();
    }
}

// Needs no dialogs and no fixture: the paths are compared with ones built from whatever working
// directory the file system reports.
TEST(UserFileSet, IsDerivedFromTheWorkingDirectoryAndTheLowerCasedName) {
    for (const char* name : {"anna", "Bob", "ZOË"}) {
        setUserFileSet(QString::fromUtf8(name));
        const FileSystem& files = fileSystem();
        const std::string folder = files.workingDirectory();
        // The name is lowered as Unicode text and converted to bytes afterwards. The order matters
        // for "ZOË": its last letter is lowered correctly as a character, while a byte by byte
        // conversion could miss it.
        const std::string lower = codec::fromUnicode(QString::fromUtf8(name).toLower());
        EXPECT_EQ(appState().UserName, lower);
        EXPECT_EQ(appState().DiaryPath, files.join(folder, lower + ".dry"));
        EXPECT_EQ(appState().PrefsPath, files.join(folder, lower + ".prf"));
        // One temporary file for every user.
        EXPECT_EQ(appState().TempPath, files.join(folder, "temp.tmp"));
    }
}

// The first argument is what was typed, as Unicode text; the second is the stored password, in the
// bytes of the program's encoding. The accented pair shows that the two are brought to one form
// before they are compared.
TEST(PasswordTest, ComparesCharacterByCharacterWithoutRegardToCase) {
    EXPECT_TRUE(passwordMatches("SeCrEt", "secret"));
    EXPECT_TRUE(
        passwordMatches(QString::fromUtf8("ÉTÉ"), codec::fromUnicode(QString::fromUtf8("été"))));
    // Lengths must agree as well: a trailing blank in the stored password counts as a character,
    // and a password that is only the beginning of the stored one is refused.
    EXPECT_FALSE(passwordMatches("secret", "secret "));
    EXPECT_FALSE(passwordMatches("secre", "secret"));
    // An empty stored password is not a wildcard that lets any typed text through.
    EXPECT_FALSE(passwordMatches("x", ""));
}

// ---- Files that are there, or not ----

TEST_F(StartUp, ExistFileNeedsAFileThatCanBeReadAndHoldsSomething) {
    test::writeBytes(inWork("full"), "x");
    test::writeBytes(inWork("empty"), "");
    test::writeBytes(inWork("locked"), "x");
    ASSERT_EQ(::chmod(inWork("locked").c_str(), 0), 0);
    EXPECT_TRUE(ExistFile(inWork("full")));
    EXPECT_FALSE(ExistFile(inWork("empty")));
    EXPECT_FALSE(ExistFile(inWork("missing")));
    EXPECT_FALSE(ExistFile(inWork(".")));
    if (::geteuid() != 0) { // root reads every file
        EXPECT_FALSE(ExistFile(inWork("locked")));
    }
}

// An empty file has no password to test against, so the user is led through the same steps as a
// new one. Choosing New replaces the file, and the typed password becomes the stored one.
TEST_F(StartUp, AnEmptyPreferencesFileCountsAsMissing) {
    test::writeBytes(inWork("anna.prf"), "");
    ShowCounter shows;
    ScriptedUser user;
    attempt(user, "anna", "secret");
    user.whenFormShown("MissingForm").click("Button(0)");
    user.whenFormShown("PrefForm").click("OKButton");
    DiaryMainForm& main = startUp();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_EQ(shows.shown("MissingForm"), 1);
    expectSignedIn(main, "anna");
    EXPECT_EQ(test::readEncipheredPrefs(inWork("anna.prf")).at(1), "secret");
}

// An existing diary is loaded: its last page is dated yesterday, so today's page is added.
TEST_F(StartUp, LoadsTheDiaryThatIsThere) {
    test::writeEncipheredPrefs(inWork("anna.prf"), {});
    test::writeBytes(inWork("anna.dry"),
                     "A memo\r\nTuesday, March 4, 2025\r\nDear diary\r\n"
                     "'twas brillig and the slithy toves...all mimsy were...\r\n");
    ScriptedUser user;
    attempt(user, "anna", "secret");
    DiaryMainForm& main = startUp();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    expectSignedIn(main, "anna");
    // One page from the file and one added for today. The checks on entry 0 show that the old page
    // was kept in front and not overwritten.
    EXPECT_EQ(appState().EntryCount, 2);
    EXPECT_EQ(appState().Entries[0].Memo, "A memo");
    EXPECT_EQ(appState().Entries[0].PageText.rfind("Dear diary", 0), 0u);
}

// ---- Names that cannot name the user's files ----

TEST_F(StartUp, RefusedNamesAreToldAndTheDialogStaysWithoutAnyFileTouched) {
    test::writeEncipheredPrefs(inWork("anna.prf"), {});
    // The names cover a path upwards, a separator inside the name, a reserved device name, a
    // leading blank and a trailing dot. All of them must be refused on every platform, including
    // those whose file system would accept some of them.
    for (const char* name : {"../x", "a/b", "con", " x", "x."}) {
        SCOPED_TRACE(name);
        ShowCounter shows;
        ScriptedUser user;
        attempt(user, QString::fromUtf8(name), "secret");
        user.whenMessageBox()
            .run([](QWidget* box) { EXPECT_EQ(box->windowTitle(), "Identification"); })
            .answer(forms::msg::Ok);
        // The same showing of the dialog takes another name.
        user.whenFormShown("PassWordForm")
            .run([name](QWidget* window) {
                EXPECT_TRUE(window->isVisible());
                EXPECT_EQ(passWordForm()->UserNameText->text(), QString::fromUtf8(name));
                // The state must still be empty when the refusal is told, which holds only if the
                // name is judged before any path is built from it. The renewed fixture at the end
                // of each round keeps the last sign-in from filling it.
                EXPECT_TRUE(appState().UserName.empty()) << "no file set was derived";
            })
            .typeInto("UserNameText", "")
            .press(Qt::Key_A, Qt::ControlModifier)
            .type("anna")
            .click("OKButton");
        DiaryMainForm& main = startUp();
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
        EXPECT_EQ(user.messagesSeen().size(), 1);
        // A refused name does not spend an attempt: the dialog was never closed, and "anna" went
        // into the same showing.
        EXPECT_EQ(shows.shown("PassWordForm"), 1);
        expectSignedIn(main, "anna");

        // Nothing but anna's files anywhere in the folder that holds the working directory.
        QSet<QString> found;
        // The search starts one level above the working directory, because a file for "../x" would
        // land there. Hidden and system files are included so that nothing is overlooked.
        QDirIterator it(root(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            found.insert(QDir(root()).relativeFilePath(it.next()));
        }
        for (const QString& file : found) {
            // The prefix with its dot admits anna's diary, preferences and lock alike, and no file
            // of another name. The temporary file is shared by all users and is therefore listed
            // apart.
            EXPECT_TRUE(file.startsWith("work/anna.") || file == "work/temp.tmp")
                << file.toStdString();
        }
        TearDown();
        SetUp();
        // The new fixture has an empty directory, so anna's preferences must be put back for the
        // next round; the first round uses those written before the loop.
        test::writeEncipheredPrefs(inWork("anna.prf"), {});
    }
}

// ---- A second run for the same user ----

TEST_F(StartUp, ASecondRunForTheSameUserIsToldAndEndsWithoutLoadingTheDiary) {
    test::writeEncipheredPrefs(inWork("anna.prf"), {});
    Status status;
    bool held = false;
    // The parent plays the other run and holds the lock while the child tries to sign in. The
    // handle must stay alive until the child has ended, which is why it is a variable of the test
    // body.
    const auto otherRun = fileSystem().tryLock(inWork("anna.lock"), status, held);
    // The child passes through this part of the body too, and there the lock is already taken by
    // the parent, so its own tryLock returns null. The assertion therefore holds only in the
    // parent.
    if (!inDeathTestChild()) {
        ASSERT_NE(otherRun, nullptr) << status.message();
    }
    // A message is expected here, so message boxes are not forbidden to the child. Its checks run
    // while the box is open: the entry count is still 0, which shows that the lock is tried before
    // the diary is loaded.
    EXPECT_EXIT(
        {
            ChildWatch watch(/*forbidMessages=*/false);
            ScriptedUser user;
            attempt(user, "anna", "secret");
            user.whenMessageBox("already open in another Wrenfold window")
                .run([](QWidget* box) {
                    checkInChild(box->windowTitle() == "Anna", "the message is not titled Anna");
                    checkInChild(appState().EntryCount == 0, "the diary was loaded");
                    test::markInChild("told");
                })
                .answer(forms::msg::Ok);
            startUp();
            test::failInChild("the second run went on");
        },
        ::testing::ExitedWithCode(0), "MARK told");
    // The start-up's rewrite of the preferences never happened.
    EXPECT_EQ(test::readEncipheredPrefs(inWork("anna.prf")).at(10), " 0");
}

TEST_F(StartUp, ARunHoldsTheUsersLockUntilItEnds) {
    test::writeEncipheredPrefs(inWork("anna.prf"), {});
    ScriptedUser user;
    attempt(user, "anna", "secret");
    startUp();
    ASSERT_TRUE(user.finished()) << user.report().toStdString();
    Status status;
    bool held = false;
    // The run in this same process keeps the lock after startUp() has returned, so a second
    // request is refused even here. The held flag tells a lock in use from other failures, which
    // the status alone does not.
    EXPECT_EQ(fileSystem().tryLock(inWork("anna.lock"), status, held), nullptr);
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(held);
    // Another user's lock is free.
    EXPECT_NE(fileSystem().tryLock(inWork("bob.lock"), status, held), nullptr);
}

// ---- Preferences files of every kind ----

// The preferences written by an encoder of the test's own, as an earlier run of the program
// leaves them.
TEST_F(StartUp, AnEncipheredPreferencesFileSignsTheUserInAndFillsTheDialog) {
    if (std::string_view(build::CipherKey) != test::TestCipherKey) {
        GTEST_SKIP() << "this installation has another cipher key";
    }
    test::writeEncipheredPrefs(inWork("anna.prf"), test::with([](StoredPrefs& p) {
                                   p.password = "Secret";
                                   p.owner = "Anna Smith";
                                   p.offerSave = "True";
                                   p.autoSaveOn = "True";
                                   p.minutes = " 15";
                                   p.fontName = "Arial";
                                   p.fontSize = "9.75";
                                   p.cipher = "True";
                                   p.entryCount = " 1"; // no diary yet: a first sign-in wrote it
                               }));
    ScriptedUser user;
    attempt(user, "anna", "secret");
    DiaryMainForm& main = startUp();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_TRUE(user.messagesSeen().isEmpty()) << user.messagesSeen().join("|").toStdString();
    expectSignedIn(main, "anna");

    const AppState& state = appState();
    EXPECT_EQ(state.Owner, "Anna Smith");
    EXPECT_TRUE(state.OfferSave);
    EXPECT_TRUE(state.AutoSaveOn);
    EXPECT_EQ(state.AutoSaveMinutes, 15.0f);
    EXPECT_TRUE(state.EncipherOn);
    EXPECT_EQ(main.pageFontName(), "Arial");
    EXPECT_EQ(main.pageFontSize(), 9.75f);
    PrefForm& prefs = *prefForm();
    EXPECT_EQ(prefs.OwnerText->text(), "Anna Smith");
    EXPECT_TRUE(prefs.BackupYes->value());
    EXPECT_EQ(prefs.BackupPeriodText->text(), "15");
    EXPECT_TRUE(prefs.EncryptOption[1]->value());
    EXPECT_TRUE(prefs.OfferSaveOption[0]->value());
    EXPECT_FALSE(prefs.isVisible());
}

// A plain file of an earlier installation: reading it asks about the cipher; the answer is
// selected in the dialog and reaches the file at the start-up's rewrite.
TEST_F(StartUp, APlainPreferencesFileAsksAboutTheCipherAndSignsTheUserIn) {
    // One round for each answer, so that a choice which is fixed and ignores the answer fails in
    // one of them.
    for (const int answer : {forms::msg::Yes, forms::msg::No}) {
        SCOPED_TRACE(answer);
        test::writePlainPrefs(inWork("anna.prf"),
                              test::with([](StoredPrefs& p) { p.password = "Secret"; }));
        ScriptedUser user;
        attempt(user, "anna", "SECRET");
        user.whenMessageBox("This version of Wrenfold has encryption capabilities.")
            .run([](QWidget* box) {
                EXPECT_EQ(box->windowTitle(), "Anna");
                auto* message = static_cast<QMessageBox*>(box);
                EXPECT_EQ(message->icon(), QMessageBox::Information);
                EXPECT_EQ(message->defaultButton(), message->button(QMessageBox::Yes));
            })
            .answer(answer);
        DiaryMainForm& main = startUp();
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
        expectSignedIn(main, "anna");
        const bool yes = answer == forms::msg::Yes;
        EXPECT_EQ(prefForm()->cipherChoice(), yes);
        EXPECT_EQ(appState().EncipherOn, yes);
        const auto lines = test::readEncipheredPrefs(inWork("anna.prf"));
        ASSERT_EQ(lines.size(), 11u);
        EXPECT_EQ(lines[0], "msvcrt.dll");
        EXPECT_EQ(lines[1], "Secret");
        EXPECT_EQ(lines[9], yes ? "True" : "False");
        TearDown();
        SetUp();
    }
}

// A file whose password line cannot be read cannot sign anyone in: the user is told why, and
// the attempt fails, instead of a silent refusal of every password.
TEST_F(StartUp, APreferencesFileWithoutAReadablePasswordFailsTheAttemptVisibly) {
    // The file holds the marker line and nothing after it: it is not empty, so it does not count
    // as missing, but there is no password line to compare with.
    test::writeBytes(inWork("anna.prf"), "msvcrt.dll\r\n");
    test::writeEncipheredPrefs(inWork("bob.prf"),
                               test::with([](StoredPrefs& p) { p.password = "pw"; }));
    ShowCounter shows;
    ScriptedUser user;
    attempt(user, "anna", "secret");
    // Two messages are expected in this order: first the file is reported as damaged when it is
    // read, then the user learns that the password cannot be checked. The script would not finish
    // if either were left out.
    user.whenMessageBox("damaged").answer(forms::msg::Ok);
    user.whenMessageBox("cannot check the password")
        .run([](QWidget* box) { EXPECT_EQ(box->windowTitle(), "Anna"); })
        .answer(forms::msg::Ok);
    user.whenFormShown("PassWordForm")
        .typeInto("UserNameText", "")
        .press(Qt::Key_A, Qt::ControlModifier)
        .type("bob")
        .typeInto("PasswordText", "pw")
        .click("OKButton");
    DiaryMainForm& main = startUp();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    // Unlike a refused name, this failure spends an attempt, so the dialog is shown a second time
    // for bob.
    EXPECT_EQ(shows.shown("PassWordForm"), 2);
    expectSignedIn(main, "bob");
    // anna's file is as it was.
    EXPECT_EQ(test::readBytes(inWork("anna.prf")), "msvcrt.dll\r\n");
}

// ---- Damaged preferences ----

class StartUpAndExit : public test::ClosingTest {};

// A preferences file cut after its fifth line has lost the cipher choice. The diary file is
// enciphered, so it stays enciphered: the user is told so, the start-up's rewrite of the
// preferences says "True", and the save at Exit writes the enciphered form.
TEST_F(StartUpAndExit, APreferencesFileCutShortKeepsAnEncipheredDiaryEnciphered) {
    if (std::string_view(build::CipherKey) != test::TestCipherKey) {
        GTEST_SKIP() << "this installation has another cipher key";
    }
    const std::string prefsPath = inWork("anna.prf");
    // Only the parent prepares the files. The child runs this body again in the same directory,
    // and writing them there a second time is neither needed nor wanted.
    if (!inDeathTestChild()) {
        const std::string whole = test::readBytes([&] {
            test::writeEncipheredPrefs(prefsPath, {});
            return prefsPath;
        }());
        std::size_t cut = 0;
        for (int line = 0; line < 5; ++line) {
            cut = whole.find("\r\n", cut) + 2;
        }
        test::writeBytes(prefsPath, whole.substr(0, cut));
        test::writeBytes(diaryPath(), test::encipheredDiary(yesterday()));
    }
    // The empty pattern accepts any output, so the verdict rests on the exit code: every
    // checkInChild must hold, and the program must end through Exit. The second script, for Exit,
    // begins only after the start-up's own script has finished.
    EXPECT_EXIT(
        {
            ChildWatch watch(/*forbidMessages=*/false);
            ScriptedUser user;
            user.whenFormShown("PassWordForm")
                .typeInto("UserNameText", "anna")
                .typeInto("PasswordText", "secret")
                .click("OKButton");
            user.whenMessageBox("The diary file is enciphered, so it stays enciphered.")
                .answer(forms::msg::Ok);
            startUp();
            checkInChild(user.finished(), "the damage was not told as expected");
            checkInChild(prefForm()->cipherChoice(), "the cipher choice is No");
            checkInChild(test::readEncipheredPrefs(prefsPath).at(9) == "True",
                         "the start-up wrote the cipher choice No");
            typeIntoToday("Dear diary");
            ScriptedUser exit;
            chooseExit(exit, forms::msg::Yes);
            exit.runUntilFinished();
            test::failInChild("the program went on after Exit");
        },
        ::testing::ExitedWithCode(0), "");
    const std::string diary = test::readBytes(diaryPath());
    EXPECT_EQ(diary.rfind("msvcrt.dll\r\n", 0), 0u) << "the diary was written in the clear";
    // The marker line shows the form of the file, and this shows that the text typed into today's
    // page cannot be found in it as it was typed.
    EXPECT_EQ(diary.find("Dear diary"), std::string::npos);
    // The old pages must come back unchanged, followed by today's with an empty memo. Reading the
    // file back shows that the save added the page without losing what the damaged preferences had
    // put at risk.
    auto expected = yesterday();
    expected.push_back({"", test::TodayLong, "Dear diary"});
    EXPECT_EQ(test::readDiary(diary), expected);
    // The file had been cut to 5 lines; the full count shows that it was written whole again.
    EXPECT_EQ(test::readEncipheredPrefs(prefsPath).size(), 11u);
}

} // namespace
