// The offer to remove the files that still hold a newly sealed diary readably, as the program's
// host asks it in a message box: a question whose Yes removes files has No as its default.
#include "app/ProgramHost.h"
#include "forms/MessageBox.h"
#include "storage/ReadableCopies.h"
#include "storage/SealedEnvelope.h"
#include "support/DiaryRig.h"
#include "support/ScriptedUser.h"

#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>

using namespace wrenfold;

namespace {

// Plays three answers to the same question, each on a new rig, so that a removal in one round
// cannot affect another.
TEST(ReadableCopiesQuestion, EnterKeepsTheFilesAndOnlyYesRemovesThem) {
    // The answer is a function that adds the final action to a step already queued, which lets the
    // three cases share the checks on the message box.
    struct Case {
        const char* what;
        std::function<void(test::ScriptedUser::Step&)> answer;
        bool removed;
    };
    const Case cases[] = {
        {"Enter", [](test::ScriptedUser::Step& step) { step.pressEnter(); }, false},
        {"No", [](test::ScriptedUser::Step& step) { step.answer(forms::msg::No); }, false},
        {"Yes", [](test::ScriptedUser::Step& step) { step.answer(forms::msg::Yes); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::DiaryRig rig;
        const sealed::SealResult sealedDiary =
            sealed::seal(test::plainFile({{"memo", "2024-03-04", {"the secret word"}}}),
                         SecretBytes::copyOf("secret"), sealed::KdfParams{1, 8192});
        ASSERT_TRUE(sealedDiary.ok) << sealedDiary.error;
        test::writeBytes(rig.state.DiaryPath, sealedDiary.bytes);
        // This earlier version is written unsealed, so it is the readable copy that the question
        // is about.
        const std::string version = rig.folder.file("backups/anna/anna-2024-03-01.dry");
        std::filesystem::create_directories(rig.folder.file("backups/anna"));
        test::writeBytes(version, test::plainFile({{"memo", "2024-03-01", {"readable"}}}));
        // Taken after the diary was written, since the identity is that of the file at this path.
        rig.store.DiaryIdentity = rig.files.identify(rig.state.DiaryPath);
        rig.store.DiarySealed = true;

        // The program's own host is used, so a real message box opens and the scripted user can
        // answer it.
        ProgramHost host;
        StorageContext context{rig.state,     rig.files, rig.clock,  host,
                               windows1252(), nullptr,   &rig.store, &rig.saves};
        test::ScriptedUser user(std::chrono::seconds(10));
        auto& step =
            user.whenMessageBox(QStringLiteral("Remove these files now?")).run([](QWidget* window) {
                auto* box = qobject_cast<QMessageBox*>(window);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            });
        c.answer(step);
        // The answer had to be queued before this call, which asks the question and acts on it
        // before returning.
        OfferToRemoveReadableCopies(context, {true, false});
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
        // The old version survives unless Yes was given, while the sealed diary itself must
        // survive all three answers.
        EXPECT_EQ(test::fileExists(version), !c.removed);
        EXPECT_TRUE(test::fileExists(rig.state.DiaryPath));
    }
}

} // namespace
