// What a screen reader hears for the controls of the forms: the names the forms layer gives
// them when a form is shown, read back through Qt's accessibility interfaces, and Tab order
// that never leads onto a control kept out of sight.
#include "forms/AccessibleNames.h"

#include "forms/CommandButton.h"
#include "forms/Form.h"
#include "forms/Frame.h"
#include "forms/Label.h"
#include "forms/ListBox.h"
#include "forms/OptionButton.h"
#include "forms/PictureBox.h"
#include "forms/TextBox.h"
#include "lifecycle/MissingForm.h"
#include "lifecycle/PassWordForm.h"
#include "settings/PassChangeForm.h"
#include "settings/PrefForm.h"
#include "window/DateForm.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace wrenfold;

namespace {

// Reads the name through the interface Qt hands to assistive technology, not through
// accessibleName(), so names Qt derives itself, such as a button's caption, count too. A widget
// without an interface yields a marker text, which an exact comparison then shows in its failure
// message.
std::string spokenName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face != nullptr ? face->text(QAccessible::Name).toStdString() : "<no interface>";
}

// A widget without an interface and one without a description both give an empty text here.
std::string spokenDescription(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face != nullptr ? face->text(QAccessible::Description).toStdString() : "";
}

// Has to come before any name is read, since names are given as a form is shown, and before keys
// are sent, since windowHandle() is null until the native window exists. False means the window
// was not exposed in time; callers assert on it and stop.
bool showAndWait(QWidget& form) {
    form.show();
    return QTest::qWaitForWindowExposed(&form);
}

// The names of the controls a person reaches with Tab, in turn, from the first.
std::vector<std::string> tabRound(QWidget& form, QWidget* first) {
    std::vector<std::string> names;
    first->setFocus(Qt::OtherFocusReason);
    // The bound ends the walk when Tab never comes back to the first control; the 20 names
    // gathered then fail the caller's comparison. In the identification dialog the fifth pass
    // finds the first box again and leaves four names.
    for (int i = 0; i < 20; ++i) {
        QWidget* now = QApplication::focusWidget();
        // On the first pass the focus is on the starting control itself, so only later passes may
        // take it as the end of the round.
        if (i > 0 && now == first) {
            break;
        }
        names.push_back(now != nullptr ? spokenName(now) : "<nothing>");
        // The key goes to the window, not to a chosen widget, so Qt's own focus handling decides
        // where Tab leads.
        QTest::keyClick(form.windowHandle(), Qt::Key_Tab);
    }
    return names;
}

// Every control that takes the focus has a name a screen reader can speak.
void expectEveryFocusableControlNamed(QWidget& form) {
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        // A widget with a focus proxy hands the focus on, so its own name is not what is heard.
        // Hidden widgets are passed over as well, so the form has to be showing or nothing is
        // checked.
        if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisible() ||
            widget->focusProxy() != nullptr) {
            continue;
        }
        EXPECT_FALSE(spokenName(widget).empty())
            << form.objectName().toStdString() << ": " << widget->metaObject()->className() << " "
            << widget->objectName().toStdString() << " has no accessible name";
    }
}

// The dialogs come from slots that outlive a single test, so each test has to leave them unloaded
// for the next to start with fresh ones.
class AccessibleNamesTest : public ::testing::Test {
protected:
    void TearDown() override {
        passWordForm().unload();
        prefForm().unload();
        missingForm().unload();
        passChangeForm().unload();
        dateForm().unload();
        // No event loop runs between tests, so deletions requested with deleteLater() are carried
        // out here, before the next test opens a form.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(AccessibleNamesTest, IdentificationBoxesAreToldApartByTheirLabels) {
    PassWordForm& form = *passWordForm();
    ASSERT_TRUE(showAndWait(form));

    // A text box is asked through its editor(), the inner widget that takes the focus and the
    // keys.
    EXPECT_EQ(spokenName(form.UserNameText->editor()), "User Name");
    EXPECT_EQ(spokenName(form.PasswordText->editor()), "Password");
    EXPECT_EQ(spokenName(form.OKButton), "OK");
    EXPECT_EQ(spokenName(form.CancelButton), "Cancel");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.UserNameText->editor())->role(),
              QAccessible::EditableText);
    expectEveryFocusableControlNamed(form);

    // The password is never read out.
    form.PasswordText->editor()->setFocus();
    for (const char c : std::string("secret")) {
        QTest::keyClick(form.windowHandle(), c);
    }
    // Shows that the keys did reach the box; with an empty box the check below would pass without
    // proving anything.
    ASSERT_EQ(form.PasswordText->text(), "secret");
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(form.PasswordText->editor())
                     ->text(QAccessible::Value)
                     .contains("secret"));
}

TEST_F(AccessibleNamesTest, TabGoesRoundTheIdentificationDialogWithoutTheHiddenFlag) {
    PassWordForm& form = *passWordForm();
    ASSERT_TRUE(showAndWait(form));
    const std::vector<std::string> expected = {"User Name", "Password", "OK", "Cancel"};
    EXPECT_EQ(tabRound(form, form.UserNameText->editor()), expected);
    // The flag is kept out of the Tab round by its focus policy, while its value can still be set
    // and read from code.
    EXPECT_EQ(form.OKnessOption->focusPolicy(), Qt::NoFocus);
    // The flag still works as the program's flag.
    form.OKnessOption->setValue(true);
    EXPECT_TRUE(form.OKnessOption->value());
}

TEST_F(AccessibleNamesTest, PreferencesDialogNamesBoxesByLabelsAndOptionsByTheirFrames) {
    PrefForm& form = *prefForm();
    ASSERT_TRUE(showAndWait(form));

    struct Case {
        QWidget* widget;
        const char* name;
    };
    // An option's name is its frame's caption, a colon and its own caption. That tells the two
    // "Yes" options apart: "Save at regular intervals?: Yes" and "Encrypt: Yes".
    const Case cases[] = {
        {form.OwnerText->editor(), "This diary belongs to"},
        {form.BackupYes, "Save at regular intervals?: Yes"},
        {form.BackupNo, "Save at regular intervals?: No"},
        {form.BackupPeriodText->editor(), "Every"},
        {form.EncryptOption[2], "Encrypt: Sealed with your password (recommended)"},
        {form.EncryptOption[1], "Encrypt: Yes"},
        {form.EncryptOption[0], "Encrypt: No"},
        {form.ChPasswordButton, "Change Password"},
        {form.OKButton, "OK"},
        {form.CancelButton, "Cancel"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spokenName(c.widget), c.name) << c.widget->objectName().toStdString();
    }
    // The unit is spoken as the description, so the period box is heard as "Every" with "minutes"
    // added; a box without such a text must have an empty description.
    EXPECT_EQ(spokenDescription(form.BackupPeriodText->editor()), "minutes");
    EXPECT_EQ(spokenDescription(form.OwnerText->editor()), "");
    expectEveryFocusableControlNamed(form);
}

TEST_F(AccessibleNamesTest, PasswordChangeBoxesAreToldApartByTheirLabels) {
    PassChangeForm& form = *passChangeForm();
    ASSERT_TRUE(showAndWait(form));
    // The numbers are indices into PassChangeText, which do not follow the order of this list: the
    // current password is box 3, the new one box 1.
    const std::pair<int, const char*> boxes[] = {{0, "User Name"},
                                                 {3, "Current Password"},
                                                 {1, "New Password"},
                                                 {2, "Password Verification"}};
    for (const auto& [index, name] : boxes) {
        EXPECT_EQ(spokenName(form.PassChangeText[index]->editor()), name) << index;
    }
    expectEveryFocusableControlNamed(form);
}

TEST_F(AccessibleNamesTest, DateListsAreNamedByTheirControlNames) {
    DateForm& form = *dateForm();
    ASSERT_TRUE(showAndWait(form));
    EXPECT_EQ(spokenName(form.DateList), "Date list");
    EXPECT_EQ(spokenName(form.MemoList), "Memo list");
    expectEveryFocusableControlNamed(form);
}

TEST_F(AccessibleNamesTest, MissingFileDialogButtonsAreNamed) {
    MissingForm& form = *missingForm();
    ASSERT_TRUE(showAndWait(form));
    expectEveryFocusableControlNamed(form);
}

// A form with the kinds of control the layer names by their control names, a box with two
// labels on its left and one on another line, and a box whose name the program set.
class NamingForm : public forms::Form {
public:
    NamingForm() : Form("NamingForm") {
        setClientSize(6000, 4000);
        // Bounds are left, top, width and height in twips. NearText starts at 1560 on the line at
        // 120. Near ends at 700 + 800 = 1500 and Far at 600, so Near is the closer. Above ends
        // closer still, at 1540, but its top at 420 lies below the box's bottom at 405, so it must
        // not be chosen.
        Far = new forms::Label(this, "Far", {0, 120, 600, 255}, "Far");
        Near = new forms::Label(this, "Near", {700, 120, 800, 255}, "Near: ");
        Above = new forms::Label(this, "Above", {1000, 420, 540, 150}, "Above");
        NearText = new forms::TextBox(this, "NearText", {1560, 120, 2000, 285});
        RightPage = new forms::TextBox(this, "RightPage", {0, 600, 3000, 1000},
                                       forms::TextBox::Kind::ManyLines);
        OwnText = new forms::TextBox(this, "OwnText", {0, 1800, 2000, 285});
        // Set before the form is first shown, so the tests can tell whether showing it overwrites
        // a name already there.
        OwnText->editor()->setAccessibleName("Chosen by the program");
        DateList = new forms::ListBox(this);
        DateList->setObjectName("DateList");
        DateList->setGeometry(0, 150, 200, 60);
        TurnPage = new forms::PictureBox(this);
        // The form of name an element of a control array has; the index in parentheses becomes a
        // word of its own.
        TurnPage->setObjectName("TurnPage(1)");
        Plain = new forms::Frame(this, "Plain", {3500, 600, 2000, 1000}, "");
        Lone = new forms::OptionButton(Plain, "Lone", {100, 300, 1000, 255}, "Alone");
        Blank = new forms::CommandButton(this, "BlankButton", {4000, 120, 700, 375}, "");
    }
    forms::Label* Far;
    forms::Label* Near;
    forms::Label* Above;
    forms::TextBox* NearText;
    forms::TextBox* RightPage;
    forms::TextBox* OwnText;
    forms::ListBox* DateList;
    forms::PictureBox* TurnPage;
    forms::Frame* Plain;
    forms::OptionButton* Lone;
    forms::CommandButton* Blank;
};

TEST_F(AccessibleNamesTest, ControlsWithoutCaptionOrLabelAreNamedByTheirControlNames) {
    NamingForm form;
    ASSERT_TRUE(showAndWait(form));
    // The caption is "Near: "; the colon and the blank after it are not part of the spoken name.
    EXPECT_EQ(spokenName(form.NearText->editor()), "Near") << "the nearest label on the left";
    EXPECT_EQ(spokenName(form.RightPage->editor()), "Right page");
    EXPECT_EQ(spokenName(form.OwnText->editor()), "Chosen by the program");
    EXPECT_EQ(spokenName(form.DateList), "Date list");
    EXPECT_EQ(spokenName(form.TurnPage), "Turn page 1");
    EXPECT_EQ(spokenName(form.Lone), "Alone") << "a frame without a caption adds nothing";
    EXPECT_EQ(spokenName(form.Blank), "Blank button");
    expectEveryFocusableControlNamed(form);
}

TEST_F(AccessibleNamesTest, NamesFollowChangedCaptionsWhenTheFormIsShownAgain) {
    NamingForm form;
    ASSERT_TRUE(showAndWait(form));
    // Names are worked out on showing, so the form is hidden first and the changed captions are
    // read after it is shown again.
    form.hide();
    form.Near->setCaption("Later:");
    form.Blank->setCaption("Go");
    form.Lone->setText("Together");
    form.Plain->setCaption("Group");
    ASSERT_TRUE(showAndWait(form));
    EXPECT_EQ(spokenName(form.NearText->editor()), "Later");
    EXPECT_EQ(spokenName(form.Blank), "Go") << "a button that gained a caption is spoken by it";
    // The same option was plain "Alone" while its frame had no caption; now that the frame has
    // one, it is put in front.
    EXPECT_EQ(spokenName(form.Lone), "Group: Together");
    EXPECT_EQ(spokenName(form.OwnText->editor()), "Chosen by the program");

    // A label hidden since is no box's name any more: the nearer one on the left is gone.
    form.hide();
    // With Near out of the running, Far is the only visible label left on the box's line, although
    // it ends 960 twips away from it.
    form.Near->setVisible(false);
    ASSERT_TRUE(showAndWait(form));
    EXPECT_EQ(spokenName(form.NearText->editor()), "Far");
}

TEST_F(AccessibleNamesTest, AControlMovedIntoSightTakesTheFocusAgain) {
    NamingForm form;
    form.Blank->setCaption("Go");
    // A left edge of 90000 twips lies far outside the client width of 6000, so the button is out
    // of sight though not hidden.
    forms::place(*form.Blank, {90000, 120, 700, 375});
    ASSERT_TRUE(showAndWait(form));
    EXPECT_EQ(form.Blank->focusPolicy(), Qt::NoFocus);
    form.hide();
    forms::place(*form.Blank, {4000, 120, 700, 375});
    ASSERT_TRUE(showAndWait(form));
    // The button gets its full focus policy back, so taking it out of the Tab order must not lose
    // what the policy was.
    EXPECT_EQ(form.Blank->focusPolicy(), Qt::StrongFocus);
}

// Needs no form and so no fixture: it checks the wording rule by itself.
TEST(AccessibleNameWords, ControlNamesReadAsWords) {
    // A new word starts at a capital after a small letter and at a number; words after the first
    // lose their capital, a run of capitals such as "OK" stays whole, and parentheses vanish. A
    // single small letter is not capitalised, and an empty name stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"DateList", "Date list"},
        {"SearchResultsList", "Search results list"},
        {"TurnPage(0)", "Turn page 0"},
        {"OKButton", "OK button"},
        {"Label12", "Label 12"},
        {"Drive1", "Drive 1"},
        {"x", "x"},
        {"", ""},
    };
    for (const auto& [name, words] : cases) {
        EXPECT_EQ(forms::nameInWords(name).toStdString(), words) << name;
    }
}

} // namespace
