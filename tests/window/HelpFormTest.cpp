// The Help command and the help window, driven as a person drives them.
#include "MainWindowFixture.h"

#include "forms/Twips.h"
#include "support/ScriptedUser.h"
#include "window/HelpForm.h"

#include <QFontInfo>

namespace wrenfold::test {
namespace {

using namespace std::chrono_literals;

// The three texts are written out in full here, not taken from HelpForm, so a change of wording in
// the form, or even of a space, fails the tests.
const QString Text1 = QStringLiteral(
    "In order to get around in Wrenfold you simply click the right mouse button anywhere on "
    "the map, and select from the menu that appears.");
const QString Text2 = QStringLiteral(
    "The first section in the menu is what you use to move between the entries you've made.  "
    "The 'Go to Date' option enables you to see all of the entries you've made so far by date "
    "and, if you've put something in the space provided for a memo, that day's memo will be "
    "shown to help you identify the particular entry you are looking for.  ");
const QString Text3 = QStringLiteral(
    "Section 2 has some preference settings, the help, and exit options.  Selecting 'Exit' "
    "also saves your work.");

// What came after the first version, each in plain words.
const char* const NewerFeatures[] = {"F10 opens the menu", "seal your diary with your password",
                                     "'Export Diary...'",  "Markdown, HTML, JSON or plain text",
                                     "backups folder",     "wrenfold-tool"};

class HelpFormTest : public MainWindowTest {
protected:
    // The base class goes first, since the steps after it use the form. Each test then starts on
    // the last of three pages with the window shown, which is what the later check for
    // CurrentEntry 3 relies on.
    void SetUp() override {
        MainWindowTest::SetUp();
        loadPages(3, 3);
        ASSERT_TRUE(showNormal());
        form->ModifyMenu();
    }

    // The help form is reached through helpForm() and is no member of the fixture, and the test
    // that calls SetupHelpForm leaves it loaded, so it is unloaded before the base class takes
    // down its part. Where a test has closed the dialog already, unload is called on a form that
    // is no longer loaded.
    void TearDown() override {
        helpForm().unload();
        MainWindowTest::TearDown();
    }

    // Opens the popup menu on the counter and chooses Help.
    void chooseHelp(ScriptedUser& user) { chooseFromMenu(user, "MnuHelp", form->TotalLabel); }

    // The main window's place when centred on the screen, in twips, within a pixel.
    void expectMainCentred() {
        // Half of what the window leaves free, give or take 15 twips for rounding. On a screen
        // 1024 pixels wide, 15360 twips, the left edge belongs at (15360 - 6270) / 2 = 4545 twips,
        // or 303 pixels.
        EXPECT_NEAR(form->left(), (forms::screenWidth() - form->outerWidth()) / 2, 15);
        EXPECT_NEAR(form->top(), (forms::screenHeight() - form->outerHeight()) / 2, 15);
    }
};

TEST_F(HelpFormTest, IsAFixedDialogOfThreeHelpTextsUnderAHeading) {
    ScriptedUser user(10s);
    chooseHelp(user);
    // The checks sit in a function that runs while the dialog is open, and a failed ASSERT leaves
    // that function, not the test. The flag is set on its last line, so it stays false when the
    // function never ran or stopped early.
    bool checked = false;
    user.whenFormShown("HelpForm")
        .run(
            [&](QWidget* window) {
                auto* help = qobject_cast<HelpForm*>(window);
                ASSERT_NE(help, nullptr);
                EXPECT_EQ(help->caption(), QStringLiteral("How to use Wrenfold"));
                EXPECT_EQ(help->border(), forms::Form::Border::FixedDialog);
                EXPECT_FALSE(help->showsInTaskbar());
                EXPECT_FALSE(help->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
                EXPECT_FALSE(help->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
                EXPECT_EQ(help->minimumSize(), help->maximumSize()) << "not resizable";
                EXPECT_EQ(help->clientWidth(), 7485);
                EXPECT_EQ(help->clientHeight(), 7185);
                // Centred before it was first shown, by its client size: give or take its frame.
                const int frameX = (help->outerWidth() - help->clientWidth()) / 2 + 15;
                // Half of what the frame adds, plus a pixel: a frame that adds 480 twips of height
                // allows 480 / 2 + 15 = 255 twips off the middle.
                const int frameY = (help->outerHeight() - help->clientHeight()) / 2 + 15;
                EXPECT_NEAR(help->left() + help->outerWidth() / 2, forms::screenWidth() / 2,
                            frameX);
                EXPECT_NEAR(help->top() + help->outerHeight() / 2, forms::screenHeight() / 2,
                            frameY);
                EXPECT_FALSE(form->isEnabled()) << "the main window waits disabled";

                const struct {
                    const char* name;
                    forms::Bounds bounds;
                    double points;
                    bool bold;
                    QString text;
                } labels[] = {
                    {"Label2", {120, 120, 7215, 615}, 9.75, false, Text1},
                    {"Label1", {120, 840, 3135, 375}, 12.0, true, QStringLiteral("Menu Choices")},
                    {"Label3", {120, 1320, 7215, 1215}, 9.75, false, Text2},
                    {"Label4", {120, 2640, 7215, 615}, 9.75, false, Text3},
                    {"Label7",
                     {120, 3360, 3135, 375},
                     12.0,
                     true,
                     QStringLiteral("Newer Features")},
                    {"Label8", {120, 3840, 7215, 2895}, 9.75, false, HelpForm::NewerText},
                    {"Label6",
                     {120, 6855, 7335, 255},
                     8.25,
                     false,
                     QStringLiteral("Click to Continue")},
                };
                for (const auto& l : labels) {
                    SCOPED_TRACE(l.name);
                    auto* label = help->control<forms::Label>(QString::fromLatin1(l.name));
                    ASSERT_NE(label, nullptr);
                    EXPECT_EQ(forms::boundsOf(*label), l.bounds);
                    EXPECT_EQ(label->caption(), l.text);
                    EXPECT_EQ(label->font().family(), QStringLiteral("MS Sans Serif"));
                    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), l.points);
                    EXPECT_EQ(label->font().bold(), l.bold);
                    EXPECT_TRUE(label->wraps());
                    EXPECT_EQ(label->align(), QByteArray(l.name) == "Label6"
                                                  ? forms::Label::Align::Center
                                                  : forms::Label::Align::Left);
                }
                EXPECT_TRUE(help->Label3->caption().endsWith(QStringLiteral(".  ")));
                // Label8 was compared above with the form's own constant, which would hold for any
                // wording; these pieces check what the text has to tell.
                for (const char* feature : NewerFeatures) {
                    EXPECT_TRUE(help->Label8->caption().contains(QString::fromUtf8(feature)))
                        << feature;
                }
                // The window, with its frame, fits the smallest screen the program is made
                // for: 800 by 600 (in pixels at 100 %).
                EXPECT_LE(help->frameGeometry().height(), 600);
                // The client area is 7485 / 15 = 499 by 7185 / 15 = 479 pixels, which leaves the
                // frame up to 121 pixels of height.
                EXPECT_LE(help->frameGeometry().width(), 800);
                EXPECT_EQ(help->font(), help->Label6->font()) << "the dialog's own font";
                checked = true;
            },
            "look at the dialog")
        .click("Label6");
    ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
    EXPECT_TRUE(checked);
}

// One click anywhere closes it, on a text, the heading, "Click to Continue" or the background;
// the close box the same way. The main window is then enabled, shown and centred.
TEST_F(HelpFormTest, AnyClickOrTheCloseBoxClosesItAndTheMainWindowComesBackCentred) {
    const struct {
        const char* how;
        QString control; // empty: the close box
        // The first background point is above and left of the labels, which begin at 120 / 15 = 8
        // pixels. The second is level with Label1 (rows 56 to 80) but right of its end at pixel
        // 217.
        QPoint at;
    } ways[] = {
        {"Label1", QStringLiteral("Label1"), {-1, -1}},
        {"Label2", QStringLiteral("Label2"), {-1, -1}},
        {"Label3", QStringLiteral("Label3"), {-1, -1}},
        {"Label4", QStringLiteral("Label4"), {-1, -1}},
        {"Label8", QStringLiteral("Label8"), {-1, -1}},
        {"Label6", QStringLiteral("Label6"), {-1, -1}},
        {"the background", QStringLiteral("HelpForm"), {4, 4}},
        {"the background between texts", QStringLiteral("HelpForm"), {300, 70}},
        {"the close box", QString(), {}},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        // Puts the window in the corner before each round; otherwise the place left by the round
        // before would already be centred and the check would prove nothing.
        form->setPosition(0, 0);
        ScriptedUser user(10s);
        chooseHelp(user);
        QPointer<QWidget> help;
        ScriptedUser::Step& step =
            user.whenFormShown("HelpForm")
                .run([&](QWidget* window) { help = window; }, "note the dialog");
        if (w.control.isEmpty()) {
            step.clickCloseBox();
        } else {
            step.click(w.control, Qt::LeftButton, w.at);
        }
        ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
        // A deletion asked for with deleteLater waits for the event loop, so those still pending
        // are carried out here before looking at the pointer, which turns null once the dialog is
        // destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(help.isNull()) << "discarded";
        EXPECT_FALSE(helpForm().isLoaded());
        EXPECT_TRUE(form->isEnabled());
        EXPECT_TRUE(form->isVisible());
        expectMainCentred();
        EXPECT_EQ(appState().CurrentEntry, 3);
    }
}

TEST_F(HelpFormTest, OtherButtonsOnItCloseNothing) {
    ScriptedUser user(10s);
    chooseHelp(user);
    // Starts false, so it is true at the end only if the look took place after both right clicks
    // with the dialog still open. The click on Label1 then closes it and lets the script end.
    bool stillShown = false;
    user.whenFormShown("HelpForm")
        .click("Label3", Qt::RightButton)
        .click("HelpForm", Qt::RightButton, {4, 4})
        .run([&](QWidget* window) { stillShown = window->isVisible(); }, "look")
        .click("Label1");
    ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
    EXPECT_TRUE(stillShown);
    EXPECT_TRUE(form->isEnabled());
}

// Each Help creates the dialog afresh and fills its texts again.
TEST_F(HelpFormTest, TheNextHelpCreatesAndFillsItAgain) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ScriptedUser user(10s);
        chooseHelp(user);
        QString text;
        user.whenFormShown("HelpForm")
            .run(
                [&](QWidget* window) {
                    auto* help = qobject_cast<HelpForm*>(window);
                    text = help->Label4->caption();
                    // Spoils the text after reading it: a dialog kept from the first round, and
                    // not filled again, would show "changed" in the second.
                    help->Label4->setCaption(QStringLiteral("changed"));
                },
                "read and change a text")
            .click("Label4");
        ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
        EXPECT_EQ(text, Text3);
    }
}

// A minimised main window stays where it is and is enabled afterwards.
TEST_F(HelpFormTest, AMinimisedMainWindowIsNotMoved) {
    // Both numbers are multiples of 15, making 20 and 30 pixels, so they come back exactly and can
    // be compared without a tolerance.
    form->setPosition(300, 450);
    form->setMinimised(true);
    ScriptedUser user(10s);
    user.whenFormShown("HelpForm").click("Label2");
    // Calls the command directly, as a minimised window has no surface to click on. The step is
    // queued before, because the call returns once the dialog has closed and nothing else here
    // would close it; asking whether the script has finished is then enough.
    form->MnuHelp_Click();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_TRUE(form->isMinimised());
    EXPECT_EQ(form->left(), 300);
    EXPECT_EQ(form->top(), 450);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(HelpFormTest, SetupHelpFormWritesTheThreeTexts) {
    SetupHelpForm();
    // SetupHelpForm loads and fills the form but does not show it, so there is no dialog to close
    // and the unloading is left to TearDown.
    ASSERT_TRUE(helpForm().isLoaded());
    EXPECT_EQ(helpForm()->Label2->caption(), Text1);
    EXPECT_EQ(helpForm()->Label3->caption(), Text2);
    EXPECT_EQ(helpForm()->Label4->caption(), Text3);
    EXPECT_EQ(helpForm()->Label8->caption(), HelpForm::NewerText);
    EXPECT_FALSE(helpForm()->isVisible());
}

} // namespace
} // namespace wrenfold::test
