// The password change dialog: its designed controls, its opening from the preferences
// dialog's "Change Password" button, the first key that opens the new-password boxes, and
// OK, Cancel and the close box, for a user signed in as the program signs one in.
#include "settings/PassChangeForm.h"

#include "forms/CommandButton.h"
#include "forms/Label.h"
#include "forms/OptionButton.h"
#include "forms/TextBox.h"
#include "lifecycle/Identification.h"
#include "settings/Password.h"
#include "settings/PreferencesOnForms.h"
#include "storage/DiaryFormat.h"
#include "storage/Run.h"
#include "support/StartUpFixture.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace wrenfold;
using forms::Bounds;
using test::ScriptedUser;
using test::StoredPrefs;

namespace {

const QString WrongPassword = "The current password you entered is incorrect.";
const QString BothBoxes =
    "Enter your new password into both 'New Password' and 'Password Verification' boxes.";
const QString Different =
    "The new password you have entered in the 'Password Verification' box is different than the "
    "one you've entered in the 'New Password' box.  They must be the same.";
// As the message box shows it: each of the two carriage returns breaks a line.
const QString Confirmation =
    "You are about to change your password, please be sure to make note of the new password for "
    "future access to your journal entries.\n\nAre you sure you want to do this now?";
const QString NotSaved = "Your preferences could not be saved.";

TEST(PassChangeFormDesign, IsCreatedWithItsDesignedControls) {
    forms::FormSlot<PassChangeForm> slot;
    PassChangeForm& form = *slot;
    EXPECT_EQ(form.caption(), "Password Change");
    EXPECT_EQ(form.border(), forms::Form::Border::FixedDialog);
    EXPECT_FALSE(form.showsInTaskbar());
    EXPECT_EQ(form.clientWidth(), 4170);
    EXPECT_EQ(form.clientHeight(), 2910);
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));

    struct LabelPlace {
        forms::Label* label;
        Bounds bounds;
        const char* caption;
    };
    for (const LabelPlace& l :
         {LabelPlace{form.Label1, {240, 240, 1575, 255}, "User Name:"},
          LabelPlace{form.Label4, {240, 720, 1575, 255}, "Current Password:"},
          LabelPlace{form.Label2, {240, 1200, 1575, 255}, "New Password:"},
          LabelPlace{form.Label3, {240, 1680, 1575, 255}, "Password Verification:"}}) {
        SCOPED_TRACE(l.caption);
        EXPECT_EQ(l.label->parentWidget(), &form);
        // Right-aligned at the designed right edge; a caption wider in the stand-in font than
        // the designed width grows the label to the left.
        const Bounds shown = forms::boundsOf(*l.label);
        EXPECT_EQ(shown.left + shown.width, l.bounds.left + l.bounds.width);
        EXPECT_LE(shown.left, l.bounds.left);
        EXPECT_GE(shown.left, 0);
        EXPECT_EQ(shown.top, l.bounds.top);
        EXPECT_EQ(shown.height, l.bounds.height);
        EXPECT_EQ(l.label->caption(), l.caption);
        EXPECT_EQ(l.label->align(), forms::Label::Align::Right);
    }

    struct BoxPlace {
        int index;
        Bounds bounds;
        forms::TextBox::Kind kind;
        bool enabled;
    };
    using Kind = forms::TextBox::Kind;
    for (const BoxPlace& b : {BoxPlace{0, {1920, 240, 2055, 285}, Kind::OneLine, false},
                              BoxPlace{3, {1920, 720, 2055, 285}, Kind::Password, true},
                              BoxPlace{1, {1920, 1200, 2055, 285}, Kind::Password, true},
                              BoxPlace{2, {1920, 1680, 2055, 285}, Kind::Password, true}}) {
        SCOPED_TRACE(b.index);
        forms::TextBox* box = form.PassChangeText[b.index];
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box, form.control<forms::TextBox>(QString("PassChangeText(%1)").arg(b.index)));
        EXPECT_EQ(forms::boundsOf(*box), b.bounds);
        EXPECT_EQ(box->kind(), b.kind);
        EXPECT_EQ(box->isEnabled(), b.enabled);
        EXPECT_TRUE(box->text().isEmpty());
    }
    EXPECT_EQ(form.PassChangeText.count(), 4);
    // Typed characters show as '*'.
    form.PassChangeText[3]->setText("abc");
    EXPECT_EQ(form.PassChangeText[3]->lineEdit()->displayText(), "***");

    EXPECT_EQ(forms::boundsOf(*form.OKButton), (Bounds{600, 2280, 1215, 375}));
    EXPECT_EQ(form.OKButton->caption(), "OK");
    EXPECT_EQ(forms::boundsOf(*form.CancelButton), (Bounds{2280, 2280, 1215, 375}));
    EXPECT_EQ(form.CancelButton->caption(), "Cancel");
    EXPECT_EQ(form.defaultButton(), form.CancelButton);
}

// The message box a step is about: its exact text, its buttons and icon, and its title.
void expectMessageBox(QWidget* window, const QString& text, bool yesNo) {
    auto* box = qobject_cast<QMessageBox*>(window);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), text);
    EXPECT_EQ(box->windowTitle(), "Anna");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    if (yesNo) {
        EXPECT_EQ(box->buttons().size(), 2);
        ASSERT_NE(box->button(QMessageBox::Yes), nullptr);
        ASSERT_NE(box->button(QMessageBox::No), nullptr);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
    } else {
        EXPECT_EQ(box->buttons().size(), 1);
        EXPECT_NE(box->button(QMessageBox::Ok), nullptr);
    }
}

// A user anna signed in with the password "Secret" and the cipher off; the preferences dialog
// is where the password change is opened from.
class PassChangeTest : public test::StartUpTest {
protected:
    void SetUp() override {
        test::StartUpTest::SetUp();
        signIn("anna", stored_);
        ASSERT_TRUE(diaryMainForm()->isVisible());
        ASSERT_EQ(appState().Password, "Secret");
    }

    void TearDown() override {
        passChangeForm().unload();
        test::StartUpTest::TearDown();
    }

    // Opens the preferences dialog, lets beforeOpening act on it and clicks its "Change
    // Password" button; script drives the password change. Then the preferences dialog is
    // checked with atEnd and closed with its Cancel button. Gives the messages seen.
    static QStringList
    changePassword(const std::function<void(ScriptedUser&)>& script,
                   const std::function<void()>& atEnd = {},
                   const std::function<void(ScriptedUser::Step&)>& beforeOpening = {}) {
        ScriptedUser user(std::chrono::seconds(10));
        auto& prefs = user.whenFormShown("PrefForm");
        if (beforeOpening) {
            beforeOpening(prefs);
        }
        prefs.click("ChPasswordButton");
        script(user);
        user.whenFormShown("PrefForm")
            .run(
                [atEnd](QWidget*) {
                    EXPECT_FALSE(passChangeForm()->isVisible());
                    if (atEnd) {
                        atEnd();
                    }
                },
                "check the end of the password change")
            .click("CancelButton");
        runPreferences();
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
        EXPECT_FALSE(prefForm()->isVisible());
        return user.messagesSeen();
    }

    // Types the current password (which opens the new-password boxes), the new one and the
    // verification, and clicks OK.
    static void typeAndConfirm(ScriptedUser::Step& step, const QString& current,
                               const QString& fresh, const QString& verification) {
        step.typeInto("PassChangeText(3)", current)
            .typeInto("PassChangeText(1)", fresh)
            .typeInto("PassChangeText(2)", verification)
            .click("OKButton");
    }

    std::string storedFile() const { return test::readBytes(inWork("anna.prf")); }
    // The password line of the preferences file, deciphered.
    std::string storedPassword() const {
        return test::readEncipheredPrefs(inWork("anna.prf")).at(1);
    }

    StoredPrefs stored_ = test::with([](StoredPrefs& p) { p.password = "Secret"; });
};

// Each opening refills the boxes and closes the new-password boxes; the dialog opens over the
// preferences dialog, which stays enabled, while the main window stays disabled. Cancel and
// the close box hide it (it is never unloaded) and change nothing.
TEST_F(PassChangeTest, OpensRefilledOverTheEnabledPreferencesAndCancelOrCloseBoxChangeNothing) {
    const std::string fileBefore = storedFile();
    QPointer<PassChangeForm> first;
    for (const bool closeBox : {false, true, false}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        const auto messages = changePassword([&](ScriptedUser& user) {
            auto& step = user.whenFormShown("PassChangeForm").run([&](QWidget* window) {
                PassChangeForm& dialog = *passChangeForm();
                if (first.isNull()) {
                    first = &dialog;
                }
                EXPECT_EQ(window, first.data()) << "created once, then only shown and hidden";
                EXPECT_EQ(dialog.PassChangeText[0]->text(), "anna");
                EXPECT_FALSE(dialog.PassChangeText[0]->isEnabled());
                for (const int index : {3, 1, 2}) {
                    EXPECT_TRUE(dialog.PassChangeText[index]->text().isEmpty()) << index;
                }
                EXPECT_FALSE(dialog.PassChangeText[1]->isEnabled());
                EXPECT_FALSE(dialog.PassChangeText[2]->isEnabled());
                EXPECT_EQ(dialog.defaultButton(), dialog.CancelButton);
                EXPECT_TRUE(prefForm()->isVisible());
                EXPECT_TRUE(prefForm()->isEnabled());
                EXPECT_FALSE(diaryMainForm()->isEnabled());
                // Centred on the screen; at the first opening the frame is not known yet.
                const int frame = dialog.outerWidth() - dialog.clientWidth() + 15;
                EXPECT_NEAR(dialog.left(), (forms::screenWidth() - dialog.outerWidth()) / 2, frame);
                EXPECT_NEAR(dialog.top(), (forms::screenHeight() - dialog.outerHeight()) / 2,
                            frame);
            });
            typeAndConfirm(step, "Secret", "Other1", "Other1");
            // OK above found a complete change; this opening is left without it.
            user.whenMessageBox(Confirmation).answer(forms::msg::No);
            user.whenFormShown("PrefForm").click("ChPasswordButton");
            auto& typed =
                user.whenFormShown("PassChangeForm")
                    .run([](QWidget*) {
                        // What the earlier opening left typed is gone.
                        for (const int index : {3, 1, 2}) {
                            EXPECT_TRUE(passChangeForm()->PassChangeText[index]->text().isEmpty())
                                << index;
                        }
                    })
                    .typeInto("PassChangeText(3)", "Secret")
                    .typeInto("PassChangeText(1)", "Other2")
                    .typeInto("PassChangeText(2)", "Other2");
            if (closeBox) {
                typed.clickCloseBox();
            } else {
                typed.click("CancelButton");
            }
        });
        EXPECT_EQ(messages, QStringList{Confirmation});
        EXPECT_EQ(appState().Password, "Secret");
        EXPECT_EQ(storedFile(), fileBefore);
        ASSERT_TRUE(passChangeForm().isLoaded());
        EXPECT_EQ(passChangeForm().get(), first.data());
    }
}

// The first key in the current-password box makes OK the default and opens the new-password
// boxes, also a key that types nothing; they stay open when the box is emptied again.
TEST_F(PassChangeTest, TheFirstKeyInTheCurrentBoxOpensTheNewBoxesForTheRestOfTheOpening) {
    struct Case {
        const char* what;
        std::function<void(ScriptedUser::Step&)> firstKey;
    };
    const std::vector<Case> cases = {
        {"a letter", [](ScriptedUser::Step& s) { s.type("s"); }},
        {"Shift", [](ScriptedUser::Step& s) { s.press(Qt::Key_Shift, Qt::ShiftModifier); }},
        {"an arrow key", [](ScriptedUser::Step& s) { s.press(Qt::Key_Left); }},
        {"Backspace in the empty box", [](ScriptedUser::Step& s) { s.press(Qt::Key_Backspace); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto messages = changePassword([&c](ScriptedUser& user) {
            auto& step = user.whenFormShown("PassChangeForm").typeInto("PassChangeText(3)", "");
            c.firstKey(step);
            step.run([](QWidget*) {
                    PassChangeForm& dialog = *passChangeForm();
                    EXPECT_TRUE(dialog.PassChangeText[1]->isEnabled());
                    EXPECT_TRUE(dialog.PassChangeText[2]->isEnabled());
                    EXPECT_EQ(dialog.defaultButton(), dialog.OKButton);
                })
                // Emptied again: the boxes stay open, OK stays the default.
                .press(Qt::Key_End)
                .press(Qt::Key_Backspace)
                .run([](QWidget*) {
                    PassChangeForm& dialog = *passChangeForm();
                    EXPECT_TRUE(dialog.PassChangeText[3]->text().isEmpty());
                    EXPECT_TRUE(dialog.PassChangeText[1]->isEnabled());
                    EXPECT_TRUE(dialog.PassChangeText[2]->isEnabled());
                    EXPECT_EQ(dialog.defaultButton(), dialog.OKButton);
                })
                // Enter now presses OK, with the current-password box empty.
                .pressEnter();
            user.whenMessageBox(WrongPassword).answer(forms::msg::Ok);
        });
        EXPECT_EQ(messages, QStringList{WrongPassword});
        EXPECT_EQ(appState().Password, "Secret");
    }
}

TEST_F(PassChangeTest, EnterRightAfterOpeningCancels) {
    const std::string fileBefore = storedFile();
    const auto messages = changePassword(
        [](ScriptedUser& user) { user.whenFormShown("PassChangeForm").pressEnter(); });
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    EXPECT_EQ(appState().Password, "Secret");
    EXPECT_EQ(storedFile(), fileBefore);
}

// OK's checks in their order. A wrong current password (letter case aside) closes the
// dialog; missing or differing new passwords (letter case aside) leave it open with what was
// typed; only a confirmed change takes the new password, exactly as typed.
TEST_F(PassChangeTest, OkChecksTheCurrentPasswordThenTheNewOnesThenAsks) {
    struct Case {
        const char* what;
        QString current;
        QString fresh;
        QString verification;
        QString message;            // the first message shown
        bool staysOpen;             // after that message
        std::optional<int> confirm; // the answer to the confirmation, if it is asked
        std::string passwordAfter;
    };
    const std::vector<Case> cases = {
        {"wrong current password", "Secrets", "New1", "New1", WrongPassword, false, {}, "Secret"},
        {"current password box empty", "", "", "", WrongPassword, false, {}, "Secret"},
        {"new password empty", "Secret", "", "New1", BothBoxes, true, {}, "Secret"},
        {"verification empty", "Secret", "New1", "", BothBoxes, true, {}, "Secret"},
        // Passwords are case-blind: the new one is taken as typed in its own box.
        {"verification differs in the case of one letter, confirmed", "Secret", "NewPass",
         "NewPasS", Confirmation, false, forms::msg::Yes, "NewPass"},
        {"verification differs", "Secret", "NewPass", "OldPass", Different, true, {}, "Secret"},
        {"confirmation answered No", "Secret", "NewPass", "NewPass", Confirmation, false,
         forms::msg::No, "Secret"},
        {"current password in other letter case, confirmed", "sECRET", "NewPass", "NewPass",
         Confirmation, false, forms::msg::Yes, "NewPass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeEncipheredPrefs(inWork("anna.prf"), stored_);
        ReadPreferences();
        run().keyring.password = foldedPassword(QStringLiteral("Secret")); // as signed in
        const std::string fileBefore = storedFile();

        changePassword(
            [&c](ScriptedUser& user) {
                auto& step = user.whenFormShown("PassChangeForm");
                if (c.current.isEmpty()) {
                    // No key in the current-password box: OK is clicked with the mouse.
                    step.click("OKButton");
                } else {
                    typeAndConfirm(step, c.current, c.fresh, c.verification);
                }
                const bool yesNo = c.message == Confirmation;
                auto& message = user.whenMessageBox(c.message).run(
                    [&c, yesNo](QWidget* box) { expectMessageBox(box, c.message, yesNo); });
                message.answer(c.confirm.value_or(forms::msg::Ok));
                if (c.staysOpen) {
                    user.whenFormShown("PassChangeForm")
                        .run([&c](QWidget*) {
                            PassChangeForm& dialog = *passChangeForm();
                            EXPECT_EQ(dialog.PassChangeText[3]->text(), c.current);
                            EXPECT_EQ(dialog.PassChangeText[1]->text(), c.fresh);
                            EXPECT_EQ(dialog.PassChangeText[2]->text(), c.verification);
                        })
                        .click("CancelButton");
                }
            },
            [&c, &fileBefore, this] {
                // Written at once, before the preferences dialog is closed.
                EXPECT_EQ(appState().Password, c.passwordAfter);
                if (c.passwordAfter == "Secret") {
                    EXPECT_EQ(storedFile(), fileBefore);
                } else {
                    EXPECT_EQ(storedPassword(), c.passwordAfter);
                }
            });
        // Cancel of the preferences dialog read the file back.
        EXPECT_EQ(appState().Password, c.passwordAfter);
    }
}

// The change writes the file at once with the cipher choice the preferences dialog holds at
// that moment, confirmed or not; a later Cancel of the preferences dialog reads that file
// back, so the choice stays in force with the new password, which keeps its letter case.
TEST_F(PassChangeTest, TheChangeIsWrittenWithTheDialogsCipherChoiceAndSurvivesItsCancel) {
    ASSERT_FALSE(prefForm()->cipherChoice());
    const auto messages = changePassword(
        [](ScriptedUser& user) {
            typeAndConfirm(user.whenFormShown("PassChangeForm"), "secret", "MiXeD Case9",
                           "MiXeD Case9");
            user.whenMessageBox(Confirmation).answer(forms::msg::Yes);
        },
        [this] {
            EXPECT_FALSE(diaryMainForm()->isEnabled());
            EXPECT_EQ(appState().Password, "MiXeD Case9");
            const auto lines = test::readEncipheredPrefs(inWork("anna.prf"));
            ASSERT_EQ(lines.size(), 11u);
            EXPECT_EQ(lines[1], "MiXeD Case9");
            EXPECT_EQ(lines[9], "True") << "the choice not yet confirmed with OK";
        },
        [](ScriptedUser::Step& prefs) { prefs.click("EncryptOption(1)"); });
    EXPECT_EQ(messages, QStringList{Confirmation});

    // The preferences dialog's Cancel read the file back.
    EXPECT_FALSE(prefForm()->PreferenceOption->value());
    EXPECT_EQ(appState().Password, "MiXeD Case9");
    EXPECT_TRUE(prefForm()->cipherChoice());
    EXPECT_TRUE(appState().EncipherOn);
    EXPECT_TRUE(diaryMainForm()->isEnabled());
    // Signing in still compares without regard to letter case.
    EXPECT_TRUE(passwordMatches("mixed case9", appState().Password));
}

// A file that cannot be written is told to the user once, by the preferences writer, and is
// left as it was; memory keeps the old password too, so that it is the one that opens the
// diary at the next start.
TEST_F(PassChangeTest, AFailedWriteKeepsTheOldPasswordInMemoryAndInTheFile) {
    const std::string fileBefore = storedFile();
    // The file reached through a link that another account made: it is read, but never
    // written through.
    const std::string real = inWork("real.prf");
    ASSERT_EQ(::rename(inWork("anna.prf").c_str(), real.c_str()), 0);
    ASSERT_EQ(::symlink(real.c_str(), inWork("anna.prf").c_str()), 0);
    if (::lchown(inWork("anna.prf").c_str(), 65534, 65534) != 0) {
        GTEST_SKIP() << "only the superuser can give a link to another account";
    }

    const auto messages = changePassword(
        [](ScriptedUser& user) {
            typeAndConfirm(user.whenFormShown("PassChangeForm"), "Secret", "Fresh", "Fresh");
            user.whenMessageBox(Confirmation).answer(forms::msg::Yes);
            user.whenMessageBox(NotSaved).answer(forms::msg::Ok);
        },
        [this, &fileBefore] {
            EXPECT_EQ(appState().Password, "Secret");
            EXPECT_EQ(storedFile(), fileBefore);
        });
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], Confirmation);
    EXPECT_TRUE(messages[1].startsWith(NotSaved)) << messages[1].toStdString();
    EXPECT_EQ(appState().Password, "Secret");
    EXPECT_EQ(storedFile(), fileBefore);
}

} // namespace

// The diary as it stood is kept as a version before its password changes; a declined change
// keeps nothing.
TEST_F(PassChangeTest, AConfirmedChangeKeepsTheDiaryAsAVersionFirst) {
    const std::string diary = "First page\r\nMonday, March 3, 2025\r\nA line.\r\n" +
                              std::string(EntryTerminator) + "\r\n";
    test::writeBytes(inWork("anna.dry"), diary);
    const QString versions = QString::fromStdString(inWork("backups/anna"));
    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed);
        changePassword(
            [confirmed](ScriptedUser& user) {
                typeAndConfirm(user.whenFormShown("PassChangeForm"), "secret", "Other", "Other");
                user.whenMessageBox(Confirmation)
                    .answer(confirmed ? forms::msg::Yes : forms::msg::No);
            },
            {}, {});
        const QStringList kept = QDir(versions).entryList(QDir::Files);
        if (!confirmed) {
            EXPECT_TRUE(kept.isEmpty()) << kept.join(' ').toStdString();
            continue;
        }
        ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
        EXPECT_EQ(test::readBytes(versions.toStdString() + "/" + kept[0].toStdString()), diary);
    }
}
