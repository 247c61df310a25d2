/*
 * Checks the progress window shown while a diary is enciphered or deciphered: its fixed layout,
 * its two lines of text and the ways it can be hidden. The tests reach it through
 * encryptionForm(), which keeps one form for the program, so state left by one test would show in
 * the next unless the form is unloaded between them. A typical test shows the form, hides it by a
 * click or a close, then writes to it again. It must stay loaded throughout, because the work
 * keeps reporting into it while it is hidden.
 */
#include "lifecycle/EncryptionForm.h"

#include "forms/Label.h"
#include "forms/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace wrenfold {
namespace {

using forms::Bounds;
using forms::boundsOf;

// The one progress window of the run, unloaded before and after each test.
class EncryptionFormTest : public ::testing::Test {
protected:
    void SetUp() override { unload(); }
    void TearDown() override { unload(); }

    // Objects given to deleteLater are destroyed once control returns to an event loop, and no
    // loop runs in a test body. The pending deletions are therefore delivered by hand, so none is
    // left over for the next test.
    static void unload() {
        encryptionForm().unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Shows the window as a load does and waits until it can take clicks.
    EncryptionForm* shown(const std::string& process = "Deciphering your diary.") {
        // The arrow creates the form if none is loaded, so loaded() is asked only afterwards. A
        // failed EXPECT here does not stop the caller, which is why callers check the pointer
        // themselves.
        encryptionForm()->showProgress(process);
        EncryptionForm* form = encryptionForm().loaded();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        return form;
    }

    static void clickOn(EncryptionForm* form, QWidget* target) {
        // A click on the form itself must miss both labels. At 15 twips to the pixel they start at
        // x = 480 / 15 = 32 and 1320 / 15 = 88, so x = 20 lies left of both.
        const QPoint point =
            target == form ? QPoint(20, 80) : target->mapTo(form, target->rect().center());
        // The click goes to the native window, not to the target widget, so Qt itself finds what
        // lies under the point. That is why the point has to be in the form's coordinates.
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
    }
};

TEST_F(EncryptionFormTest, IsAFixedDialogWithTwoCentredEmptyLabels) {
    // Must come before get(), which loads the form.
    EXPECT_FALSE(encryptionForm().isLoaded()) << "created on first use";
    EncryptionForm* form = encryptionForm().get();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->caption(), QStringLiteral("Encryption Progress"));
    EXPECT_EQ(form->border(), forms::Form::Border::FixedDialog);
    EXPECT_FALSE(form->showsInTaskbar());
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form->clientWidth(), 4110);
    EXPECT_EQ(form->clientHeight(), 1620);
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "fixed size";

    const struct {
        forms::Label* label;
        const char* name;
        Bounds bounds;
    } labels[] = {{form->EProcessLabel, "EProcessLabel", {480, 240, 3135, 255}},
                  {form->ProgressLabel, "ProgressLabel", {1320, 960, 1455, 255}}};
    for (const auto& l : labels) {
        SCOPED_TRACE(l.name);
        // The click test finds its targets by these names, so each must lead to the same label as
        // the member does.
        EXPECT_EQ(form->control<forms::Label>(QString::fromLatin1(l.name)), l.label);
        EXPECT_EQ(boundsOf(*l.label), l.bounds);
        EXPECT_EQ(l.label->align(), forms::Label::Align::Center);
        EXPECT_EQ(l.label->caption(), QString());
    }
}

TEST_F(EncryptionFormTest, ShowingCentresItEmptiesThePercentageAndTellsTheProcess) {
    // A stale percentage and a position in the corner, so that the checks for an empty line and a
    // centred window cannot pass by chance.
    encryptionForm()->ProgressLabel->setCaption(QStringLiteral("75% complete"));
    encryptionForm()->move(0, 0);
    EncryptionForm* form = shown("Enciphering your diary.");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->EProcessLabel->caption(), QStringLiteral("Enciphering your diary."));
    EXPECT_EQ(form->ProgressLabel->caption(), QString());
    // Centred before its first show, when the frame is not known yet: off by half the frame.
    const int frame = form->outerWidth() - form->clientWidth() + 15;
    // For example, with a frame of 120 twips the form is centred as 4110 wide but ends up 4230
    // wide, which puts left off by 60. The tolerance is then 120 + 15 = 135.
    EXPECT_NEAR(form->left(), (forms::screenWidth() - form->outerWidth()) / 2, frame);
    EXPECT_NEAR(form->top(), (forms::screenHeight() - form->outerHeight()) / 2, frame);
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "nothing is disabled";

    form->setProgressText("25% complete");
    EXPECT_EQ(form->ProgressLabel->caption(), QStringLiteral("25% complete"));
    form->hideProgress();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(encryptionForm().loaded(), form) << "only hidden";
}

TEST_F(EncryptionFormTest, AClickOnTheWindowOrALabelHidesItAndTheWorkGoesOnWritingIntoIt) {
    for (const char* where : {"the window", "EProcessLabel", "ProgressLabel"}) {
        SCOPED_TRACE(where);
        EncryptionForm* form = shown();
        ASSERT_NE(form, nullptr);
        QWidget* target = form->control(QString::fromLatin1(where));
        // "the window" is not the name of a control; when the lookup gives null, the click goes to
        // the form's bare area.
        clickOn(form, target != nullptr ? target : form);
        EXPECT_FALSE(form->isVisible());
        // Stops the test here if the form was replaced or unloaded, since the lines below still
        // write through the old pointer.
        ASSERT_EQ(encryptionForm().loaded(), form) << "it stays loaded";

        // Later updates go to the hidden window; the final hide has no further effect.
        form->setProgressText("50% complete");
        EXPECT_EQ(form->ProgressLabel->caption(), QStringLiteral("50% complete"));
        form->hideProgress();
        EXPECT_FALSE(form->isVisible());
    }
    // The next load or save shows it again.
    EncryptionForm* again = shown("Enciphering your diary.");
    EXPECT_TRUE(again->isVisible());
    // The last round left "50% complete" in the line, so it is this showing that emptied it.
    EXPECT_EQ(again->ProgressLabel->caption(), QString());
}

// The work tells the same percentage many times over; told again after the window was shown
// afresh (the percentage emptied) or the line changed, it is on the window again.
TEST_F(EncryptionFormTest, ThePercentageToldAgainShowsAfterTheLineWasEmptied) {
    EncryptionForm* form = shown();
    ASSERT_NE(form, nullptr);
    form->setProgressText("25% complete");
    // Skipping a repeated text is harmless only while the label still holds it; the steps below
    // change the label between two equal calls.
    form->setProgressText("25% complete");
    EXPECT_EQ(form->ProgressLabel->caption(), QStringLiteral("25% complete"));
    form->showProgress("Enciphering your diary.");
    // Were the line not emptied here, the next check would pass without the text being set again.
    ASSERT_EQ(form->ProgressLabel->caption(), QString());
    form->setProgressText("25% complete");
    EXPECT_EQ(form->ProgressLabel->caption(), QStringLiteral("25% complete"));
    // Changes the label directly, so setProgressText has no part in it.
    form->ProgressLabel->setCaption(QStringLiteral("something else"));
    form->setProgressText("25% complete");
    EXPECT_EQ(form->ProgressLabel->caption(), QStringLiteral("25% complete"));
    // The two bytes C2 BD are one character, U+00BD; read as Latin-1 they would show as two.
    form->setProgressText("\xc2\xbd complete"); // UTF-8
    EXPECT_EQ(form->ProgressLabel->caption(), QStringLiteral("\u00bd complete"));
}

TEST_F(EncryptionFormTest, OtherButtonsDoNotHideIt) {
    EncryptionForm* form = shown();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, Qt::NoModifier, QPoint(20, 80));
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      form->EProcessLabel->geometry().center());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(EncryptionFormTest, TheCloseBoxHidesItWithoutUnloadingIt) {
    EncryptionForm* form = shown();
    ASSERT_NE(form, nullptr);
    form->setProgressText("10% complete");
    // Becomes null if the form is destroyed, where the plain pointer would dangle.
    QPointer<EncryptionForm> guard(form);
    QCloseEvent close; // what the window manager sends for the close box
    QCoreApplication::sendEvent(form->windowHandle(), &close);
    // Had the close scheduled the form for deletion, it would be destroyed here. Without this step
    // the form would still exist at the next check, and the test would miss it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(guard.isNull());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->isUnloaded());
    EXPECT_EQ(encryptionForm().loaded(), form);
    form->setProgressText("20% complete");
    EXPECT_EQ(form->ProgressLabel->caption(), QStringLiteral("20% complete"));
}

} // namespace
} // namespace wrenfold
