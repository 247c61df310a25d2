// The missing-file dialog: what it shows, and its answers within an identification attempt.
#include "lifecycle/MissingForm.h"

#include "forms/CommandButton.h"
#include "forms/Controls.h"
#include "forms/Label.h"
#include "forms/OptionButton.h"
#include "lifecycle/FindForm.h"
#include "storage/SealedDiary.h"
#include "support/StartUpFixture.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace wrenfold;
using forms::Bounds;
using test::checkInChild;
using test::ChildWatch;
using test::ScriptedUser;
using test::ShowCounter;
using test::StoredPrefs;

namespace {

// The tests queue the user's steps first and then call startUp(), because the dialogs open and are
// answered inside that call. user.finished() afterwards tells whether the whole script was played.
class MissingFormTest : public test::StartUpTest {
protected:
    // Queues one identification without running it. After a failed attempt the name box still
    // holds the old name, so Ctrl+A selects it and the typed name replaces it. The password box
    // comes back empty and needs no clearing. The two boxes must be filled before OK, which does
    // nothing while one of them is empty.
    static void attempt(ScriptedUser& user, const QString& name, const QString& password) {
        user.whenFormShown("PassWordForm")
            .typeInto("UserNameText", "")
            .press(Qt::Key_A, Qt::ControlModifier)
            .type(name)
            .typeInto("PasswordText", password)
            .click("OKButton");
    }
};

// The form is read as soon as missingForm() creates it, without being shown, so the values are
// those of the design and not the result of an event.
TEST_F(MissingFormTest, IsCreatedWithItsDesignedWindowAndControls) {
    MissingForm& form = *missingForm();
    EXPECT_EQ(form.caption(), "File missing");
    EXPECT_EQ(form.border(), forms::Form::Border::FixedDialog);
    EXPECT_FALSE(form.showsInTaskbar());
    EXPECT_EQ(form.clientWidth(), 3735);
    EXPECT_EQ(form.clientHeight(), 4935);

    // One row for each label, so that the same checks serve the four of them and the trace names
    // the caption of the one that failed.
    struct Text {
        forms::Label* label;
        Bounds bounds;
        const char* caption;
    };
    for (const Text& t : {
             Text{form.Label1,
                  {240, 240, 3255, 615},
                  "I didn't find your file.  This can mean that:"},
             Text{form.Label2,
                  {240, 1080, 3255, 615},
                  "A.  You are a new user.  Welcome!  Click on the 'New' button below."},
             Text{form.Label3,
                  {240, 1920, 3255, 1095},
                  "B.  You are upgrading from a previous version.  You will like the new "
                  "encryption feature.  Click on the 'Upgrade' button below."},
             Text{form.Label4,
                  {240, 3240, 3255, 855},
                  "C.  You have typed in the wrong User Name.  To try again click on the 'Oops' "
                  "button below."},
         }) {
        SCOPED_TRACE(t.caption);
        EXPECT_EQ(forms::boundsOf(*t.label), t.bounds);
        EXPECT_EQ(t.label->caption(), t.caption);
        EXPECT_EQ(t.label->font().family(), "MS Sans Serif");
        EXPECT_DOUBLE_EQ(t.label->font().pointSizeF(), 9.75);
    }
    // This hidden label carries the dialog's answer: the later tests find the clicked button's
    // caption in it, or an empty text after the close box.
    EXPECT_EQ(forms::boundsOf(*form.SelectionLabel), (Bounds{0, 3960, 255, 255}));
    // The label's own setting is asked for here. The form is not on screen, so isVisible() would
    // be false for its children whatever the design says.
    EXPECT_FALSE(forms::isSetVisible(*form.SelectionLabel));
    EXPECT_EQ(form.SelectionLabel->caption(), "");

    // The buttons form an array, and the scripts address them by the object names checked below:
    // "Button(0)" is New, "Button(1)" Upgrade and "Button(2)" Oops.
    EXPECT_EQ(form.Button.indexes(), (std::vector<int>{0, 1, 2}));
    const Bounds buttons[] = {
        {240, 4320, 975, 495}, {1440, 4320, 975, 495}, {2640, 4320, 975, 495}};
    const char* captions[] = {"New", "Upgrade", "Oops"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(forms::boundsOf(*form.Button[i]), buttons[i]);
        EXPECT_EQ(form.Button[i]->caption(), captions[i]);
        EXPECT_EQ(form.Button[i]->objectName(), QString("Button(%1)").arg(i));
    }
}

// "New" and OK: the first preferences file of the name is written with the password typed (in
// lower case), private to the user, and the diary starts with one page. The password change
// is not offered during the first run.
TEST_F(MissingFormTest, NewWithOkCreatesTheUserAndStartsADiaryOfOnePage) {
    // Created before startUp(), so that the first showing of a dialog is counted too.
    ShowCounter shows;
    ScriptedUser user;
    // Name and password are typed in mixed case to show the folding: "Newbie" becomes "newbie" in
    // the state and in the file name, and "PassWord" is stored as "password".
    attempt(user, "Newbie", "PassWord");
    user.whenFormShown("MissingForm")
        .run([](QWidget*) {
            // Checks placed in run() happen while the dialog is open, ahead of the click that
            // answers it. The name is already in the state at this point.
            EXPECT_EQ(missingForm()->defaultButton(), missingForm()->Button[0]);
            EXPECT_EQ(appState().UserName, "newbie");
        })
        .click("Button(0)");
    user.whenFormShown("PrefForm")
        .run([this](QWidget*) {
            // Disabled only for the first run: the same button is found enabled again once
            // startUp() has returned.
            EXPECT_FALSE(prefForm()->ChPasswordButton->isEnabled());
            EXPECT_EQ(appState().Password, "password");
            // The file must not exist before OK, or cancelling this dialog would leave a user
            // behind.
            EXPECT_FALSE(QFile::exists(QString::fromStdString(inWork("newbie.prf"))));
            // The dialog as designed, Cancel the default.
            EXPECT_EQ(prefForm()->defaultButton(), prefForm()->CancelButton);
            EXPECT_EQ(prefForm()->BackupPeriodText->text(), "10");
            // Index 0 of this option group is No, so sealChoice() is false until another option is
            // picked.
            EXPECT_TRUE(prefForm()->EncryptOption[0]->value()) << "a new user starts on No";
            EXPECT_FALSE(prefForm()->sealChoice());
        })
        .typeInto("OwnerText", "Newbie N.")
        .click("OKButton");
    DiaryMainForm& main = startUp();

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_TRUE(user.messagesSeen().isEmpty()) << user.messagesSeen().join("|").toStdString();
    EXPECT_EQ(shows.shown("PassWordForm"), 1);
    EXPECT_EQ(shows.shown("MissingForm"), 1);
    // The form is hidden but stays loaded after the answer, which is why its label can still be
    // read here.
    EXPECT_EQ(missingForm()->SelectionLabel->caption(), "New");
    EXPECT_FALSE(missingForm()->isVisible());
    EXPECT_TRUE(prefForm()->ChPasswordButton->isEnabled());
    EXPECT_TRUE(prefForm()->PreferenceOption->value());

    const std::string prefs = inWork("newbie.prf");
    struct stat info {};
    ASSERT_EQ(::stat(prefs.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode. What remains, 0600, is read and write for
    // the owner and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto lines = test::readEncipheredPrefs(prefs);
    // Asserted rather than expected, since the lines below index up to 10 and would read past the
    // end of a shorter list.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "msvcrt.dll");
    EXPECT_EQ(lines[1], "password");
    EXPECT_EQ(lines[2], "Newbie N.");
    EXPECT_EQ(lines[5], "False") << "neither autosave option was chosen";
    // Numbers are stored with a leading space, so one page is " 1" here, just as " 25" and " 0"
    // appear in the next test.
    EXPECT_EQ(lines[10], " 1") << "rewritten by the start-up with the one page";
    EXPECT_FALSE(appState().SealOn);

    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.isMinimised());
    EXPECT_EQ(appState().EntryCount, 1);
    // CurrentEntry counts from 1, whereas the Entries container is indexed from 0.
    EXPECT_EQ(appState().CurrentEntry, 1);
}

// A new user's dialog does not show what an earlier attempt read for another name, and none of
// it reaches the new user's file.
TEST_F(MissingFormTest, NewAfterAnotherNamesPreferencesWereReadStartsFromNothing) {
    // The values given to anna differ from what a new user gets, for example " 25" against a
    // period of 10 and Arial against Times New Roman, so a value left over from her file would
    // show.
    test::writeEncipheredPrefs(inWork("anna.prf"), test::with([](StoredPrefs& p) {
                                   p.owner = "Anna Smith";
                                   p.spareFlag = "True";
                                   p.autoSaveOn = "True";
                                   p.minutes = " 25";
                                   p.fontName = "Arial";
                                   p.cipher = "True";
                               }));
    ScriptedUser user;
    // The wrong password makes this attempt fail after anna's preferences were read. The next
    // attempt names a user without a preferences file and so reaches the missing-file dialog.
    attempt(user, "anna", "wrong");
    attempt(user, "newbie", "pw");
    user.whenFormShown("MissingForm").click("Button(0)");
    user.whenFormShown("PrefForm")
        .run([](QWidget*) {
            PrefForm& prefs = *prefForm();
            EXPECT_EQ(prefs.OwnerText->text(), "");
            EXPECT_EQ(prefs.BackupPeriodText->text(), "10");
            // Neither option is chosen, which is a state of its own: BackupNo is not preselected,
            // yet the file written on OK still says "False".
            EXPECT_FALSE(prefs.BackupYes->value());
            EXPECT_FALSE(prefs.BackupNo->value());
            EXPECT_TRUE(prefs.EncryptOption[0]->value());
        })
        .click("OKButton");
    startUp();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    const auto lines = test::readEncipheredPrefs(inWork("newbie.prf"));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[4], "False");
    EXPECT_EQ(lines[5], "False");
    EXPECT_EQ(lines[6], " 0");
    EXPECT_EQ(lines[7], "Times New Roman");
    EXPECT_EQ(lines[9], "False");
}

// The dialog depends on the preferences file alone: anna has a diary but no anna.prf, so she is
// reported missing, and New must then keep her diary instead of starting an empty one.
TEST_F(MissingFormTest, NewForANameThatHasADiaryLoadsThatDiary) {
    // The file holds a memo line and a single dated page, which the 'twas brillig line ends.
    test::writeBytes(inWork("anna.dry"),
                     "Old memo\r\nMonday, March 3, 2025\r\nOld page\r\n"
                     "'twas brillig and the slithy toves...all mimsy were...\r\n");
    ScriptedUser user;
    attempt(user, "anna", "pw");
    user.whenFormShown("MissingForm").click("Button(0)");
    user.whenFormShown("PrefForm").click("OKButton");
    startUp();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    // One page comes from the file and one is added by the start-up, which makes two. The stored
    // page stays first, at index 0.
    EXPECT_EQ(appState().EntryCount, 2);
    // rfind with position 0 matches only at the start of the text, so this is a prefix test and
    // ignores whatever follows "Old page".
    EXPECT_EQ(appState().Entries[0].PageText.rfind("Old page", 0), 0u);
}

// Cancel or the close box of the preferences dialog of a first run end the program; nothing is
// written for the name.
TEST_F(MissingFormTest, NewThenCancellingThePreferencesEndsTheProgram) {
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        // The program ends here, so the script runs in a child process that must exit with code 0.
        // The marker, printed from inside the preferences dialog, proves that the child got that
        // far. If startUp() returned, failInChild() would report it.
        EXPECT_EXIT(
            {
                ChildWatch watch(/*forbidMessages=*/true);
                ScriptedUser user;
                attempt(user, "newbie", "pw");
                user.whenFormShown("MissingForm").click("Button(0)");
                auto& step = user.whenFormShown("PrefForm")
                                 .typeInto("OwnerText", "someone")
                                 .run([](QWidget*) { test::markInChild("preferences"); });
                if (closeBox) {
                    step.clickCloseBox();
                } else {
                    step.click("CancelButton");
                }
                startUp();
                test::failInChild("the program went on");
            },
            ::testing::ExitedWithCode(0), "MARK preferences");
        // Files outlast the child process, unlike its memory, so the parent can look for them
        // after the exit.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(inWork("newbie.prf"))));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(inWork("newbie.dry"))));
    }
}

// "Oops" and the close box fail the attempt: the identification dialog comes back, with the
// name kept and the password box empty, for another name.
TEST_F(MissingFormTest, OopsAndTheCloseBoxFailTheAttempt) {
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Oops");
        // anna's file gives the script a way to end: her attempt succeeds, and startUp() can
        // return. It is written in each round because the fixture is rebuilt between rounds.
        test::writeEncipheredPrefs(inWork("anna.prf"), {});
        ShowCounter shows;
        ScriptedUser user;
        attempt(user, "ghost", "secret");
        auto& step = user.whenFormShown("MissingForm");
        if (closeBox) {
            step.clickCloseBox();
        } else {
            step.click("Button(2)");
        }
        // This step only looks and leaves the dialog open, so the attempt queued after it plays in
        // the same showing.
        user.whenFormShown("PassWordForm").run([](QWidget*) {
            EXPECT_EQ(passWordForm()->UserNameText->text(), "ghost");
            EXPECT_EQ(passWordForm()->PasswordText->text(), "");
        });
        attempt(user, "anna", "secret");
        startUp();
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
        // Two showings serve three scripted steps: the first for ghost, the second for both the
        // look at the boxes and anna's attempt.
        EXPECT_EQ(shows.shown("PassWordForm"), 2);
        EXPECT_EQ(shows.shown("MissingForm"), 1);
        EXPECT_EQ(appState().UserName, "anna");
        EXPECT_FALSE(QFile::exists(QString::fromStdString(inWork("ghost.prf"))));
        // The close box clicks no button, so the label keeps its empty text and tells this answer
        // apart from Oops.
        EXPECT_EQ(missingForm()->SelectionLabel->caption(), closeBox ? "" : "Oops");
        // Rebuilds the fixture by hand so that the second round starts like the first. The order
        // leaves it set up, as the test framework calls TearDown() once more after the body.
        TearDown();
        SetUp();
    }
}

// Reaching the missing-file dialog uses up an attempt just as a wrong password does. The marker
// "missing 3" shows that the third one was still allowed before the program ended.
TEST_F(MissingFormTest, OopsAtTheThirdAttemptEndsTheProgram) {
    EXPECT_EXIT(
        {
            ChildWatch watch(/*forbidMessages=*/true);
            ScriptedUser user;
            for (int i = 1; i <= 3; ++i) {
                attempt(user, "ghost", "pw");
                user.whenFormShown("MissingForm")
                    .run([i](QWidget*) { test::markInChild("missing " + std::to_string(i)); })
                    .click("Button(2)");
            }
            startUp();
            test::failInChild("the program went on");
        },
        ::testing::ExitedWithCode(0), "MARK missing 3");
}

// The button drawn as the default is the one Enter presses. Upgrade, clicked, keeps the focus
// when the finder is cancelled: it is drawn as the default then, not New, and Enter runs it.
TEST_F(MissingFormTest, EnterPressesTheButtonDrawnAsTheDefault) {
    test::writeEncipheredPrefs(inWork("anna.prf"), {});
    ShowCounter shows;
    ScriptedUser user;
    attempt(user, "ghost", "secret");
    user.whenFormShown("MissingForm")
        .run([](QWidget*) {
            // isDefault() tells which button is drawn as the default, while defaultButton() tells
            // which one the form names as such. They agree at first and part below.
            EXPECT_TRUE(missingForm()->Button[0]->isDefault());
            EXPECT_FALSE(missingForm()->Button[1]->isDefault());
        })
        .click("Button(1)");
    // Command2 cancels the finder, which brings the missing-file dialog back for another answer.
    user.whenFormShown("FindForm").click("Command2");
    user.whenFormShown("MissingForm")
        .run([](QWidget*) {
            // The form's own default is still New, but the focus stayed on Upgrade, so that button
            // has the default look and receives Enter.
            EXPECT_EQ(missingForm()->defaultButton(), missingForm()->Button[0]);
            EXPECT_FALSE(missingForm()->Button[0]->isDefault()) << "New is drawn as the default";
            EXPECT_TRUE(missingForm()->Button[1]->isDefault());
            EXPECT_FALSE(missingForm()->Button[2]->isDefault());
        })
        .pressEnter();
    // A second finder proves which button Enter pressed. New would have opened the preferences
    // dialog, and the script would not have been finished.
    user.whenFormShown("FindForm").click("Command2");
    user.whenFormShown("MissingForm").click("Button(2)");
    attempt(user, "anna", "secret");
    startUp();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_EQ(shows.shown("FindForm"), 2) << "Enter ran Upgrade again";
    EXPECT_EQ(appState().UserName, "anna");
    findForm().unload();
}

// A new user who seals the diary in the first run: the verifier and the key are made from the
// password folded as at every sign-in (in UTF-8), whatever the code page holds of it, so the
// password opens the diary at the next start.
TEST_F(MissingFormTest, ANewSealedUsersKeysAreMadeFromThePasswordFoldedAsAtSignIn) {
    // The password is Café, a space, a capital omega and a final sigma. The last two tell case
    // folding from plain lower-casing, which would leave the final sigma as it is.
    const QString password = QString::fromUtf8("Caf\xC3\xA9 \xCE\xA9\xCF\x82"); // final sigma
    ScriptedUser user;
    attempt(user, "Newbie", password);
    user.whenFormShown("MissingForm").click("Button(0)");
    user.whenFormShown("PrefForm").click("EncryptOption(2)");
    // Picking option 2 raises a question that must be answered with Yes before the preferences
    // dialog can take the click on OK.
    user.whenMessageBox("cannot be recovered").answer(forms::msg::Yes);
    user.whenFormShown("PrefForm").click("OKButton");
    startUp();

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    // Folding keeps é, turns omega CE A9 into CF 89 and final sigma CF 82 into the ordinary sigma
    // CF 83.
    const SecretBytes folded = SecretBytes::copyOf("caf\xC3\xA9 \xCF\x89\xCF\x83"); // sigma
    // Both places have to agree on these bytes: the keyring serves the running program, and the
    // stored verifier decides whether the same password is accepted at the next start.
    EXPECT_TRUE(run().keyring.password.sameAs(folded));
    EXPECT_EQ(sealed::checkVerifier(run().store.PasswordVerifier, folded),
              sealed::VerifierCheck::Matches);
}

} // namespace
