// The autosave timer's tick, for anna signed in as the program signs her in: the period read
// from the preferences dialog's minutes box at every tick, MinutesSinceSave, and a tick that
// comes while a save is writing. The test emits the timer's ticks itself.
#include "ClosingFixture.h"

#include "forms/MessageBox.h"
#include "forms/PendingNews.h"
#include "settings/PrefForm.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <optional>

using namespace wrenfold;
using test::fileState;
using test::ScriptedUser;
using test::StoredPage;
using namespace std::chrono_literals;

namespace {

class Autosave : public test::ClosingTest {
protected:
    DiaryMainForm& startWithYesterday() {
        test::writeBytes(diaryPath(), test::plainDiary(yesterday()));
        return start();
    }

    // One tick of SaveCurrentTimer; true when it wrote the diary file (which a save replaces
    // by a new file).
    bool tick() {
        const test::FileState before = fileState(diaryPath());
        emit diaryMainForm()->SaveCurrentTimer->tick();
        return fileState(diaryPath()) != before;
    }

    // The numbers (from 1) of the ticks that wrote, among the next count.
    std::vector<int> ticksThatWrite(int count) {
        std::vector<int> wrote;
        for (int i = 1; i <= count; ++i) {
            if (tick()) {
                wrote.push_back(i);
            }
        }
        return wrote;
    }

    static void setPeriodText(const QString& text) { prefForm()->BackupPeriodText->setText(text); }
    static std::int32_t minutes() { return MinutesSinceSave(*diaryMainForm()); }
};

TEST_F(Autosave, WithAPeriodOfTenAChangedDiaryIsWrittenEveryTenthTick) {
    startWithYesterday();
    typeIntoToday("Dear diary");
    EXPECT_EQ(minutes(), 0);
    EXPECT_EQ(ticksThatWrite(31), (std::vector<int>{10, 20, 30}))
        << "every due tick writes again, with nothing typed since the first key";
    EXPECT_EQ(minutes(), 1);
    EXPECT_EQ(test::readDiary(test::readBytes(diaryPath())).back(),
              (StoredPage{"", test::TodayLong, "Dear diary"}));
}

TEST_F(Autosave, ADueTickWithoutAKeyTypedWritesNothingAndStillStartsTheCountAgain) {
    startWithYesterday();
    EXPECT_EQ(ticksThatWrite(15), std::vector<int>{});
    EXPECT_EQ(minutes(), 5) << "the 10th tick was due and started the count again";
    EXPECT_FALSE(fileState(tempPath()).exists);

    typeIntoToday("Dear diary");
    EXPECT_EQ(ticksThatWrite(5), std::vector<int>{5}) << "the 20th tick is the next due one";
}

// The period is the minutes box read at each tick and rounded half to even: the period-th tick
// is due, and a period of 1 or less makes every tick due. A box that does not read as a 32-bit
// whole number keeps the tick to the period last accepted.
TEST_F(Autosave, EachTickReadsThePeriodFromTheMinutesBox) {
    startWithYesterday();
    typeIntoToday("Dear diary");
    appState().AutoSaveMinutes = 2.0f; // the period last accepted
    struct Case {
        const char* text;
        int firstDue; // the number of the first tick that writes
    };
    for (const Case c : {Case{"10", 10}, Case{"2.5", 2}, Case{"3.5", 4}, Case{" 4 ", 4},
                         Case{"2", 2}, Case{"1", 1}, Case{"0", 1}, Case{"-3", 1}, Case{"0.4", 1},
                         Case{"-2147483648", 1}, Case{"", 2}, Case{"abc", 2}, Case{"10 minutes", 2},
                         Case{"1e12", 2}, Case{"2147483648", 2}, Case{"-2147483649", 2}}) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(minutes(), 0);
        setPeriodText(c.text);
        const std::vector<int> wrote = ticksThatWrite(c.firstDue);
        EXPECT_EQ(wrote, std::vector<int>{c.firstDue});
        EXPECT_EQ(minutes(), 0) << "a due tick starts the count again";
        if (c.firstDue == 1) {
            EXPECT_TRUE(tick()) << "every tick is due";
        }
    }
}

TEST_F(Autosave, APeriodTypedWhileTheDialogIsOpenCountsFromTheNextTick) {
    startWithYesterday();
    typeIntoToday("Dear diary");
    EXPECT_EQ(ticksThatWrite(5), std::vector<int>{});

    std::optional<bool> wroteWithThree;
    std::optional<bool> wroteWithTwenty;
    ScriptedUser user;
    user.whenFormShown("PrefForm")
        .typeInto("BackupPeriodText", "")
        .press(Qt::Key_A, Qt::ControlModifier)
        .press(Qt::Key_Backspace)
        .type("3")
        .run([&](QWidget*) { wroteWithThree = tick(); }, "a tick with 3 in the box")
        .press(Qt::Key_Backspace)
        .type("20")
        .run([&](QWidget*) { wroteWithTwenty = tick(); }, "a tick with 20 in the box")
        .click("CancelButton");
    runPreferences();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();

    EXPECT_EQ(wroteWithThree, true) << "the count already stood above the new period";
    EXPECT_EQ(wroteWithTwenty, false);
    EXPECT_EQ(minutes(), 1);
}

// A save lets events run while it enciphers; a tick that comes then finds the save under way
// and starts no second one. The ticks after it save as before.
TEST_F(Autosave, ATickDuringASaveStartsNoSecondSave) {
    test::writeBytes(diaryPath(), test::encipheredDiary(longBook()));
    DiaryMainForm& main = start(/*enciphered=*/true);
    typeIntoToday("today");
    setPeriodText("0"); // every tick is due

    const std::uint64_t savesBefore = run().saves.begun();
    bool nestedTickRan = false;
    std::uint64_t savesAfterNestedTick = 0;
    duringTheNextSave([&] {
        nestedTickRan = true;
        emit main.SaveCurrentTimer->tick();
        savesAfterNestedTick = run().saves.begun();
    });
    EXPECT_TRUE(tick());
    ASSERT_TRUE(nestedTickRan) << "the save let no events run";
    EXPECT_EQ(savesAfterNestedTick, savesBefore + 1) << "the nested tick started a save";
    EXPECT_EQ(run().saves.begun(), savesBefore + 1);
    EXPECT_EQ(minutes(), 0);
    auto pages = longBook();
    pages.push_back({"", test::TodayLong, "today"});
    EXPECT_EQ(test::readDiary(test::readBytes(diaryPath())), pages);
    EXPECT_EQ(test::readBytes(tempPath()), test::readBytes(diaryPath()));

    EXPECT_TRUE(tick()) << "the next due tick saves again";
    EXPECT_EQ(run().saves.begun(), savesBefore + 2);
}

} // namespace

namespace {

// A person typing on at a steady pace into whatever window has the keyboard focus: a letter, or
// a blank at every fifth key (a blank on a message box's OK answers it).
class SteadyTypist {
public:
    explicit SteadyTypist(int keys) : left_(keys) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { typeOne(); });
        timer_.start(40);
    }
    bool done() const { return left_ == 0; }
    QString typed;

private:
    void typeOne() {
        QWindow* window = QGuiApplication::focusWindow();
        if (left_ == 0 || window == nullptr) {
            return;
        }
        const bool blank = typed.size() % 5 == 4;
        const QString text = blank
                                 ? QStringLiteral(" ")
                                 : QString(QChar(static_cast<char16_t>(u'a' + typed.size() % 26)));
        typed += text;
        --left_;
        QTest::sendKeyEvent(QTest::Click, window,
                            blank ? Qt::Key_Space
                                  : static_cast<Qt::Key>(text[0].toUpper().unicode()),
                            text, Qt::NoModifier);
        if (left_ == 0) {
            timer_.stop();
        }
    }

    QTimer timer_;
    int left_;
};

} // namespace

// The first save in UTF-8 tells what that means once. When an autosave makes it while the user
// types, the message waits until the typing pauses: every key lands in the page, none in a box.
TEST_F(Autosave, TheNewsOfAnAutosaveWaitsUntilTheTypingPausesAndIsToldOnce) {
    DiaryMainForm& main = startWithYesterday();
    typeIntoToday(QStringLiteral("\u0416 "));
    setPeriodText("0"); // every tick is due
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    main.RightPage->setFocus(Qt::MouseFocusReason);

    SteadyTypist typist(40);
    bool wrote = false;
    QTimer::singleShot(400, [&] { wrote = tick(); }); // about the tenth key
    QElapsedTimer sinceStart;
    sinceStart.start();
    ScriptedUser user(15s);
    qint64 toldAfter = 0;
    bool typingDone = false;
    user.whenMessageBox("UTF-8")
        .run(
            [&](QWidget*) {
                toldAfter = sinceStart.elapsed();
                typingDone = typist.done();
            },
            "look")
        .answer(forms::msg::Ok);
    EXPECT_TRUE(user.runUntilFinished()) << user.report().toStdString();
    EXPECT_TRUE(wrote);
    EXPECT_TRUE(typingDone) << "the message came while the user typed";
    EXPECT_GE(toldAfter, 40 * 40 + 2000) << "it waits for a pause of a moment";
    EXPECT_EQ(main.RightPage->text(), QStringLiteral("\u0416 ") + typist.typed);
    EXPECT_EQ(user.messagesSeen().filter(QStringLiteral("UTF-8")).size(), 1);

    // Told once: the next saves say nothing.
    ScriptedUser later(3s);
    later.whenFormShown("DiaryMainForm").run([&](QWidget*) { EXPECT_TRUE(tick()); }, "tick");
    EXPECT_TRUE(later.runUntilFinished()) << later.report().toStdString();
    QTest::qWait(static_cast<int>(forms::PendingNews::TypingPause.count()) + 200);
    EXPECT_EQ(later.messagesSeen(), QStringList{});
    EXPECT_FALSE(main.News->pending());
}
