// Signing in to a sealed diary through the identification dialog, driven by the scripted user:
// the progress window is on the screen while the diary opens, and gone once the main window
// shows the book.
#include "app/ProgramHost.h"
#include "forms/Label.h"
#include "lifecycle/EncryptionForm.h"
#include "storage/DiaryFile.h"
#include "storage/PreferencesFile.h"
#include "storage/SealedDiary.h"
#include "support/StartUpFixture.h"

#include <QApplication>
#include <QEvent>

#include <gtest/gtest.h>

using namespace wrenfold;
using test::ScriptedUser;

namespace {

// The texts of the progress window each time it is shown, watched through the application.
class ProgressShown : public QObject {
public:
    ProgressShown() { QApplication::instance()->installEventFilter(this); }
    ~ProgressShown() override { QApplication::instance()->removeEventFilter(this); }
    QStringList processes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == "EncryptionForm") {
            if (EncryptionForm* form = encryptionForm().loaded()) {
                processes << form->EProcessLabel->caption();
            }
        }
        return false;
    }
};

class SealedOpening : public test::StartUpTest {
protected:
    // The program's own host: progress goes to the progress window.
    void SetUp() override {
        test::StartUpTest::SetUp();
        installStorageHost(&programHost_);
    }
    void TearDown() override {
        encryptionForm().unload();
        test::StartUpTest::TearDown();
    }

    // A sealed user anna of a book of several chunks.
    void makeSealedUser(const std::string& folded) {
        std::vector<DiaryEntry> book;
        for (int i = 0; i < 2000; ++i) {
            book.push_back({"a page of an older day, " + std::to_string(i) + "\r\n",
                            "Tuesday, March 4, 2025", "older " + std::to_string(i)});
        }
        book.push_back({"today's page\r\n", today().toStdString(), "today"});
        test::StartUpTest::makeSealedUser(folded, std::move(book), "today's page\r\n");
    }

    ProgramHost programHost_;
};

TEST_F(SealedOpening, TheProgressWindowIsShownWhileTheDiaryOpens) {
    makeSealedUser("sesame street");
    ProgressShown progress;
    ScriptedUser user;
    user.whenFormShown("PassWordForm")
        .typeInto("UserNameText", "anna")
        .typeInto("PasswordText", "sesame street")
        .click("OKButton");

    startUp();

    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_TRUE(user.messagesSeen().isEmpty()) << user.messagesSeen().join("|").toStdString();
    EXPECT_EQ(appState().EntryCount, 2001);
    EXPECT_TRUE(run().store.DiarySealed);
    EXPECT_EQ(progress.processes, QStringList{"Opening your sealed diary."});
    ASSERT_TRUE(encryptionForm().isLoaded());
    EXPECT_FALSE(encryptionForm()->isVisible()) << "hidden once the diary is open";
    EXPECT_EQ(encryptionForm()->ProgressLabel->caption(), "100% complete");
}

} // namespace
