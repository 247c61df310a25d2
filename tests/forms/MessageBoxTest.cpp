// Message boxes and the input box, answered by the scripted user.
#include "forms/MessageBox.h"
#include "forms/InputBox.h"
#include "support/ScriptedUser.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace wrenfold;
using forms::msgBox;
using test::ScriptedUser;
namespace msg = forms::msg;

namespace {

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
    EXPECT_EQ(msg::Ok, 1);
    EXPECT_EQ(msg::Cancel, 2);
    EXPECT_EQ(msg::Yes, 6);
    EXPECT_EQ(msg::No, 7);
}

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
        user.whenMessageBox()
            .run([&c](QWidget* window) {
                auto* box = qobject_cast<QMessageBox*>(window);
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
    int lines = 0;
    user.whenMessageBox()
        .run([&lines](QWidget* window) {
            auto* label = window->findChild<QLabel*>("qt_msgbox_label");
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            lines = label->sizeHint().height() / label->fontMetrics().lineSpacing();
        })
        .answer(msg::Ok);
    msgBox("First line\rsecond <b>line</b>", msg::OkOnly, "Anna");
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_EQ(user.messagesSeen(), QStringList{"First line\nsecond <b>line</b>"});
    EXPECT_EQ(lines, 2);
}

TEST(MessageBox, NestedMessageBoxesAreAnsweredInnermostFirst) {
    ScriptedUser user;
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
    EXPECT_EQ(forms::MessageTitle(std::string_view("\xD0\xB0\xD0\xBD\xD0\xBD\xD0\xB0")),
              QString::fromUtf8("\u0410\u043D\u043D\u0430"));
}

TEST(InputBox, GivesTheTextTypedOrNothingWhenCancelled) {
    struct Case {
        const char* how;
        QString result;
    };
    const Case cases[] = {{"ok", "Monday"}, {"enter", "Monday"}, {"cancel", ""}, {"close", ""}};
    for (const Case& c : cases) {
        ScriptedUser user;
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

TEST(MessageBox, PathsBreakAtTheirSeparatorsOnlyAndReadAsTheyAre) {
    const struct {
        const char* text;
        const char16_t* shown;
    } cases[] = {
        {"a well-known word", u"a well-known word"}, // no path: left alone
        {"in /home/anna-maria/x-y.dry now", u"in /home/anna-\u2060maria/x-\u2060y.dry now"},
        {"C:\\Users\\anna", u"C:\\\u200BUsers\\\u200Banna"},
        // A name too long for any line may still break at its hyphens rather than run out of
        // the box.
        {"/a-b/the-name-of-a-folder-that-is-far-too-long-for-a-line/c",
         u"/a-\u2060b/the-name-of-a-folder-that-is-far-too-long-for-a-line/c"},
        {"", u""},
    };
    for (const auto& c : cases) {
        const QString shown = forms::breakableAtSeparators(QString::fromUtf8(c.text));
        EXPECT_EQ(shown, QString::fromUtf16(c.shown)) << c.text;
        EXPECT_EQ(forms::withoutBreakMarks(shown), QString::fromUtf8(c.text));
    }
}

// A long path in a message wraps after its slashes, never at a hyphen inside a folder's name.
TEST(MessageBox, ALongPathWrapsAfterItsSeparators) {
    const QString path = "/home/anna-maria-lindqvist/.local/share/wrenfold/"
                         "the-diaries-of-anna-maria/backups/anna-maria-lindqvist/"
                         "a-copy-kept-on-the-first-of-may/anna-maria-lindqvist.dry";
    const QString prompt = "The diary " + path + " could not be written: No space left on device.";
    ScriptedUser user;
    user.whenMessageBox("could not be written")
        .run([&path](QWidget* window) {
            auto* label = window->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(forms::withoutBreakMarks(label->text()).indexOf(path), 10);
            // The lines as the label breaks them.
            QTextLayout layout(label->text(), label->font());
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            int breaksInPath = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(label->contentsRect().width());
                const int end = line.textStart() + line.textLength();
                const QString before = forms::withoutBreakMarks(label->text().left(end));
                if (end >= label->text().size() || before.endsWith(QLatin1Char(' '))) {
                    continue; // a break between words
                }
                ++breaksInPath;
                EXPECT_TRUE(before.endsWith(QLatin1Char('/')))
                    << "broken inside a name, after: " << before.toStdString();
            }
            layout.endLayout();
            EXPECT_GE(breaksInPath, 1) << "the path is longer than a line";
        })
        .pressEnter();
    msgBox(prompt, msg::OkOnly | msg::Exclamation, "Anna");
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
}

} // namespace
