// The password change of a user whose diary is sealed, through the preferences dialog and the
// password change dialog: the diary's key is wrapped anew before the preferences are written.
#include "settings/PassChangeForm.h"
#include "settings/PrefForm.h"
#include "storage/DiaryFormat.h"
#include "storage/SealedEnvelope.h"
#include "support/StartUpFixture.h"

#include <gtest/gtest.h>

using namespace wrenfold;
using test::ScriptedUser;

namespace {

const QString Confirmation =
    "You are about to change your password, please be sure to make note of the new password for "
    "future access to your journal entries.\n\nAre you sure you want to do this now?";

// A diary sealed under "secret" (the fastest parameters) beside classic preferences with the
// password "Secret": the sealed form was left for a classic one, not yet saved.
class SealedPassChange : public test::StartUpTest {
protected:
    void SetUp() override {
        test::StartUpTest::SetUp();
        const std::string book = "a page\r\nTuesday, March 4, 2025\r\nits text\r\n" +
                                 std::string(EntryTerminator) + "\r\n";
        const sealed::SealResult made =
            sealed::seal(book, SecretBytes::copyOf("secret"), sealed::KdfParams{1, 8192});
        ASSERT_TRUE(made.ok);
        test::writeBytes(inWork("anna.dry"), made.bytes);
        signIn("anna", test::with([](test::StoredPrefs& p) { p.password = "Secret"; }));
        ASSERT_TRUE(run().store.DiarySealed);
        ASSERT_EQ(appState().EntryCount, 2);
    }
    void TearDown() override {
        passChangeForm().unload();
        test::StartUpTest::TearDown();
    }
};

TEST_F(SealedPassChange, TheNewPasswordOpensTheDiaryAndTheOldOneNoLonger) {
    const std::string before = test::readBytes(inWork("anna.dry"));
    ScriptedUser user(std::chrono::seconds(10));
    user.whenFormShown("PrefForm").click("ChPasswordButton");
    user.whenFormShown("PassChangeForm")
        .typeInto("PassChangeText(3)", "SECRET")
        .typeInto("PassChangeText(1)", "Fresh Start")
        .typeInto("PassChangeText(2)", "Fresh Start")
        .click("OKButton");
    user.whenMessageBox(Confirmation).answer(forms::msg::Yes);
    user.whenFormShown("PrefForm").click("CancelButton");
    runPreferences();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_EQ(user.messagesSeen(), QStringList{Confirmation});

    const std::string after = test::readBytes(inWork("anna.dry"));
    // The same book, sealed anew under a new key.
    const sealed::OpenResult opened = sealed::open(after, SecretBytes::copyOf("fresh start"));
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.plain, sealed::open(before, SecretBytes::copyOf("secret")).plain);
    EXPECT_EQ(sealed::open(after, SecretBytes::copyOf("secret")).status,
              sealed::OpenStatus::WrongPassword);
    EXPECT_EQ(test::readEncipheredPrefs(inWork("anna.prf")).at(1), "Fresh Start");
    for (const int box : {1, 2, 3}) {
        EXPECT_TRUE(passChangeForm()->PassChangeText[box]->text().isEmpty());
    }
}

} // namespace
