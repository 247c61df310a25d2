// Controls where Qt's own behaviour differs from what the forms rely on.
#include "SampleForms.h"

#include "forms/Controls.h"
#include "support/ScriptedUser.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <vector>

using namespace wrenfold;
using forms::Form;
using forms::OptionButton;
using forms::TextBox;

namespace {

class ControlsTest : public ::testing::Test {
protected:
    // Runs after the test body, when the forms local to it are already gone, and clears away forms
    // still waiting to be deleted, so that none is carried over into the next test.
    void TearDown() override { test::deletePendingForms(); }
};

// ---- Option buttons ----

class OptionForm : public Form {
public:
    // Offers three containers for options: the form itself with Yes and No, a frame with InA and
    // InB, and a frame with Flag alone. Exclusion goes by parent, so the parent passed to an
    // option decides which others it clears.
    OptionForm() : Form("OptionForm") {
        setClientSize(6000, 3000);
        Yes = new OptionButton(this, "Yes", {120, 120, 900, 255}, "Yes");
        No = new OptionButton(this, "No", {1200, 120, 900, 255}, "No");
        Group = new forms::Frame(this, "Group", {120, 600, 3000, 1000}, "Group");
        InA = new OptionButton(Group, "InA", {120, 360, 900, 255}, "A");
        InB = new OptionButton(Group, "InB", {1200, 360, 900, 255}, "B");
        Alone = new forms::Frame(this, "Alone", {3300, 600, 2000, 1000}, "Alone");
        Flag = new OptionButton(Alone, "Flag", {120, 360, 900, 255}, "Flag");
        // All five options write to one list, so a test can check both which option raised a click
        // and in what order. An option that was cleared and wrongly raised a click would show up
        // there too.
        for (OptionButton* each : {Yes, No, InA, InB, Flag}) {
            connect(each, &OptionButton::clicked, this,
                    [this, each] { clicks.push_back(each->objectName()); });
        }
    }
    OptionButton* Yes;
    OptionButton* No;
    forms::Frame* Group;
    OptionButton* InA;
    OptionButton* InB;
    forms::Frame* Alone;
    OptionButton* Flag;
    std::vector<QString> clicks;
};

TEST_F(ControlsTest, SettingAnOptionTrueFromCodeRaisesItsClickOnce) {
    OptionForm form;
    form.Yes->setValue(true);
    EXPECT_EQ(form.clicks, std::vector<QString>{"Yes"});
    form.Yes->setValue(true); // already selected: nothing happens
    EXPECT_EQ(form.clicks, std::vector<QString>{"Yes"});
    form.No->setValue(true);
    EXPECT_EQ(form.clicks, (std::vector<QString>{"Yes", "No"}));
    // Setting No cleared Yes, and the list above holds no second entry for Yes: the option that
    // loses the choice is silent.
    EXPECT_FALSE(form.Yes->value());
    form.Yes->setValue(false); // clearing raises nothing
    EXPECT_EQ(form.clicks.size(), 2u);
}

// What assistive technology's toggle does (QAbstractButton::toggle, setChecked) is a choice
// too: the form hears it as a click, once; the option it clears raises nothing.
TEST_F(ControlsTest, AnOptionSelectedWithoutAClickRaisesItsClickOnce) {
    OptionForm form;
    form.Yes->setValue(true);
    // Forgets the click from setting up, so that the list holds just what toggle and setChecked
    // raise.
    form.clicks.clear();
    form.No->toggle();
    EXPECT_TRUE(form.No->value());
    EXPECT_FALSE(form.Yes->value());
    EXPECT_EQ(form.clicks, std::vector<QString>{"No"});
    form.No->toggle(); // the selected one of a group stays selected
    EXPECT_TRUE(form.No->value());
    EXPECT_EQ(form.clicks, std::vector<QString>{"No"});
    // InA sits in the frame, so No stays selected on the form, and the click is added to the list
    // after it.
    form.InA->setChecked(true);
    EXPECT_EQ(form.clicks, (std::vector<QString>{"No", "InA"}));
}

TEST_F(ControlsTest, UsersClickOnAnOptionRaisesItsClickAndSelectsIt) {
    OptionForm form;
    test::showExposed(form);
    // The click goes to the window at a position, not straight to the option, so it also proves
    // that the option is found under the pointer.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, test::centreOf(*form.No));
    EXPECT_TRUE(form.No->value());
    EXPECT_EQ(form.clicks, std::vector<QString>{"No"});
    // A click on the selected one leaves it selected, and is a click all the same.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, test::centreOf(*form.No));
    EXPECT_TRUE(form.No->value());
    EXPECT_EQ(form.clicks, (std::vector<QString>{"No", "No"}));
}

TEST_F(ControlsTest, OptionsExcludeOneAnotherOnlyWithinTheirContainer) {
    OptionForm form;
    form.Yes->setValue(true);
    form.InA->setValue(true);
    EXPECT_TRUE(form.Yes->value());
    EXPECT_TRUE(form.InA->value());
    // Selecting InB clears its neighbour InA and leaves Yes alone, since Yes has the form as its
    // parent.
    form.InB->setValue(true);
    EXPECT_FALSE(form.InA->value());
    EXPECT_TRUE(form.Yes->value());
    form.No->setValue(true);
    EXPECT_FALSE(form.Yes->value());
    EXPECT_TRUE(form.InB->value());
}

TEST_F(ControlsTest, AnOptionCanBeClearedFromCodeAloneOrInAGroup) {
    OptionForm form;
    form.Flag->setValue(true);
    EXPECT_TRUE(form.Flag->value());
    form.Flag->setValue(false);
    EXPECT_FALSE(form.Flag->value());

    form.InA->setValue(true);
    // Qt's own exclusive buttons refuse to uncheck the selected one of a group, so this works only
    // because setValue gets round that rule. Exclusion must be in force again afterwards, which
    // the next selections check.
    form.InA->setValue(false);
    EXPECT_FALSE(form.InA->value());
    EXPECT_FALSE(form.InB->value()) << "the group is left with none selected";
    // Exclusion still holds afterwards.
    form.InA->setValue(true);
    form.InB->setValue(true);
    EXPECT_FALSE(form.InA->value());
}

TEST_F(ControlsTest, AUsersClickNeverClearsALoneOption) {
    OptionForm form;
    test::showExposed(form);
    form.Flag->setValue(true);
    // Flag has no neighbour in its frame, so nothing else could be selected in its place. A click
    // that toggled it would leave it off for good as far as the user's own group is concerned.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, test::centreOf(*form.Flag));
    EXPECT_TRUE(form.Flag->value());
}

// ---- Text boxes ----

class BoxForm : public Form {
public:
    // The tests pick a box by its place in the array: 0 takes one line, 1 many lines, 2 a
    // password. Changing the order would run the tests on the wrong kind.
    BoxForm() : Form("BoxForm") {
        setClientSize(6000, 4000);
        boxes[0] = new TextBox(this, "OneLine", {100, 100, 3000, 285});
        boxes[1] = new TextBox(this, "Page", {100, 500, 3000, 1500}, TextBox::Kind::ManyLines);
        boxes[2] = new TextBox(this, "Secret", {100, 2200, 3000, 285}, TextBox::Kind::Password);
    }
    TextBox* boxes[3];
};

// A record of what one box reported. The entries of keys and seenAtKeyDown match by position: the
// text at an index is what the box held when that key went down.
struct Typing {
    TextBox* box;
    std::vector<QString> seenAtKeyDown;
    std::vector<int> keys;
    int changes = 0;
};

// Both handlers keep a reference to t, so t must stay in place for as long as the box can raise
// these signals. The text is read inside keyDown, which is what shows whether the key has already
// taken effect.
void watch(Typing& t) {
    QObject::connect(t.box, &TextBox::keyDown, t.box, [&t](int key, Qt::KeyboardModifiers) {
        t.seenAtKeyDown.push_back(t.box->text());
        t.keys.push_back(key);
    });
    QObject::connect(t.box, &TextBox::changed, t.box, [&t] { ++t.changes; });
}

TEST_F(ControlsTest, WritingATextBoxFromCodeRaisesItsChangeAsTypingDoes) {
    BoxForm form;
    test::showExposed(form);
    for (TextBox* box : form.boxes) {
        Typing t{box, {}, {}, 0};
        watch(t);
        // The count goes 1 for the first text, still 1 for the same text again, 2 for other text
        // through setBytes, and 3 for the typed letter.
        box->setText("abc");
        EXPECT_EQ(t.changes, 1) << box->objectName().toStdString();
        box->setText("abc"); // the same text is no change
        EXPECT_EQ(t.changes, 1) << box->objectName().toStdString();
        box->setBytes("xyz");
        EXPECT_EQ(t.changes, 2) << box->objectName().toStdString();
        // Key events go to the window, which passes them to the widget with the focus; without
        // this the letter would not reach the box under test.
        box->setFocus();
        QTest::keyClick(form.windowHandle(), Qt::Key_Q);
        EXPECT_EQ(t.changes, 3) << box->objectName().toStdString();
        EXPECT_EQ(box->text(), "qxyz") << "written from code, the caret is at the start";
        EXPECT_TRUE(t.keys.size() == 1 && t.keys[0] == Qt::Key_Q) << "code raised no keyDown";
    }
}

TEST_F(ControlsTest, KeyDownRunsBeforeTheKeyTakesEffectAlsoForKeysThatTypeNothing) {
    BoxForm form;
    test::showExposed(form);
    for (TextBox* box : {form.boxes[0], form.boxes[1]}) {
        box->setText("ab");
        Typing t{box, {}, {}, 0};
        watch(t);
        box->setFocus();
        // Text written from code leaves the caret at the start, so End comes first. X then makes
        // abx, Left steps back before the x, F5 changes nothing, Backspace removes the b to leave
        // ax, and A goes in after the first letter to give aax.
        QTest::keyClick(form.windowHandle(), Qt::Key_End);
        QTest::keyClick(form.windowHandle(), Qt::Key_X);
        QTest::keyClick(form.windowHandle(), Qt::Key_Left);
        QTest::keyClick(form.windowHandle(), Qt::Key_F5);
        QTest::keyClick(form.windowHandle(), Qt::Key_Backspace);
        QTest::keyClick(form.windowHandle(), Qt::Key_A, Qt::ShiftModifier);
        const std::string name = box->objectName().toStdString();
        // Shift itself is a key too.
        EXPECT_EQ(t.keys, (std::vector<int>{Qt::Key_End, Qt::Key_X, Qt::Key_Left, Qt::Key_F5,
                                            Qt::Key_Backspace, Qt::Key_Shift, Qt::Key_A}))
            << name;
        // The text is the one from before the key: X still sees ab, and Backspace still sees abx.
        // The letter's removal shows from the Shift press on.
        EXPECT_EQ(t.seenAtKeyDown,
                  (std::vector<QString>{"ab", "ab", "abx", "abx", "abx", "ax", "ax"}))
            << name;
        EXPECT_EQ(box->text(), "aax") << name; // QTest types the key's own letter
    }
}

TEST_F(ControlsTest, PasswordBoxShowsAStarForEachCharacter) {
    BoxForm form;
    form.boxes[2]->setText("secret");
    // The stars are for display alone; the box still hands the real text to the code that asks for
    // it.
    EXPECT_EQ(form.boxes[2]->lineEdit()->displayText(), "******");
    EXPECT_EQ(form.boxes[2]->text(), "secret");
}

TEST_F(ControlsTest, ManyLineBoxHoldsCrLfLinesAsBytesAndKeepsNoBreakSpaces) {
    BoxForm form;
    TextBox* page = form.boxes[1];
    page->setBytes("one\r\ntwo\rthree\nfour\r\n");
    // A CR LF pair, a lone CR and a lone LF are each taken as one line break. Inside the box a
    // break is a single LF, and bytes() writes it as CR LF, so mixed input comes back uniform, not
    // byte for byte.
    EXPECT_EQ(page->text(), "one\ntwo\nthree\nfour\n");
    EXPECT_EQ(page->bytes(), "one\r\ntwo\r\nthree\r\nfour\r\n");
    // A no-break space and the euro sign come back as they went in.
    page->setBytes("a\xC2\xA0"
                   "b\xE2\x82\xAC");
    // The literals are split because b is also a hexadecimal digit and would otherwise be read as
    // part of the escape before it.
    EXPECT_EQ(page->bytes(), "a\xC2\xA0"
                             "b\xE2\x82\xAC");
    // Qt's plain text of a document turns no-break spaces into ordinary ones, so this would fail
    // if the box simply returned that text.
    EXPECT_EQ(page->text(), QString::fromUtf8("a\u00A0b\u20AC"));
    // A one-line box holds a long memo whole.
    const std::string memo(40000, 'm');
    // A Qt line edit stops at 32767 characters unless told otherwise, so a text of 40000 shows
    // that the box has raised the limit.
    form.boxes[0]->setBytes(memo);
    EXPECT_EQ(form.boxes[0]->bytes(), memo);
}

TEST_F(ControlsTest, ManyLineBoxWrapsLongLinesAtItsWidth) {
    BoxForm form;
    test::showExposed(form);
    TextBox* page = form.boxes[1];
    page->setText(QString("word ").repeated(60));
    // Lets pending layout work run before the lines are counted.
    QApplication::processEvents();
    const QTextBlock block = page->pageEdit()->document()->firstBlock();
    ASSERT_NE(block.layout(), nullptr);
    EXPECT_GT(block.layout()->lineCount(), 1);
    // A maximum of 0 means there is nothing to scroll to sideways: the text was wrapped, not
    // merely cut off at the edge.
    EXPECT_EQ(page->pageEdit()->horizontalScrollBar()->maximum(), 0);
}

// Every character gets into every kind of box, however it comes: typed, pasted, written from
// code; and storage gets its UTF-8.
TEST_F(ControlsTest, EveryCharacterGetsIntoEveryBox) {
    BoxForm form;
    test::showExposed(form);
    const QString foreign = QString::fromUtf8("\u0142\u0416\U0001F600"); // not in Windows-1252
    for (TextBox* box : {form.boxes[0], form.boxes[1], form.boxes[2]}) {
        const std::string name = box->objectName().toStdString();
        // Starts from an empty box, so that the result holds the typed characters and nothing
        // else.
        box->setText("");
        box->setFocus();
        // These characters have no key code of their own here, so the event carries them as text.
        // A box that went by the key code would lose them.
        QTest::sendKeyEvent(QTest::Click, form.windowHandle(), Qt::Key_unknown,
                            QString::fromUtf8("\u0142"), {});
        // This character lies outside the basic plane and takes two UTF-16 units, so it would be
        // broken by code that handles one unit at a time.
        QTest::sendKeyEvent(QTest::Click, form.windowHandle(), Qt::Key_unknown,
                            QString::fromUtf8("\U0001F600"), {});
        EXPECT_EQ(box->text(), QString::fromUtf8("\u0142\U0001F600")) << name;
        QApplication::clipboard()->setText("a" + foreign + "b");
        QTest::keyClick(form.windowHandle(), Qt::Key_V, Qt::ControlModifier);
        // Typing left the caret at the end, so the pasted text follows the two typed characters.
        EXPECT_EQ(box->text(), QString::fromUtf8("\u0142\U0001F600a") + foreign + "b") << name;
        box->setText(foreign + "z");
        EXPECT_EQ(box->text(), foreign + "z") << name;
        // The same characters in UTF-8 take two, two and four bytes, followed by the single byte
        // of the z.
        EXPECT_EQ(box->bytes(), "\xC5\x82\xD0\x96\xF0\x9F\x98\x80z") << name;
        box->setBytes("\xCE\xA9");
        EXPECT_EQ(box->text(), QString::fromUtf8("\u03A9")) << name;
    }
}

// The clipboard's data as an owner that served once and went away leaves it: no formats left.
// Qt 6.4's own many-line editor crashes on a paste of it.
TEST_F(ControlsTest, APasteFromAClipboardWhoseOwnerHasGoneEndsNothing) {
    BoxForm form;
    test::showExposed(form);
    for (TextBox* box : {form.boxes[0], form.boxes[1]}) {
        const std::string name = box->objectName().toStdString();
        box->setText("kept");
        box->setFocus();
        // The clipboard takes ownership of the data object. An empty one offers no formats, and
        // pasting it must leave the text as it was.
        QApplication::clipboard()->setMimeData(new QMimeData);
        QTest::keyClick(form.windowHandle(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), "kept") << name << ": the keys";

        // The menu is opened while the owner still serves; it is gone by the time Paste is
        // chosen.
        QApplication::clipboard()->setText("served");
        // The steps are set down first and then played by runUntilFinished. The right click opens
        // the menu while the clipboard still holds text, the clipboard is emptied with the menu
        // open, and then Paste is chosen. Whatever the menu found out on opening no longer holds
        // at that point.
        test::ScriptedUser user;
        user.whenFormShown("BoxForm").click(box->objectName(), Qt::RightButton);
        user.whenPopupMenu()
            .run([](QWidget*) { QApplication::clipboard()->setMimeData(new QMimeData); },
                 "the owner goes away")
            .choose("edit-paste");
        // A script that stops halfway would leave the text at "kept" as well, so the test ends
        // here with the script's report unless all steps were played.
        ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
        EXPECT_EQ(box->text(), "kept") << name << ": the menu";
    }
}

// Data that the clipboard replaces (and so deletes) as soon as it is asked for its formats,
// as when the owner changes during the paste: the paste reads its text once and no more.
class VanishingData : public QMimeData {
public:
    // The list is fetched before the clipboard is changed, because setText deletes this object.
    // After that nothing but the local copy may be touched, and that copy is what is returned.
    QStringList formats() const override {
        const QStringList list = QMimeData::formats();
        QApplication::clipboard()->setText("replaced"); // deletes this object
        return list;
    }
};

TEST_F(ControlsTest, APasteSurvivesClipboardDataThatVanishesWhileItIsRead) {
    BoxForm form;
    test::showExposed(form);
    TextBox* page = form.boxes[1];
    page->setFocus();
    // Has to be on the heap: the clipboard takes ownership and deletes it when the data is
    // replaced in formats(). The test must not use the pointer once the paste has begun.
    auto* data = new VanishingData;
    data->setText("pasted");
    QApplication::clipboard()->setMimeData(data);
    QTest::keyClick(form.windowHandle(), Qt::Key_V, Qt::ControlModifier);
    // The clipboard holds "replaced" as soon as the formats are asked for, so a second read from
    // it would bring that text in instead.
    EXPECT_EQ(page->text(), "pasted");
}

TEST_F(ControlsTest, AReadOnlyBoxTakesNoTextButItsTextCanBeSelectedAndCopied) {
    BoxForm form;
    test::showExposed(form);
    for (TextBox* box : {form.boxes[0], form.boxes[1]}) {
        const std::string name = box->objectName().toStdString();
        box->setText("first line");
        box->setReadOnly(true);
        EXPECT_TRUE(box->isReadOnly()) << name;
        box->setFocus();
        QApplication::clipboard()->setText("pasted");
        // Typing, deleting and pasting are tried in turn, since a box could refuse one and still
        // let another through.
        QTest::keyClick(form.windowHandle(), Qt::Key_X);
        QTest::keyClick(form.windowHandle(), Qt::Key_Backspace);
        QTest::keyClick(form.windowHandle(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), "first line") << name;

        // The keys move and select; the selection is copied.
        QTest::keyClick(form.windowHandle(), Qt::Key_Home);
        // From the start, Right steps over the f and Shift+End selects the rest, so the copy is
        // "irst line". The clipboard held "pasted" until then, so an ignored copy would show.
        QTest::keyClick(form.windowHandle(), Qt::Key_Right);
        QTest::keyClick(form.windowHandle(), Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(form.windowHandle(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), "irst line") << name;

        box->setReadOnly(false);
        // End drops the selection left from the copy; typing over it would replace the text
        // instead of adding to it.
        QTest::keyClick(form.windowHandle(), Qt::Key_End);
        QTest::keyClick(form.windowHandle(), Qt::Key_X);
        EXPECT_EQ(box->text(), "first linex") << name << ": editable again";
    }
}

TEST_F(ControlsTest, TextBoxFontAndTheStandInFonts) {
    BoxForm form;
    TextBox* page = form.boxes[1];
    page->setFontName("Times New Roman");
    page->setFontSize(12);
    page->setItalic(true);
    EXPECT_EQ(page->fontName(), "Times New Roman");
    EXPECT_DOUBLE_EQ(page->fontSize(), 12.0);
    EXPECT_TRUE(page->isItalic());
    EXPECT_EQ(QFontInfo(page->editor()->font()).family(), "Liberation Serif");
    EXPECT_TRUE(QFontInfo(page->editor()->font()).italic());
    // Every form starts in "MS Sans Serif", drawn with Liberation Sans.
    EXPECT_EQ(form.font().family(), "MS Sans Serif");
    EXPECT_EQ(QFontInfo(form.boxes[0]->editor()->font()).family(), "Liberation Sans");
}

TEST_F(ControlsTest, DoubleClickOnATextBox) {
    BoxForm form;
    test::showExposed(form);
    for (TextBox* box : {form.boxes[0], form.boxes[1]}) {
        int doubles = 0;
        QObject::connect(box, &TextBox::doubleClicked, box, [&doubles] { ++doubles; });
        const QPoint at = test::centreOf(*box);
        // A single click and then a double click at the same spot must add up to one
        // doubleClicked: the single click raises none, and the double click raises one, not one
        // for each of its presses.
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_EQ(doubles, 1) << box->objectName().toStdString();
    }
}

// ---- Labels ----

TEST_F(ControlsTest, RightAlignedAutoSizeLabelKeepsItsRightEdge) {
    Form form("LabelForm");
    form.setClientSize(6270, 7470);
    auto* date = new forms::Label(&form, "DateLabel", {5820, 0, 75, 195});
    date->setAlign(forms::Label::Align::Right);
    date->setWrap(false);
    date->setAutoSize(true);
    // The size follows the caption, so alignment and automatic size are set beforehand.
    date->setCaption("Wednesday, 1 January 2025");
    const forms::Bounds b = forms::boundsOf(*date);
    EXPECT_GT(b.width, 75);
    // The designed right edge is 5820 + 75 = 5895. The label grows to the left to keep it, and one
    // pixel is allowed because positions in twips are rounded to whole pixels.
    EXPECT_NEAR(b.left + b.width, 5895, forms::TwipsPerPixel);

    auto* left = new forms::Label(&form, "LeftLabel", {300, 0, 75, 195});
    left->setWrap(false);
    left->setAutoSize(true);
    left->setCaption("Wednesday, 1 January 2025");
    // With no alignment set the left edge stays at 300 and the label grows to the right.
    EXPECT_EQ(forms::boundsOf(*left).left, 300);
    EXPECT_GT(forms::boundsOf(*left).width, 75);
}

TEST_F(ControlsTest, LabelShowsItsCaptionAsPlainText) {
    Form form("LabelForm");
    auto* label = new forms::Label(&form, "Label1", {0, 0, 3000, 255}, "<b>x</b>");
    // Qt labels guess the format by default and would show this caption as a bold x. As plain text
    // the tags appear as they are written, so captions made from data cannot change their look.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    label->setForeColor(QColor(192, 0, 0));
    EXPECT_EQ(label->foreColor(), QColor(192, 0, 0));
    label->setTransparent(true);
    EXPECT_TRUE(label->isTransparent());
}

TEST_F(ControlsTest, LabelClickAndMouseDownAreItsOwnNotTheForms) {
    Form form("LabelForm");
    form.setClientSize(6000, 3000);
    auto* label = new forms::Label(&form, "IntroLabel", {1560, 0, 3255, 255}, "Click");
    test::showExposed(form);
    int clicks = 0;
    std::vector<Qt::MouseButton> labelPresses;
    int formPresses = 0;
    QObject::connect(label, &forms::Label::clicked, label, [&clicks] { ++clicks; });
    QObject::connect(label, &forms::Label::mouseDown, label,
                     [&labelPresses](Qt::MouseButton b) { labelPresses.push_back(b); });
    QObject::connect(&form, &Form::mouseDown, &form, [&formPresses] { ++formPresses; });
    const QPoint at = test::centreOf(*label);
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, at);
    QTest::mouseClick(form.windowHandle(), Qt::MiddleButton, {}, at);
    // Three presses and one click: clicked belongs to the left button, while mouseDown is raised
    // for any of the three and tells which it was.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(labelPresses,
              (std::vector<Qt::MouseButton>{Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}));
    // Qt passes a mouse event that a widget ignores on to its parent, so the label has to accept
    // its presses to keep them from the form.
    EXPECT_EQ(formPresses, 0);

    label->hide();
    EXPECT_FALSE(forms::isSetVisible(*label));
    label->show();
    form.hide();
    // isSetVisible gives the control's own setting, while Qt's isVisible is also false when the
    // parent is hidden. Code that asks whether a control was switched off should use the first, or
    // it would get the wrong answer on a form not yet shown.
    EXPECT_TRUE(forms::isSetVisible(*label)) << "its own setting, whatever the form";
    EXPECT_FALSE(label->isVisible());
}

} // namespace
