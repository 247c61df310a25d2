// Message boxes and the input box, answered by the scripted user.
#include "forms/MessageBox.h"
#include "forms/InputBox.h"
#include "support/ScriptedUser.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace wrenfold;
using forms::msgBox;
using test::ScriptedUser;
namespace msg = forms::msg;

namespace {

// Each case queues its step before calling msgBox, because the call does not return until the box
// is answered. A fresh user per case keeps a step that was never used from answering the next box,
// and finished() reports such a step.
TEST(MessageBox, ButtonSetsGiveTheAnswerOfTheButtonPressed) {
    struct Case {
        int buttons;
        int press;
    };
    const Case cases[] = {
        {msg::OkOnly, msg::Ok},
        {msg::OkCancel, msg::Ok},
        {msg::OkCancel, msg::Cancel},
        {msg::YesNo, msg::Yes},
        {msg::YesNo, msg::No},
        {msg::YesNo | msg::Question, msg::No},
        {msg::OkOnly | msg::Exclamation, msg::Ok},
        {msg::OkCancel | msg::Information, msg::Cancel},
        {msg::YesNoCancel, msg::Cancel},
    };
    for (const Case& c : cases) {
        ScriptedUser user;
        user.whenMessageBox("Go on?").answer(c.press);
        EXPECT_EQ(msgBox("Go on?", c.buttons, "Anna"), c.press) << c.buttons;
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
    }
    // Pins the numbers behind the names: the loop above compares names with names, so it would
    // still pass if two values were swapped.
    EXPECT_EQ(msg::Ok, 1);
    EXPECT_EQ(msg::Cancel, 2);
    EXPECT_EQ(msg::Yes, 6);
    EXPECT_EQ(msg::No, 7);
}

// The cases are plain numbers rather than msg names, so that the numeric codes themselves are
// tested: 4 + 32 must give Yes and No with the question icon, and 0 + 48 a lone OK with the
// warning icon.
TEST(MessageBox, ShowsTheButtonsIconAndTitleAsked) {
    struct Case {
        int buttons;
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {0, QMessageBox::Ok, QMessageBox::NoIcon},
        {1 + 32, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question},
        {4 + 32, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question},
        {0 + 48, QMessageBox::Ok, QMessageBox::Warning},
        {4 + 64, QMessageBox::Yes | QMessageBox::No, QMessageBox::Information},
    };
    for (const Case& c : cases) {
        ScriptedUser user;
        // The checks run while the box is open, and the Enter that follows closes it so that
        // msgBox can return. Capturing c by reference works because that return comes within the
        // same pass of the loop.
        user.whenMessageBox()
            .run([&c](QWidget* window) {
                auto* box = qobject_cast<QMessageBox*>(window);
                // A failed ASSERT returns from this lambda only, not from the test.
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->standardButtons(), c.shown) << c.buttons;
                EXPECT_EQ(box->icon(), c.icon) << c.buttons;
                EXPECT_EQ(box->windowTitle(), "Anna") << c.buttons;
            })
            .pressEnter();
        msgBox("Look", c.buttons, "Anna");
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
    }
}

// With no default asked for, the first button of the set answers Enter; DefaultButton2 moves that
// to the second, so the same YesNo box gives No instead of Yes.
TEST(MessageBox, EnterAnswersWithTheDefaultWhichIsYesInAYesNoBox) {
    struct Case {
        int buttons;
        int answer;
    };
    const Case cases[] = {
        {msg::YesNo | msg::Question, msg::Yes},
        {msg::OkCancel, msg::Ok},
        {msg::OkOnly, msg::Ok},
        {msg::YesNo | msg::DefaultButton2, msg::No},
    };
    for (const Case& c : cases) {
        ScriptedUser user;
        user.whenMessageBox().pressEnter();
        EXPECT_EQ(msgBox("Quit for now?", c.buttons, "Anna"), c.answer) << c.buttons;
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
    }
}

// A box with a Cancel button gives Cancel, YesNo gives No because it has no Cancel, and a lone OK
// gives Ok. Both ways of dismissing the box must agree, so four cases open eight boxes.
TEST(MessageBox, ClosingItCountsAsCancelOrNoOrOk) {
    struct Case {
        int buttons;
        int answer;
    };
    const Case cases[] = {
        {msg::OkOnly, msg::Ok},
        {msg::OkCancel, msg::Cancel},
        {msg::YesNo, msg::No},
        {msg::YesNoCancel, msg::Cancel},
    };
    for (const Case& c : cases) {
        for (bool escape : {false, true}) {
            ScriptedUser user;
            if (escape) {
                user.whenMessageBox().press(Qt::Key_Escape);
            } else {
                user.whenMessageBox().clickCloseBox();
            }
            EXPECT_EQ(msgBox("Sure?", c.buttons, "Anna"), c.answer)
                << c.buttons << (escape ? " escape" : " close box");
            EXPECT_TRUE(user.finished()) << user.report().toStdString();
        }
    }
}

TEST(MessageBox, ALoneCrBreaksTheLineAndThePromptIsPlainText) {
    ScriptedUser user;
    // Starts at 0 so that the count at the end fails if the callback never gets as far as
    // measuring.
    int lines = 0;
    user.whenMessageBox()
        .run([&lines](QWidget* window) {
            auto* label = window->findChild<QLabel*>("qt_msgbox_label");
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            // Whole-number division drops any margin smaller than a line: at a spacing of 17, a
            // height of 34 to 50 counts as two lines.
            lines = label->sizeHint().height() / label->fontMetrics().lineSpacing();
        })
        .answer(msg::Ok);
    msgBox("First line\rsecond <b>line</b>", msg::OkOnly, "Anna");
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    // The box holds "\n" where the caller passed "\r", while the tags stay in the text as typed.
    EXPECT_EQ(user.messagesSeen(), QStringList{"First line\nsecond <b>line</b>"});
    EXPECT_EQ(lines, 2);
}

// The first step opens the inner box from within its own callback, so it is still running when the
// second step answers that box. Only then can the third step answer the outer one. The steps must
// be queued in this order.
TEST(MessageBox, NestedMessageBoxesAreAnsweredInnermostFirst) {
    ScriptedUser user;
    // 0 is none of the four answers checked above, so an inner box that never opened cannot pass
    // for one answered No.
    int inner = 0;
    user.whenMessageBox("outer").run(
        [&inner](QWidget*) { inner = msgBox("inner", msg::YesNo, "Anna"); });
    user.whenMessageBox("inner").answer(msg::No);
    user.whenMessageBox("outer").answer(msg::Ok);
    EXPECT_EQ(msgBox("outer", msg::OkOnly, "Anna"), msg::Ok);
    EXPECT_EQ(inner, msg::No);
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_EQ(user.messagesSeen(), QStringList({"outer", "inner"}));
}

// Only the first character changes: "aNNA" becomes "ANNA" and "anna maria" keeps its small second
// m. An empty name and one that starts with a digit come back as they were.
TEST(MessageTitle, IsTheUserNameWithItsFirstCharacterUpperCased) {
    struct Case {
        const char* name; // UTF-8
        const char* title;
    };
    const Case cases[] = {
        {"anna", "Anna"},
        {"a", "A"},
        {"", ""},
        {"anna maria", "Anna maria"},
        {"\u00E9lise", "\u00C9lise"},
        {"9lives", "9lives"},
        {"aNNA", "ANNA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(forms::MessageTitle(QString::fromUtf8(c.name)), QString::fromUtf8(c.title))
            << c.name;
    }
    // A name as the program holds it, in UTF-8.
    EXPECT_EQ(forms::MessageTitle(std::string_view("\xC3\xA9lise")),
              QString::fromUtf8("\u00C9lise"));
    // The first letter is the two bytes D0 B0, U+0430, and must become U+0410. Changing the case
    // of the first byte alone would not do it, so the name has to be decoded first.
    EXPECT_EQ(forms::MessageTitle(std::string_view("\xD0\xB0\xD0\xBD\xD0\xBD\xD0\xB0")),
              QString::fromUtf8("\u0410\u043D\u043D\u0430"));
}

// "Monday" is typed in all four cases, so an empty result shows that cancelling drops text already
// entered. QString treats null and empty as equal, so the comparison accepts either.
TEST(InputBox, GivesTheTextTypedOrNothingWhenCancelled) {
    struct Case {
        const char* how;
        QString result;
    };
    const Case cases[] = {{"ok", "Monday"}, {"enter", "Monday"}, {"cancel", ""}, {"close", ""}};
    for (const Case& c : cases) {
        ScriptedUser user;
        // Kept as a reference so that the action chosen below is added to this same step, after
        // the typing.
        ScriptedUser::Step& step = user.whenInputBox().type("Monday");
        const QString how = c.how;
        if (how == "ok") {
            step.pressOk();
        } else if (how == "enter") {
            step.pressEnter();
        } else if (how == "cancel") {
            step.pressCancel();
        } else {
            step.clickCloseBox();
        }
        EXPECT_EQ(forms::inputBox("Find which word?", "Anna"), c.result) << c.how;
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
    }
}

// The emoji lies outside the 16-bit range, so QString stores it as two units: the four characters
// typed are five units long, and losing either half would change the result.
TEST(InputBox, BreaksThePromptAtALoneCrAndKeepsEveryCharacterTyped) {
    ScriptedUser user;
    user.whenInputBox()
        .run([](QWidget* window) {
            EXPECT_EQ(window->objectName(), forms::InputBoxName);
            EXPECT_EQ(window->windowTitle(), "Anna");
            auto* label = window->findChild<QLabel*>();
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), "Which date?\nAs written on the page.");
        })
        .type(QString::fromUtf8("a\u0142\U0001F600b"))
        .pressOk();
    EXPECT_EQ(forms::inputBox("Which date?\rAs written on the page.", "Anna"),
              QString::fromUtf8("a\u0142\U0001F600b"));
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
}

} // namespace

namespace {

// The icon flags are combined with the button sets here, to show that they do not alter what
// Escape answers.
TEST(MessageBox, EscapeAnswersAsTheCloseBoxDoes) {
    const struct {
        int buttons;
        int answer;
    } cases[] = {
        {msg::YesNo | msg::Question, msg::No},
        {msg::OkCancel | msg::Exclamation, msg::Cancel},
        {msg::OkOnly, msg::Ok},
    };
    for (const auto& c : cases) {
        ScriptedUser user;
        user.whenMessageBox().press(Qt::Key_Escape);
        EXPECT_EQ(msgBox("Quit for now?", c.buttons, "Anna"), c.answer) << c.buttons;
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
    }
}

} // namespace

namespace {

// The lines of a message box's text as its label lays them out and draws them.
struct LaidOut {
    // Pieces cut straight from the text, with the space or slash that ends a line still on it, so
    // that joining them gives the message back.
    QStringList lines;
    bool whole = true; // every line within the label's width and height
};

LaidOut laidOut(QLabel& label) {
    LaidOut out;
    // The label's text is selectable, so the label lays it out in a text document.
    auto* document = label.findChild<QTextDocument*>();
    // ADD_FAILURE with a return stands in for ASSERT, which cannot be used in a function that
    // returns a value.
    if (document == nullptr) {
        ADD_FAILURE() << "the message's text cannot be selected";
        return out;
    }
    const QRect room = label.contentsRect();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        // A line's rectangle is relative to its block, so the block's place in the document is
        // added before comparing it with the label's size.
        const QPointF at = document->documentLayout()->blockBoundingRect(block).topLeft();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            out.lines.append(block.text().mid(line.textStart(), line.textLength()));
            const QRectF drawn = line.naturalTextRect().translated(at);
            // Text is measured in fractions of a pixel and the label in whole ones, hence the half
            // pixel of slack: in a width of 300, a line ending at 300.4 fits and one ending at
            // 300.6 does not.
            if (drawn.right() > room.width() + 0.5 || drawn.bottom() > room.height() + 0.5) {
                out.whole = false;
            }
        }
    }
    return out;
}

// A long path in a message wraps inside the box, after a '/' or a hyphen, and what a reader
// selects and copies from the box is the message itself, with nothing invisible in it.
TEST(MessageBox, ALongPathWrapsInsideTheBoxAndCopiesExactly) {
    // The first path offers both slashes and hyphens, the second has no hyphens and can break only
    // after a slash, and the third uses backslashes.
    const char* const paths[] = {
        "/home/anna-maria-lindqvist/.local/share/wrenfold/the-diaries-of-anna-maria/backups/"
        "anna-maria-lindqvist/a-copy-kept-on-the-first-of-may/anna-maria-lindqvist.dry",
        "/home/annamarialindqvist/.local/share/wrenfold/thediariesofannamaria/backups/"
        "annamarialindqvist/acopykeptonthefirstofmay/annamarialindqvist.dry",
        "C:\\Users\\anna-maria-lindqvist\\AppData\\Local\\wrenfold\\the-diaries-of-anna-maria"
        "\\backups\\a-copy-kept-on-the-first-of-may\\anna-maria-lindqvist.dry",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const QString prompt =
            "The diary " + QString::fromUtf8(path) + " could not be written: No space left.";
        QString copied;
        LaidOut shown;
        ScriptedUser user;
        user.whenMessageBox("could not be written")
            .run([&](QWidget* window) {
                auto* label = window->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                ASSERT_NE(label, nullptr);
                shown = laidOut(*label);
                // Select the whole text with the mouse, from its first character past its
                // last, and copy it.
                QGuiApplication::clipboard()->clear();
                const QRect room = label->contentsRect();
                // Starts two pixels down so that the press lands on the first line. The move
                // before the release is what stretches the selection.
                QTest::mousePress(label, Qt::LeftButton, {}, room.topLeft() + QPoint(0, 2));
                QTest::mouseMove(label, room.bottomRight());
                QTest::mouseRelease(label, Qt::LeftButton, {}, room.bottomRight());
                QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
                // The clipboard was emptied first, so a copy that did nothing cannot pass with
                // text left from the previous path.
                copied = QGuiApplication::clipboard()->text();
            })
            .pressEnter();
        msgBox(prompt, msg::OkOnly | msg::Exclamation, "Anna");
        EXPECT_TRUE(user.finished()) << user.report().toStdString();

        // A zero-width space added to allow a break would show up here as extra bytes.
        EXPECT_EQ(copied.toStdString(), prompt.toStdString());
        EXPECT_EQ(user.messagesSeen(), QStringList{prompt});
        EXPECT_TRUE(shown.whole) << shown.lines.join(" | ").toStdString();
        EXPECT_GE(shown.lines.size(), 2) << "the message is longer than a line";
        // Joined with nothing between them, the lines must equal the prompt, so wrapping neither
        // adds nor drops a character.
        EXPECT_EQ(shown.lines.join(QString()), prompt);
        // The last line is left out because it ends with the message, not at a break. Writing i +
        // 1 on the left also covers an empty list, where the loop does not run.
        for (qsizetype i = 0; i + 1 < shown.lines.size(); ++i) {
            const QString& line = shown.lines[i];
            EXPECT_TRUE(line.endsWith(u' ') || line.endsWith(u'/') || line.endsWith(u'-') ||
                        line.endsWith(u'\\'))
                << "broken inside a name: " << line.toStdString();
        }
    }
}

} // namespace
