// Signing in to a sealed diary through the identification dialog, driven by the scripted user:
// the password opens the diary's key once and is kept folded, in guarded memory only.
#include "lifecycle/forms/TextBox.h"
#include "storage/DiaryFile.h"
#include "storage/KeptCopy.h"
#include "storage/PreferencesFile.h"
#include "storage/SealedDiary.h"
#include "support/StartUpFixture.h"

#include <gtest/gtest.h>

using namespace wrenfold;
using test::ScriptedUser;

namespace {

class SealedSignIn : public test::StartUpTest {
protected:
    // A sealed user anna whose preferences and diary were written by the program (the keys
    // with the fastest parameters, which the files carry).
    void makeSealedUser(const std::string& folded) {
        // A state and keyring of the helper's own are used, so the program's global ones stay
        // untouched and the later sign-in has to get everything from the files.
        AppState state;
        state.UserName = "anna";
        state.DiaryPath = inWork("anna.dry");
        state.PrefsPath = inWork("anna.prf");
        state.TempPath = inWork("temp.tmp");
        SealedKeyring keyring;
        keyring.params = {1, 8192};
        // The password is used as given, so callers must pass it already in lower case, the form
        // in which sign-in keeps it.
        keyring.password = SecretBytes::copyOf(folded);
        SilentStorageHost silent;
        StorageContext context{state,  fileSystem(), wrenfold::clock(),
                               silent, codePage(),   &keyring};
        // The second page carries today's date, so the start-up finds today's page in place and
        // adds none. That is why the tests expect exactly 2 entries.
        state.Entries = {{"an older page\r\n", "Tuesday, March 4, 2025", "older"},
                         {"today's page\r\n", today().toStdString(), "today"}};
        state.EntryCount = 2;
        state.CurrentEntry = 2;
        FormPreferences forms;
        forms.cipherChoice = true;
        forms.sealChoice = true;
        ASSERT_TRUE(SavePreferences(context, forms));
        // The seal has to be on before SaveWork, so that the diary is written sealed. The
        // preferences come first with the seal chosen and are written once more after the diary.
        state.SealOn = true;
        ASSERT_TRUE(SaveWork(context, false, {"today", "today's page"}));
        ASSERT_TRUE(SavePreferences(context, forms)); // as the next start-up writes them
    }

    // An empty name leaves the name box alone, for an attempt that follows a failed one and finds
    // the name kept.
    static void attempt(ScriptedUser& user, const QString& name, const QString& password) {
        auto& step = user.whenFormShown("PassWordForm");
        if (!name.isEmpty()) {
            step.typeInto("UserNameText", name);
        }
        step.typeInto("PasswordText", password).click("OKButton");
    }
};

TEST_F(SealedSignIn, TheRightPasswordInAnyCaseOpensTheDiaryAndKeepsOnlyItsKey) {
    makeSealedUser("sesame street");
    ScriptedUser user;
    attempt(user, "Anna", "Sesame STREET");

    startUp();

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_TRUE(user.messagesSeen().isEmpty()) << user.messagesSeen().join("|").toStdString();
    const AppState& state = appState();
    EXPECT_EQ(state.EntryCount, 2);
    EXPECT_EQ(state.Entries[0].Memo, "older");
    EXPECT_TRUE(state.DiarySealed);
    // The typed "Sesame STREET" is compared with the folded "sesame street": the keyring holds the
    // folded form, which is why any mix of capitals opens the diary.
    EXPECT_TRUE(run().keyring.password.sameAs(SecretBytes::copyOf("sesame street")));
    EXPECT_FALSE(run().keyring.dataKey.empty());
    EXPECT_TRUE(passWordForm()->PasswordText->text().isEmpty()) << "the typed copy is emptied";
}

TEST_F(SealedSignIn, AWrongPasswordIsSaidInWordsAndTheNextAttemptMayOpen) {
    makeSealedUser("sesame street");
    ScriptedUser user;
    attempt(user, "anna", "open sesame");
    user.whenMessageBox("does not open your sealed diary").answer(forms::msg::Ok);
    // Looks at the dialog between the two attempts. The rejected password must be gone from the
    // box and from the keyring alike, so that the second attempt depends on nothing but what is
    // typed then.
    user.whenFormShown("PassWordForm").run([](QWidget*) {
        EXPECT_EQ(passWordForm()->PasswordText->text(), "");
        EXPECT_TRUE(run().keyring.password.empty());
    });
    attempt(user, {}, "sesame street");

    startUp();

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_EQ(user.messagesSeen().size(), 1) << user.messagesSeen().join("|").toStdString();
    EXPECT_FALSE(user.messagesSeen().join("|").contains("open sesame"))
        << "the typed password is never shown";
    EXPECT_EQ(appState().EntryCount, 2);
}

TEST_F(SealedSignIn, ADamagedSealedDiaryIsToldAndKeptAsItWas) {
    makeSealedUser("sesame street");
    std::string bytes = test::readBytes(inWork("anna.dry"));
    // Flips one bit of the fifth byte from the end. The exclusive or changes the byte whatever its
    // value, and the file keeps its length, so the damage lies in the content alone. The cast is
    // needed because the operation yields an int.
    bytes[bytes.size() - 5] = static_cast<char>(bytes[bytes.size() - 5] ^ 0x20);
    test::writeBytes(inWork("anna.dry"), bytes);
    ScriptedUser user;
    attempt(user, "anna", "sesame street");
    user.whenMessageBox("is damaged").answer(forms::msg::Ok);

    startUp();

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    // The copy must equal the damaged bytes exactly. It is compared with the altered string held
    // in memory, not with the diary file, which the start-up is free to replace.
    EXPECT_EQ(test::readBytes(inWork("anna.dry") + std::string(DamagedCopySuffix)), bytes);
    EXPECT_FALSE(appState().DiaryUnreadable);
}

} // namespace
