// Signing in to a sealed diary through the identification dialog, driven by the scripted user:
// the password opens the diary's key once and is kept folded, in guarded memory only.
#include "forms/TextBox.h"
#include "storage/DiaryFile.h"
#include "storage/KeptCopy.h"
#include "storage/PreferencesFile.h"
#include "storage/SealedDiary.h"
#include "support/StartUpFixture.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <gtest/gtest.h>

using namespace wrenfold;
using test::ScriptedUser;

namespace {

class SealedSignIn : public test::StartUpTest {
protected:
    // A sealed user anna of two pages, today's the last.
    void makeSealedUser(const std::string& folded, sealed::KdfParams params = {1, 8192}) {
        test::StartUpTest::makeSealedUser(folded,
                                          {{"an older page\r\n", "Tuesday, March 4, 2025", "older"},
                                           {"today's page\r\n", today().toStdString(), "today"}},
                                          "today's page", params);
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
    EXPECT_TRUE(run().store.DiarySealed);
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
    bytes[bytes.size() - 5] = static_cast<char>(bytes[bytes.size() - 5] ^ 0x20);
    test::writeBytes(inWork("anna.dry"), bytes);
    ScriptedUser user;
    attempt(user, "anna", "sesame street");
    user.whenMessageBox("is damaged").answer(forms::msg::Ok);

    startUp();

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_EQ(test::readBytes(inWork("anna.dry") + std::string(DamagedCopySuffix)), bytes);
    EXPECT_FALSE(run().store.DiaryUnreadable);
}

// The key derivation runs beside the windows: while it runs they keep answering (the events
// of a timer are handled) and the pointer is the busy one; after it, the pointer is as before.
TEST_F(SealedSignIn, TheKeyIsDerivedWhileTheWindowsAnswerUnderTheBusyPointer) {
    makeSealedUser("sesame street", sealed::KdfParams{1, 32u << 20}); // a derivation of moments
    bool answeredWhileBusy = false;
    QTimer sampler;
    sampler.setInterval(1);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const QCursor* pointer = QApplication::overrideCursor();
        answeredWhileBusy |= pointer != nullptr && pointer->shape() == Qt::WaitCursor;
    });
    sampler.start();
    ScriptedUser user;
    attempt(user, "anna", "sesame street");

    startUp();
    sampler.stop();

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_TRUE(answeredWhileBusy);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(appState().EntryCount, 2);
}

// A diary sealed by an earlier version, which folded the password to lower case (a final
// sigma stayed one), opens with the password typed in any case, and its key is wrapped
// again under the password folded as now.
TEST_F(SealedSignIn, ADiarySealedUnderTheEarlierLowerCasingStillOpens) {
    makeSealedUser("\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"); // with a final sigma
    ScriptedUser user;
    attempt(user, "anna", QString::fromUtf8("\xCE\x9F\xCE\x94\xCE\x9F\xCF\x82"));

    startUp();

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_TRUE(user.messagesSeen().isEmpty()) << user.messagesSeen().join("|").toStdString();
    EXPECT_EQ(appState().EntryCount, 2);
    EXPECT_TRUE(
        run().keyring.password.sameAs(SecretBytes::copyOf("\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83")));
    EXPECT_FALSE(run().keyring.rewrapped.empty()) << "the next save writes the new wrapping";
}

} // namespace
