// The preferences dialog: its designed values, its filling, the default-button and minutes-box
// rules, and OK, Cancel and the close box through the Preferences command, for a user signed
// in as the program signs one in.
#include "settings/PrefForm.h"

#include "forms/CommandButton.h"
#include "forms/Controls.h"
#include "forms/Frame.h"
#include "forms/Label.h"
#include "forms/MessageBox.h"
#include "forms/OptionButton.h"
#include "forms/TextBox.h"
#include "forms/Timer.h"
#include "settings/PreferencesOnForms.h"
#include "support/StartUpFixture.h"

#include <QAbstractButton>
#include <QFile>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace wrenfold;
using forms::Bounds;
using test::ScriptedUser;
using test::StoredPrefs;

namespace {

// The form comes from a slot of its own, with no sign-in and no preferences filled in, so the
// values checked here are the ones it has on creation.
TEST(PrefFormDesign, IsCreatedWithItsDesignedControlsAndValues) {
    forms::FormSlot<PrefForm> slot;
    PrefForm& form = *slot;
    EXPECT_EQ(form.caption(), "Enter Your Preferences Here");
    EXPECT_EQ(form.border(), forms::Form::Border::FixedSingle);
    EXPECT_FALSE(form.showsInTaskbar());
    EXPECT_EQ(form.clientWidth(), 4380);
    EXPECT_EQ(form.clientHeight(), 3420);
    EXPECT_EQ(form.font().family(), "MS Sans Serif");
    EXPECT_DOUBLE_EQ(form.font().pointSizeF(), 8.25);

    // One expected control: container is the parent it must have, and bounds are relative to that
    // parent. BackupYes at left 240 in Frame1, which itself starts at 120, therefore lies 360 from
    // the left edge of the form. The text is copied in when the table is built, because some
    // controls offer text(), others caption(), and a plain QWidget neither.
    struct Place {
        QWidget* control;
        QWidget* container;
        Bounds bounds;
        QString text;
    };
    // The owner line's caption grows from its designed place to fit the caption on one line,
    // and stays clear of the owner box.
    EXPECT_EQ(form.Label3->caption(), "This diary belongs to");
    const Bounds owner = boundsOf(*form.Label3);
    EXPECT_EQ(owner.left, 0);
    EXPECT_EQ(owner.top, 120);
    // The width may run from the designed 1455 up to 1560, where the owner box is designed to
    // start (see its entry in the table below). With left at 0, a wider label would run under the
    // box.
    EXPECT_GE(owner.width, 1455);
    EXPECT_LE(owner.left + owner.width, 1560);
    // This comparison is in pixels, unlike the bounds above: the label must be at least as wide as
    // Qt says its caption needs in the font actually in use.
    EXPECT_GE(form.Label3->width(), form.Label3->sizeHint().width());

    const std::vector<Place> places = {
        {form.OwnerText, &form, {1560, 120, 2700, 285}, form.OwnerText->text()},
        {form.Frame1, &form, {120, 600, 4140, 735}, form.Frame1->caption()},
        {form.BackupYes, form.Frame1, {240, 360, 615, 255}, form.BackupYes->text()},
        {form.BackupNo, form.Frame1, {1080, 360, 615, 255}, form.BackupNo->text()},
        {form.Label1, form.Frame1, {1920, 360, 495, 255}, form.Label1->caption()},
        {form.BackupPeriodText, form.Frame1, {2400, 360, 495, 285}, form.BackupPeriodText->text()},
        {form.Label2, form.Frame1, {3000, 360, 615, 255}, form.Label2->caption()},
        {form.Frame5, &form, {120, 1560, 4140, 1140}, form.Frame5->caption()},
        {form.EncryptOption[2], form.Frame5, {240, 360, 3780, 300}, form.EncryptOption[2]->text()},
        {form.EncryptOption[1], form.Frame5, {240, 720, 735, 300}, form.EncryptOption[1]->text()},
        {form.EncryptOption[0], form.Frame5, {1080, 720, 735, 300}, form.EncryptOption[0]->text()},
        {form.ChPasswordButton, &form, {120, 2880, 1815, 375}, form.ChPasswordButton->caption()},
        {form.OKButton, &form, {2445, 2880, 855, 375}, form.OKButton->caption()},
        {form.CancelButton, &form, {3405, 2880, 855, 375}, form.CancelButton->caption()},
    };
    // Runs parallel to places: entry i is the text expected of control i, and the loop below takes
    // its length from places alone. A control added to or moved in one table needs the same change
    // in the other, or the loop compares the wrong pair or reads past the end of this array.
    const char* texts[] = {"",
                           "Save at regular intervals?",
                           "Yes",
                           "No",
                           "Every",
                           "10",
                           "minutes",
                           "Encrypt",
                           "Sealed with your password (recommended)",
                           "Yes",
                           "No",
                           "Change Password",
                           "OK",
                           "Cancel"};
    for (std::size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(places[i].control->parentWidget(), places[i].container);
        const Bounds shown = forms::boundsOf(*places[i].control);
        const Bounds& designed = places[i].bounds;
        // For the owner box the right edge is fixed at 1560 + 2700 = 4260, while the left edge may
        // lie from 1560 to 1680. A box that starts at 1620 must therefore be 2640 wide.
        if (places[i].control == form.OwnerText || places[i].control == form.BackupPeriodText) {
            // A box keeps its right edge and starts no earlier than designed: later where the
            // caption before it needs the room in the stand-in font.
            EXPECT_EQ(shown.left + shown.width, designed.left + designed.width);
            EXPECT_GE(shown.left, designed.left);
            EXPECT_LE(shown.left, designed.left + 120);
            EXPECT_EQ(shown.top, designed.top);
            EXPECT_EQ(shown.height, designed.height);
        } else if (places[i].control == form.BackupYes || places[i].control == form.BackupNo) {
            // An option may take a few pixels more for its caption.
            EXPECT_EQ(shown.left, designed.left);
            EXPECT_EQ(shown.top, designed.top);
            EXPECT_EQ(shown.height, designed.height);
            EXPECT_GE(shown.width, designed.width);
            // The extra 120 still keeps the neighbours apart: BackupYes ends at 240 + 735 = 975 at
            // the latest, before BackupNo at 1080, and BackupNo at 1080 + 735 = 1815, before
            // Label1 at 1920.
            EXPECT_LE(shown.width, designed.width + 120);
        } else {
            EXPECT_EQ(shown, designed);
        }
        EXPECT_EQ(places[i].text, texts[i]);
        EXPECT_EQ(places[i].control->font().family(), "MS Sans Serif");
        EXPECT_DOUBLE_EQ(places[i].control->font().pointSizeF(), 8.25);
    }

    // Neither autosave option is selected on creation, a state that ends when the preferences are
    // filled in and one of the two is chosen. The minutes box is enabled until then.
    EXPECT_FALSE(form.BackupYes->value());
    EXPECT_FALSE(form.BackupNo->value());
    EXPECT_TRUE(form.BackupPeriodText->isEnabled());
    // The index carries the meaning here and in the tests below: 0 is No, 1 is the classic cipher,
    // 2 is the sealed form. With 0 selected, both cipherChoice() and sealChoice() are false.
    EXPECT_TRUE(form.EncryptOption[0]->value());
    EXPECT_FALSE(form.EncryptOption[1]->value());
    EXPECT_FALSE(form.EncryptOption[2]->value());
    EXPECT_FALSE(form.cipherChoice());
    EXPECT_FALSE(form.sealChoice()) << "a new user starts on No";
    EXPECT_TRUE(form.ChPasswordButton->isEnabled());
    EXPECT_EQ(form.defaultButton(), form.CancelButton) << "the designed values are no user's";

    // Never shown to the user.
    EXPECT_FALSE(forms::isSetVisible(*form.PreferenceOption));
    // This hidden option records how the dialog was closed. The tests below find it true after OK
    // and false after Cancel or the close box, and use it to tell which button Enter pressed.
    EXPECT_FALSE(form.PreferenceOption->value());
    // The form is not on screen here, so Qt's isVisible() would be false for any control in it and
    // would prove nothing about this frame.
    EXPECT_FALSE(forms::isSetVisible(*form.Frame4));
    EXPECT_EQ(form.Frame4->caption(), "Save file on Floppy");
    EXPECT_EQ(form.OfferSaveOption[0]->text(), "Yes");
    EXPECT_EQ(form.OfferSaveOption[1]->text(), "No");
    EXPECT_FALSE(form.OfferSaveOption[0]->value());
    EXPECT_TRUE(form.OfferSaveOption[1]->value());
}

// The cipher group and the button row as the user sees them, at any screen scaling: every
// caption fits its control on one line, no two controls overlap, and each lies inside the
// dialog (or its frame). Before the sealed form the group was a narrow box beside the
// buttons; the sealed form's caption needs the whole width.
TEST(PrefFormDesign, TheCipherGroupAndTheButtonsFitTheirCaptionsWithoutOverlapping) {
    forms::FormSlot<PrefForm> slot;
    PrefForm& form = *slot;
    form.show();
    // The geometry below is to be that of the dialog on screen, so the test waits for the window
    // and stops here if it never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // Geometry in Qt is relative to the parent, so rectangles can be compared only between
    // controls with the same container. That is why the three options form a row of their own,
    // apart from the frame that holds them.
    struct Row {
        QWidget* container;
        std::vector<QWidget*> controls;
    };
    const Row rows[] = {
        {form.Frame5, {form.EncryptOption[2], form.EncryptOption[1], form.EncryptOption[0]}},
        {&form,
         {form.Frame1, form.Frame5, form.ChPasswordButton, form.OKButton, form.CancelButton}},
    };
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < row.controls.size(); ++i) {
            const QWidget* a = row.controls[i];
            SCOPED_TRACE(a->objectName().toStdString());
            // rect() starts at 0,0 in the container's own coordinates, the same ones geometry()
            // uses for its children, so no mapping is needed.
            EXPECT_TRUE(row.container->rect().contains(a->geometry()));
            // The frames are not buttons: the cast gives null for them, and they are checked for
            // place and overlap only.
            if (const auto* button = qobject_cast<const QAbstractButton*>(a)) {
                // An option needs its indicator and caption; a command button its caption and
                // a margin (its size hint asks for a wider button than any caption needs).
                const int needed = qobject_cast<const QRadioButton*>(a) != nullptr
                                       ? a->sizeHint().width()
                                       : a->fontMetrics().horizontalAdvance(button->text()) +
                                             2 * a->fontMetrics().averageCharWidth();
                EXPECT_GE(a->width(), needed) << "the caption is cut off";
                EXPECT_GE(a->height(), a->fontMetrics().height());
            }
            // Starting at i + 1 compares a pair once and never a control with itself, which would
            // count as an overlap.
            for (std::size_t j = i + 1; j < row.controls.size(); ++j) {
                EXPECT_FALSE(a->geometry().intersects(row.controls[j]->geometry()))
                    << "overlaps " << row.controls[j]->objectName().toStdString();
            }
        }
    }
    // One right edge for the owner box, both groups and the button row.
    const int right = form.OwnerText->geometry().right();
    // The designed numbers meet at 4260: 1560 + 2700 for the owner box, 120 + 4140 for both
    // frames, 3405 + 855 for Cancel. The check is made in pixels, so it also catches a control
    // that misses the edge after scaling. The casts give the list one element type, which the loop
    // needs to deduce it.
    for (const QWidget* control :
         {static_cast<QWidget*>(form.Frame1), static_cast<QWidget*>(form.Frame5),
          static_cast<QWidget*>(form.CancelButton)}) {
        EXPECT_EQ(control->geometry().right(), right) << control->objectName().toStdString();
    }
}

// The two limits apply at different moments. Above zero is asked of the number as typed: 0.4 and
// 0.5 pass and then round to 0, while a typed 0 is refused. The upper limit is asked of the
// rounded number: 32767.4 becomes 32767 and passes, but 32767.5 is a tie that goes to the even
// 32768, one more than 16 signed bits hold.
TEST(PrefFormPeriod, IsANumberAboveZeroRoundedHalfToEvenWithinSixteenBits) {
    struct Case {
        const char* text;
        // An empty value means refused, which differs from an accepted 0 such as the one "0.4"
        // gives.
        std::optional<std::int16_t> accepted;
    };
    // Ties go to the even neighbour, so 10.5 gives 10 but 11.5 gives 12. Blanks around the number
    // are allowed, other text after it is not: " 7 " passes and "10 minutes" does not.
    for (const Case c :
         {Case{"10", 10}, Case{"10.5", 10}, Case{"11.5", 12}, Case{"0.4", 0}, Case{"0.5", 0},
          Case{"1.5", 2}, Case{" 7 ", 7}, Case{"32767.4", 32767}, Case{"0", std::nullopt},
          Case{"-3", std::nullopt}, Case{"", std::nullopt}, Case{"ten", std::nullopt},
          Case{"10 minutes", std::nullopt}, Case{"32767.5", std::nullopt},
          Case{"40000", std::nullopt}, Case{"1e9", std::nullopt}}) {
        EXPECT_EQ(acceptedPeriod(c.text), c.accepted) << c.text;
    }
}

// A user signed in with stored preferences: owner "Anna Smith", autosave off at 10 minutes,
// the cipher off.
class PrefFormTest : public test::StartUpTest {
protected:
    // The base class sets up first, since the sign-in builds on it. A failed ASSERT in SetUp keeps
    // the test body from running, so no test goes on without a visible main window.
    void SetUp() override {
        test::StartUpTest::SetUp();
        signIn("anna", stored_);
        ASSERT_TRUE(diaryMainForm()->isVisible());
    }

    // Opens the dialog with the Preferences command; the script acts on it.
    static void openPreferences(const std::function<void(ScriptedUser::Step&)>& act) {
        // The script must be in place before runPreferences(), which comes back only when the
        // dialog has been closed. So act merely queues steps, and anything that looks at the open
        // dialog belongs inside run(). The queued steps must end with one that closes the dialog:
        // Enter, OK, Cancel or the close box.
        ScriptedUser user;
        act(user.whenFormShown("PrefForm"));
        runPreferences();
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
        EXPECT_FALSE(prefForm()->isVisible());
    }

    StoredPrefs stored_ = test::with([](StoredPrefs& p) { p.owner = "Anna Smith"; });
};

// The dialog is already loaded and filled after the sign-in, though nobody has opened it.
TEST_F(PrefFormTest, IsFilledFromTheStoredPreferencesAtSignIn) {
    PrefForm& prefs = *prefForm();
    EXPECT_EQ(prefs.OwnerText->text(), "Anna Smith");
    EXPECT_TRUE(prefs.BackupNo->value());
    EXPECT_FALSE(prefs.BackupPeriodText->isEnabled());
    EXPECT_EQ(prefs.BackupPeriodText->text(), "10");
    EXPECT_TRUE(prefs.EncryptOption[0]->value());
    EXPECT_FALSE(prefs.isVisible());
}

TEST_F(PrefFormTest, UpdatePrefFormFillsTheControlsHidesTheDialogAndEnablesTheMainWindow) {
    PrefForm& prefs = *prefForm();
    AppState& state = appState();
    prefs.show();
    // The main window is disabled and the dialog shown beforehand, so that the checks below see
    // UpdatePrefForm change both. The values set in memory differ from the stored ones, which
    // shows that the controls are filled from AppState and not from the file.
    diaryMainForm()->setEnabled(false);
    state.AutoSaveOn = true;
    state.AutoSaveMinutes = 25.0f;
    state.Owner = "Someone Else";
    state.OfferSave = true;

    prefs.UpdatePrefForm();

    EXPECT_EQ(prefs.BackupPeriodText->text(), "25");
    EXPECT_TRUE(prefs.BackupYes->value());
    EXPECT_TRUE(prefs.BackupPeriodText->isEnabled());
    EXPECT_EQ(prefs.OwnerText->text(), "Someone Else");
    EXPECT_TRUE(prefs.OfferSaveOption[0]->value());
    EXPECT_FALSE(prefs.isVisible());
    EXPECT_TRUE(diaryMainForm()->isEnabled());

    // Filling does not apply the rule for typed periods: a stored 0 is shown as "0", although OK
    // would refuse it as input.
    state.AutoSaveOn = false;
    state.AutoSaveMinutes = 0.0f;
    state.OfferSave = false;
    prefs.UpdatePrefForm();
    EXPECT_EQ(prefs.BackupPeriodText->text(), "0");
    EXPECT_TRUE(prefs.BackupNo->value());
    EXPECT_FALSE(prefs.BackupPeriodText->isEnabled());
    EXPECT_FALSE(prefs.OfferSaveOption[0]->value());
    EXPECT_FALSE(prefs.OfferSaveOption[1]->value()) << "deselected, not the other selected";
}

TEST_F(PrefFormTest, ThePreferencesCommandOpensWithCancelTheDefaultAndTheMainWindowDisabled) {
    // OK is made the default first; otherwise a Cancel left over from creation would pass without
    // the command having set anything.
    prefForm()->OKButton->setDefault(true);
    openPreferences([](ScriptedUser::Step& step) {
        step.run([](QWidget*) {
                EXPECT_EQ(prefForm()->defaultButton(), prefForm()->CancelButton);
                EXPECT_FALSE(diaryMainForm()->isEnabled());
            })
            .pressEnter();
    });
    EXPECT_FALSE(prefForm()->PreferenceOption->value()) << "Enter pressed Cancel";
    EXPECT_TRUE(diaryMainForm()->isEnabled());
    EXPECT_TRUE(diaryMainForm()->isVisible());
}

// What makes OK the default, so that Enter confirms; a click on "No" for autosave does not.
TEST_F(PrefFormTest, AKeyInABoxOrAClickOnAnOptionMakesOkTheDefault) {
    // okDefault tells whether Enter, pressed after act, should confirm the dialog.
    struct Case {
        const char* what;
        std::function<void(ScriptedUser::Step&)> act;
        bool okDefault;
    };
    const std::vector<Case> cases = {
        {"key in the owner box", [](ScriptedUser::Step& s) { s.typeInto("OwnerText", "x"); }, true},
        {"arrow key in the owner box",
         [](ScriptedUser::Step& s) { s.typeInto("OwnerText", "").press(Qt::Key_Left); }, true},
        {"key in the minutes box",
         [](ScriptedUser::Step& s) {
             // Autosave is off in the stored preferences, so the box is disabled and would take no
             // key. It is enabled directly and not by a click on BackupYes, because that click
             // would make OK the default by itself and hide what the key does.
             s.run([](QWidget*) {
                  prefForm()->BackupPeriodText->setEnabled(true);
              }).typeInto("BackupPeriodText", "5");
         },
         true},
        {"cipher Yes", [](ScriptedUser::Step& s) { s.click("EncryptOption(1)"); }, true},
        {"autosave Yes", [](ScriptedUser::Step& s) { s.click("BackupYes"); }, true},
        {"autosave No after Yes was stored",
         [](ScriptedUser::Step& s) {
             // Yes has to be selected first, or the click on No would change no selection.
             // Selecting Yes can itself move the default to OK, so Cancel is made the default
             // again before the click under test.
             s.run([](QWidget*) {
                  prefForm()->BackupYes->setValue(true);
                  prefForm()->CancelButton->setDefault(true);
              }).click("BackupNo");
         },
         false},
    };
    // All cases share one sign-in, and a case confirmed by Enter leaves its edits behind for the
    // next. The order matters for that reason: the cipher and autosave cases come where their
    // option is not yet selected. The default button does not carry over, since opening the dialog
    // sets it back to Cancel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openPreferences([&c](ScriptedUser::Step& step) {
            c.act(step);
            step.pressEnter();
        });
        EXPECT_EQ(prefForm()->PreferenceOption->value(), c.okDefault)
            << "Enter pressed " << (c.okDefault ? "Cancel" : "OK");
    }
}

TEST_F(PrefFormTest, AutosaveNoDisablesTheMinutesBoxAndYesEnablesItWithItsTextKept) {
    // Ctrl+A selects the old "10" so that the 7 replaces it; without it the box would end up with
    // both. The script ends with Cancel, so none of this is taken over.
    openPreferences([](ScriptedUser::Step& step) {
        step.click("BackupYes")
            .run([](QWidget*) { EXPECT_TRUE(prefForm()->BackupPeriodText->isEnabled()); })
            .typeInto("BackupPeriodText", "")
            .press(Qt::Key_A, Qt::ControlModifier)
            .type("7")
            .click("BackupNo")
            .run([](QWidget*) {
                EXPECT_FALSE(prefForm()->BackupPeriodText->isEnabled());
                EXPECT_EQ(prefForm()->BackupPeriodText->text(), "7");
            })
            .click("BackupYes")
            .run([](QWidget*) {
                EXPECT_TRUE(prefForm()->BackupPeriodText->isEnabled());
                EXPECT_EQ(prefForm()->BackupPeriodText->text(), "7");
            })
            .click("CancelButton");
    });
}

// OK with "Yes": the period is accepted when the box holds a number above 0 that rounds into
// the 16-bit range; it is then rounded half to even and starts the timer. Otherwise autosave
// is off, the stored period stays, the timer keeps its state and the box keeps its text.
TEST_F(PrefFormTest, OkAcceptsThePeriodByItsRule) {
    // minutes is the period expected in memory after OK. For refused texts it is the 10 set before
    // the dialog opens, which shows that the old period stays.
    struct Case {
        const char* text;
        bool accepted;
        float minutes;
    };
    // The period is judged before rounding, so "0.4" turns autosave on with 0 minutes, while "0"
    // leaves it off with the old 10.
    for (const Case c :
         {Case{"10.5", true, 10.0f}, Case{"11.5", true, 12.0f}, Case{"0.4", true, 0.0f},
          Case{"3", true, 3.0f}, Case{"0", false, 10.0f}, Case{"-3", false, 10.0f},
          Case{"", false, 10.0f}, Case{"abc", false, 10.0f}, Case{"40000", false, 10.0f}}) {
        SCOPED_TRACE(c.text);
        // Both values are reset in each round because an accepted round changes them: after "11.5"
        // the period is 12 and the timer runs, and a refused text would then seem to have started
        // it.
        appState().AutoSaveMinutes = 10.0f;
        diaryMainForm()->SaveCurrentTimer->setEnabled(false);
        // Backspace is needed for the empty text: typing nothing over a selection would leave the
        // old number in the box.
        openPreferences([&c](ScriptedUser::Step& step) {
            step.click("BackupYes")
                .typeInto("BackupPeriodText", "")
                .press(Qt::Key_A, Qt::ControlModifier)
                .press(Qt::Key_Backspace)
                .type(c.text)
                .click("OKButton");
        });
        const AppState& state = appState();
        EXPECT_EQ(state.AutoSaveOn, c.accepted);
        EXPECT_EQ(state.AutoSaveMinutes, c.minutes);
        EXPECT_EQ(diaryMainForm()->SaveCurrentTimer->isEnabled(), c.accepted);
        // The box shows what was typed, not what was taken: after "10.5" it still reads 10.5 while
        // memory holds 10. BackupYes likewise stays selected when the period is refused and
        // autosave is off.
        EXPECT_EQ(prefForm()->BackupPeriodText->text(), c.text);
        EXPECT_TRUE(prefForm()->PreferenceOption->value());
        EXPECT_TRUE(prefForm()->BackupYes->value());
        // The file holds what OK decided.
        const auto lines = test::readEncipheredPrefs(inWork("anna.prf"));
        // Stops before lines[5] is read if the file is shorter than expected. The index counts
        // from 0, so the autosave flag is the sixth line.
        ASSERT_EQ(lines.size(), 11u);
        EXPECT_EQ(lines[5], c.accepted ? "True" : "False");
    }
}

TEST_F(PrefFormTest, APeriodNotAcceptedLeavesARunningTimerRunning) {
    // The timer is started by hand, with autosave off in the stored preferences. OK then sets
    // AutoSaveOn to false but does not touch the timer, so the flag and the timer can differ
    // afterwards.
    diaryMainForm()->SaveCurrentTimer->setEnabled(true);
    openPreferences([](ScriptedUser::Step& step) { step.click("BackupNo").click("OKButton"); });
    EXPECT_FALSE(appState().AutoSaveOn);
    EXPECT_TRUE(diaryMainForm()->SaveCurrentTimer->isEnabled());
}

TEST_F(PrefFormTest, OkTakesTheOwnerTheCipherAndOfferSaveAndWritesTheFile) {
    // With the file gone, whatever is read at the end was written by OK from memory. That includes
    // "secret" in lines[1], which no step in the dialog enters.
    ASSERT_EQ(::remove(inWork("anna.prf").c_str()), 0);
    // The option sits in a frame that is never shown, so the script could not click it and it is
    // set directly.
    prefForm()->OfferSaveOption[0]->setValue(true);
    openPreferences([](ScriptedUser::Step& step) {
        step.typeInto("OwnerText", "")
            .press(Qt::Key_A, Qt::ControlModifier)
            .type("Anna B.")
            .click("EncryptOption(1)")
            .click("OKButton");
    });
    const AppState& state = appState();
    EXPECT_EQ(state.Owner, "Anna B.");
    EXPECT_TRUE(state.EncipherOn);
    EXPECT_TRUE(state.OfferSave);
    EXPECT_TRUE(diaryMainForm()->isVisible());
    EXPECT_TRUE(diaryMainForm()->isEnabled());
    const auto lines = test::readEncipheredPrefs(inWork("anna.prf"));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[1], "secret");
    EXPECT_EQ(lines[2], "Anna B.");
    EXPECT_EQ(lines[3], "True");
    EXPECT_EQ(lines[9], "True");
}

// The sealed form, chosen by the user: a question says that a forgotten password cannot be
// recovered; Yes keeps the choice, which OK takes into SealOn and which the dialog shows when it
// is opened again.
TEST_F(PrefFormTest, ChoosingTheSealedFormAsksAndYesKeepsItForOkAndTheNextOpening) {
    // The script is written out here because a message box comes between two steps on the dialog.
    // runPreferences() is called once: the second PrefForm step acts on the same open dialog after
    // the question is answered. Option 1 is clicked first so that the classic choice kept behind
    // the sealed one is Yes and can be told from the initial No.
    ScriptedUser user;
    user.whenFormShown("PrefForm").click("EncryptOption(1)").click("EncryptOption(2)");
    user.whenMessageBox("cannot be recovered").answer(forms::msg::Yes);
    user.whenFormShown("PrefForm")
        .run([](QWidget*) {
            EXPECT_TRUE(prefForm()->EncryptOption[2]->value());
            EXPECT_TRUE(prefForm()->sealChoice());
            EXPECT_TRUE(prefForm()->cipherChoice()) << "the classic choice is kept behind it";
            EXPECT_FALSE(appState().SealOn) << "nothing is taken before OK";
        })
        .click("OKButton");
    runPreferences();
    ASSERT_TRUE(user.finished()) << user.report().toStdString();
    ASSERT_EQ(user.messagesSeen().size(), 1);
    EXPECT_EQ(user.messagesSeen()[0].toStdString(),
              "A sealed diary opens only with your password, and a forgotten password cannot be "
              "recovered by anyone, not even by Wrenfold.\nSeal your diary with your password?");
    // Sealing does not replace the classic choice: both flags are true now, so code that reads
    // EncipherOn alone cannot tell a sealed diary from a classic one.
    EXPECT_TRUE(appState().SealOn);
    EXPECT_TRUE(appState().EncipherOn);
    EXPECT_TRUE(shownPreferences().sealChoice);

    // Opened again: the sealed form is shown, and clicking it again asks nothing.
    openPreferences([](ScriptedUser::Step& step) {
        // The three options exclude one another, so option 1 shows as off although the classic
        // choice behind the seal is still Yes. No answer to a message box is prepared here,
        // because the second click on option 2 must not ask.
        step.run([](QWidget*) {
                EXPECT_TRUE(prefForm()->EncryptOption[2]->value());
                EXPECT_FALSE(prefForm()->EncryptOption[1]->value());
                EXPECT_FALSE(prefForm()->EncryptOption[0]->value());
            })
            .click("EncryptOption(2)")
            .click("EncryptOption(0)")
            .click("OKButton");
    });
    // Option 0 clears both flags at once: the classic Yes that was kept behind the seal does not
    // come back.
    EXPECT_FALSE(appState().SealOn) << "back to a classic form";
    EXPECT_FALSE(appState().EncipherOn);
}

// No goes back to the choice the dialog had before, and nothing changes in memory.
TEST_F(PrefFormTest, NoToTheSealedFormGoesBackToTheChoiceBefore) {
    // Both classic choices are tried, since going back to a fixed one would pass for one of them
    // only. OK is pressed at the end, so the restored choice also has to reach memory.
    for (const int before : {0, 1}) {
        SCOPED_TRACE(before == 1 ? "Yes before" : "No before");
        ScriptedUser user;
        user.whenFormShown("PrefForm")
            .click(QStringLiteral("EncryptOption(%1)").arg(before))
            .click("EncryptOption(2)");
        user.whenMessageBox("cannot be recovered").answer(forms::msg::No);
        user.whenFormShown("PrefForm")
            .run([before](QWidget*) {
                EXPECT_TRUE(prefForm()->EncryptOption[before]->value());
                EXPECT_FALSE(prefForm()->sealChoice());
            })
            .click("OKButton");
        runPreferences();
        ASSERT_TRUE(user.finished()) << user.report().toStdString();
        EXPECT_EQ(user.messagesSeen().size(), 1);
        EXPECT_FALSE(appState().SealOn);
        EXPECT_EQ(appState().EncipherOn, before == 1);
        EXPECT_FALSE(shownPreferences().sealChoice);
    }
}

// The sealed form reached with the arrow keys asks as a click does.
TEST_F(PrefFormTest, TheArrowKeysToTheSealedFormAskToo) {
    ScriptedUser user;
    // Option 2 is designed above option 1 (top 360 against 720), so the Up key moves from the
    // classic Yes to the sealed form.
    user.whenFormShown("PrefForm").click("EncryptOption(1)").press(Qt::Key_Up);
    user.whenMessageBox("cannot be recovered").answer(forms::msg::No);
    user.whenFormShown("PrefForm")
        .run([](QWidget*) { EXPECT_TRUE(prefForm()->EncryptOption[1]->value()); })
        .click("CancelButton");
    runPreferences();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
}

// Filling the dialog (from the preferences read, or a Cancel that reads them back) selects the
// sealed form without asking; the classic choice behind it is kept for the forms.
TEST_F(PrefFormTest, TheProgramSelectsTheSealedFormWithoutAsking) {
    // Questions would be answered, and seen.
    ScriptedUser user;
    // An unexpected question would otherwise wait for an answer and hold up the test. The answers
    // are meant to remain unused, so finished() is not asked; the check is that messagesSeen() is
    // empty at the end.
    for (int i = 0; i < 4; ++i) {
        user.whenMessageBox().answer(forms::msg::Yes);
    }
    PrefForm& prefs = *prefForm();
    for (const bool classicYes : {true, false}) {
        SCOPED_TRACE(classicYes ? "classic Yes" : "classic No");
        // The last two values are the classic choice and the seal. With the seal on, option 2 is
        // selected for either classic value, so that value can be seen only through
        // cipherChoice().
        showPreferences(FormPreferences{"Arial", 10.0f, classicYes, true});
        EXPECT_TRUE(prefs.sealChoice());
        EXPECT_EQ(prefs.cipherChoice(), classicYes);
        EXPECT_FALSE(prefs.isVisible());
        const FormPreferences shown = shownPreferences();
        EXPECT_TRUE(shown.sealChoice);
        EXPECT_EQ(shown.cipherChoice, classicYes);
    }
    // Without the seal the classic choice selects its own option again, here option 1 for Yes.
    showPreferences(FormPreferences{"Arial", 10.0f, true, false});
    EXPECT_FALSE(prefs.sealChoice());
    EXPECT_TRUE(prefs.EncryptOption[1]->value());
    EXPECT_TRUE(user.messagesSeen().isEmpty()) << user.messagesSeen().join("|").toStdString();
}

TEST_F(PrefFormTest, OkWritesTheFileEvenWhenNothingChanged) {
    // The file is removed first, so finding it again proves that OK wrote it without comparing for
    // changes.
    ASSERT_EQ(::remove(inWork("anna.prf").c_str()), 0);
    openPreferences([](ScriptedUser::Step& step) { step.click("OKButton"); });
    EXPECT_EQ(test::readEncipheredPrefs(inWork("anna.prf")).at(2), "Anna Smith");
}

// Cancel and the close box undo every edit from the file, in the controls and in memory; the
// dialog stays created.
TEST_F(PrefFormTest, CancelAndTheCloseBoxRestoreTheStoredPreferences) {
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        // The QPointer becomes null if the dialog is destroyed, so the comparison after closing
        // fails even if a new dialog were created at the same address.
        QPointer<PrefForm> dialog = prefForm().get();
        // Besides the typed edits, the owner is changed in memory while the dialog is open. Only
        // reading the file again can bring back "Anna Smith" there; merely refilling the controls
        // from memory would show the changed name. Since both ways of closing restore the stored
        // values, the second round starts like the first.
        openPreferences([closeBox](ScriptedUser::Step& step) {
            step.typeInto("OwnerText", "")
                .press(Qt::Key_A, Qt::ControlModifier)
                .type("Mallory")
                .click("BackupYes")
                .typeInto("BackupPeriodText", "")
                .press(Qt::Key_A, Qt::ControlModifier)
                .type("3")
                .click("EncryptOption(1)")
                .run([](QWidget*) { appState().Owner = "changed in memory"; });
            if (closeBox) {
                step.clickCloseBox();
            } else {
                step.click("CancelButton");
            }
        });
        ASSERT_TRUE(prefForm().isLoaded());
        EXPECT_EQ(prefForm().get(), dialog.data());
        PrefForm& prefs = *prefForm();
        EXPECT_EQ(prefs.OwnerText->text(), "Anna Smith");
        EXPECT_TRUE(prefs.BackupNo->value());
        EXPECT_FALSE(prefs.BackupPeriodText->isEnabled());
        EXPECT_EQ(prefs.BackupPeriodText->text(), "10");
        EXPECT_TRUE(prefs.EncryptOption[0]->value());
        EXPECT_FALSE(prefs.PreferenceOption->value());
        EXPECT_EQ(appState().Owner, "Anna Smith");
        EXPECT_FALSE(appState().AutoSaveOn);
        EXPECT_FALSE(appState().EncipherOn);
        EXPECT_TRUE(diaryMainForm()->isVisible());
        EXPECT_TRUE(diaryMainForm()->isEnabled());
    }
}

// A new user has no file yet: Cancel keeps what was typed.
TEST_F(PrefFormTest, CancelWithoutAReadableFileKeepsTheTypedValues) {
    // Without the file, Cancel has nothing to read back. The box and memory then differ: the box
    // keeps "Typed", while the owner in AppState remains "Anna Smith", because Cancel takes
    // nothing from the controls. Nor does it create the file.
    ASSERT_EQ(::remove(inWork("anna.prf").c_str()), 0);
    openPreferences([](ScriptedUser::Step& step) {
        step.typeInto("OwnerText", "")
            .press(Qt::Key_A, Qt::ControlModifier)
            .type("Typed")
            .click("CancelButton");
    });
    EXPECT_EQ(prefForm()->OwnerText->text(), "Typed");
    EXPECT_EQ(appState().Owner, "Anna Smith");
    EXPECT_FALSE(prefForm()->PreferenceOption->value());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(inWork("anna.prf"))));
}

TEST_F(PrefFormTest, SelectingTheCipherChoiceFromTheProgramActsAsAClick) {
    PrefForm& prefs = *prefForm();
    // Cancel is the default beforehand, so finding OK afterwards shows that the selection moved
    // it, as a user's click would. The dialog need not be open for this.
    prefs.CancelButton->setDefault(true);
    prefs.selectCipherChoice(true);
    EXPECT_TRUE(prefs.cipherChoice());
    EXPECT_EQ(prefs.defaultButton(), prefs.OKButton);
    prefs.selectCipherChoice(false);
    EXPECT_FALSE(prefs.cipherChoice());
    EXPECT_TRUE(prefs.EncryptOption[0]->value());
}

} // namespace
