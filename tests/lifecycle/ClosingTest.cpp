// How a run ends: the Exit command, the main window's close handling and the save at exit,
// for anna signed in as the program signs her in. Where the program is to end, the test is a
// death test: the child signs in and acts, and the parent looks at the files it left.
#include "ClosingFixture.h"

#include "forms/MessageBox.h"
#include "settings/PrefForm.h"
#include "storage/Run.h"
#include "support/ForwardingFileSystem.h"

#include <QMessageBox>
#include <QPushButton>

#include <condition_variable>
#include <mutex>

using namespace wrenfold;
using test::checkInChild;
using test::ChildWatch;
using test::fileState;
using test::markInChild;
using test::ScriptedUser;
using test::StoredPage;

namespace {

const QString DesignedCaption = QStringLiteral("Wrenfold - Version 3.00 (Windows '95)");

class Closing : public test::ClosingTest {
protected:
    // What the save at exit writes: the book read at start-up and today's page as typed.
    static std::vector<StoredPage> withToday(std::vector<StoredPage> pages,
                                             const std::string& text) {
        pages.push_back({"", test::TodayLong, text});
        return pages;
    }

    void expectSavedDiary(const std::vector<StoredPage>& pages) const {
        const test::FileState diary = fileState(diaryPath());
        EXPECT_EQ(test::readDiary(diary.bytes), pages);
        EXPECT_EQ(fileState(tempPath()).bytes, diary.bytes) << "the temporary file stays behind";
        EXPECT_EQ(test::modeOf(diaryPath()) & 0077u, 0u) << "the diary is kept private";
    }
};

// ---- Exit and the close handling ----

// A test whose program must go on runs in a child as well: were the program to end, the
// child's end would pass unseen.
TEST_F(Closing, ExitAnsweredNoChangesNothing) {
    if (!inDeathTestChild()) {
        test::writeBytes(diaryPath(), test::plainDiary(yesterday()));
    }
    const test::FileState before = fileState(diaryPath());
    EXPECT_EXIT(
        {
            ChildWatch watch(/*forbidMessages=*/false);
            DiaryMainForm& main = start();
            typeIntoToday("Dear diary");
            ScriptedUser user;
            chooseExit(user, forms::msg::No, [](QWidget* window) {
                auto* box = qobject_cast<QMessageBox*>(window);
                checkInChild(box->windowTitle() == "Anna", "the title is not MessageTitle");
                checkInChild(box->icon() == QMessageBox::Question, "not the question icon");
                checkInChild(box->defaultButton() != nullptr &&
                                 static_cast<QAbstractButton*>(box->defaultButton()) ==
                                     box->button(QMessageBox::Yes),
                             "Yes is not the default");
            });
            checkInChild(user.runUntilFinished(), "the script did not finish");
            checkInChild(main.isVisible() && !main.isMinimised(), "the window changed");
            checkInChild(main.caption() == DesignedCaption, "the caption changed");
            checkInChild(main.pageText() == "Dear diary", "today's page changed");
            test::wentOnInChild("went on");
        },
        ::testing::ExitedWithCode(test::WentOnCode), "MARK went on");
    EXPECT_EQ(fileState(diaryPath()), before);
    EXPECT_FALSE(fileState(tempPath()).exists);
}

// The question is asked only by Exit; the answer Yes must reach the close handling.
TEST_F(Closing, ExitWithoutAKeyTypedSetsTheCaptionMinimisesWritesNothingAndEnds) {
    if (!inDeathTestChild()) {
        test::writeBytes(diaryPath(), test::plainDiary(yesterday()));
    }
    const test::FileState before = fileState(diaryPath());
    EXPECT_EXIT(
        {
            ChildWatch watch(/*forbidMessages=*/false);
            DiaryMainForm& main = start();
            checkInChild(!appState().Changed, "the book is changed before any key");
            test::WindowMarks marks(main);
            ScriptedUser user;
            chooseExit(user, forms::msg::Yes);
            user.runUntilFinished();
            test::failInChild("the program went on after Exit");
        },
        ::testing::ExitedWithCode(0),
        "MARK normal\n.*MARK caption Enciphering diary\\.\n.*MARK minimised\n");
    EXPECT_EQ(fileState(diaryPath()), before) << "the diary file is not touched";
    EXPECT_FALSE(fileState(tempPath()).exists) << "nor is the temporary file written";
}

// Exit, or the close box (any close of the main window): caption, minimised, the changed book
// saved, the program ended. With the cipher on the save shows its progress in the caption.
TEST_F(Closing, EveryCloseOfTheMainWindowSavesAChangedDiaryAndEnds) {
    struct Case {
        const char* way;
        bool enciphered;
        const char* marks;
    };
    const Case cases[] = {
        {"Exit", false, "MARK caption Enciphering diary\\.\n.*MARK minimised\n"},
        {"close box", true,
         "MARK caption Enciphering diary\\.\n.*MARK minimised\n"
         ".*MARK caption Enciphering diary %\n.*MARK caption Enciphering diary 50%\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        if (!inDeathTestChild()) {
            QFile::remove(QString::fromStdString(tempPath()));
            test::writeBytes(diaryPath(), c.enciphered ? test::encipheredDiary(yesterday())
                                                       : test::plainDiary(yesterday()));
        }
        EXPECT_EXIT(
            {
                ChildWatch watch(/*forbidMessages=*/false);
                DiaryMainForm& main = start(c.enciphered);
                typeIntoToday("Dear diary");
                test::WindowMarks marks(main);
                ScriptedUser user;
                if (c.enciphered) {
                    user.whenFormShown("DiaryMainForm").clickCloseBox();
                } else {
                    chooseExit(user, forms::msg::Yes);
                }
                user.runUntilFinished();
                test::failInChild("the program went on after the close");
            },
            ::testing::ExitedWithCode(0), c.marks);
        const auto saved = withToday(yesterday(), "Dear diary");
        expectSavedDiary(saved);
        EXPECT_EQ(test::readBytes(diaryPath()).rfind("msvcrt.dll\r\n", 0) == 0, c.enciphered);
    }
}

// ---- A save at exit that fails ----

TEST_F(Closing, AFailedSaveAtExitLetsTheUserStayAndGoOnWithTheRun) {
    if (!inDeathTestChild()) {
        test::writeBytes(diaryPath(), test::plainDiary(yesterday()));
        makeSavesFail();
    }
    const test::FileState before = fileState(diaryPath());
    EXPECT_EXIT(
        {
            ChildWatch watch(/*forbidMessages=*/false);
            DiaryMainForm& main = start();
            typeIntoToday("Dear diary");
            ScriptedUser user;
            chooseExit(user, forms::msg::Yes);
            user.whenMessageBox("Wrenfold could not save your diary").answer(forms::msg::Ok);
            user.whenMessageBox(ExitSaveFailedQuestion)
                .run([](QWidget* window) {
                    auto* box = qobject_cast<QMessageBox*>(window);
                    checkInChild(box->windowTitle() == "Anna", "the title is not MessageTitle");
                    checkInChild(box->icon() == QMessageBox::Warning, "not the warning icon");
                    checkInChild(box->defaultButton() != nullptr &&
                                     static_cast<QAbstractButton*>(box->defaultButton()) ==
                                         box->button(QMessageBox::Yes),
                                 "staying is not the default");
                    markInChild("asked");
                })
                .answer(forms::msg::Yes);
            checkInChild(user.runUntilFinished(), "the script did not finish");
            // The window is as before Exit, with today's page as typed.
            checkInChild(main.isVisible() && main.isEnabled() && !main.isMinimised(),
                         "the window was not given back");
            checkInChild(main.caption() == DesignedCaption, "the caption was not put back");
            checkInChild(main.pageText() == "Dear diary", "today's page changed");
            checkInChild(!CloseHandlingRunning(), "the close handling did not end");
            checkInChild(fileState(diaryPath()) == before, "the diary file was touched");
            markInChild("stayed");

            // The run goes on: once the cause is gone, the next due tick saves the page.
            letSavesSucceed();
            prefForm()->BackupPeriodText->setText("0");
            emit main.SaveCurrentTimer->tick();
            test::wentOnInChild("went on");
        },
        ::testing::ExitedWithCode(test::WentOnCode), "MARK asked\n.*MARK stayed\n.*MARK went on");
    expectSavedDiary(withToday(yesterday(), "Dear diary"));
}

TEST_F(Closing, AFailedSaveAtExitEndsTheRunWhenTheUserQuitsKnowingly) {
    if (!inDeathTestChild()) {
        test::writeBytes(diaryPath(), test::plainDiary(yesterday()));
        makeSavesFail();
    }
    const test::FileState before = fileState(diaryPath());
    EXPECT_EXIT(
        {
            ChildWatch watch(/*forbidMessages=*/false);
            start();
            typeIntoToday("Dear diary");
            ScriptedUser user;
            chooseExit(user, forms::msg::Yes);
            user.whenMessageBox("Wrenfold could not save your diary").answer(forms::msg::Ok);
            user.whenMessageBox(ExitSaveFailedQuestion)
                .run([](QWidget*) { markInChild("quit knowingly"); })
                .answer(forms::msg::No);
            user.runUntilFinished();
            test::failInChild("the program went on after quitting");
        },
        ::testing::ExitedWithCode(0), "MARK quit knowingly");
    EXPECT_EQ(fileState(diaryPath()), before) << "the diary is as it was";
}

// A diary file that could not be read at start-up is never saved over: the pages go into a
// file beside it, under a name that no earlier run's pages hold, and the user is told where.
// They are safe there, so Exit ends the run; it does not ask to stay.
TEST_F(Closing, AfterAnUnreadableDiaryExitKeepsThePagesBesideItTellsWhereAndEnds) {
    const std::string earlier = "an earlier run's pages\r\n";
    if (!inDeathTestChild()) {
        ASSERT_TRUE(std::filesystem::create_directory(diaryPath()));
        test::writeBytes(diaryPath() + ".unsaved", earlier);
    }
    EXPECT_EXIT(
        {
            ChildWatch watch(/*forbidMessages=*/false);
            test::writeEncipheredPrefs(inWork("anna.prf"), prefs());
            ScriptedUser user;
            user.whenFormShown("PassWordForm")
                .typeInto("UserNameText", "anna")
                .typeInto("PasswordText", "secret")
                .click("OKButton");
            user.whenMessageBox().answer(forms::msg::Ok); // the diary could not be read
            startUp();
            checkInChild(user.runUntilFinished(), "the start-up script did not finish");
            typeIntoToday("Dear diary");
            ScriptedUser exit;
            chooseExit(exit, forms::msg::Yes);
            const std::string keptIn = diaryPath() + ".unsaved-2";
            exit.whenMessageBox("This run's pages are saved in")
                .run([keptIn](QWidget* window) {
                    const QString text = qobject_cast<QMessageBox*>(window)->text();
                    checkInChild(text.contains(QString::fromStdString(keptIn)),
                                 "the message does not say where the pages are");
                    markInChild("told where");
                })
                .answer(forms::msg::Ok);
            exit.whenMessageBox(ExitSaveFailedQuestion).run([](QWidget*) {
                test::failInChild("asked to stay though the pages are kept");
            });
            exit.runUntilFinished();
            test::failInChild("the program went on");
        },
        ::testing::ExitedWithCode(0), "MARK told where");
    EXPECT_TRUE(std::filesystem::is_directory(diaryPath())) << "the diary file was not touched";
    EXPECT_EQ(test::readBytes(diaryPath() + ".unsaved"), earlier);
    EXPECT_EQ(test::readDiary(test::readBytes(diaryPath() + ".unsaved-2")),
              withToday({}, "Dear diary"));
}

// ---- Exit while a save is writing ----

// The user types on and chooses Exit while a tick's save enciphers: the exit's save takes over
// and writes the newer page, the program ends, and the tick's save writes nothing after it.
TEST_F(Closing, ExitDuringATicksSaveSavesTheNewerPageAndEnds) {
    if (!inDeathTestChild()) {
        test::writeBytes(diaryPath(), test::encipheredDiary(longBook()));
    }
    EXPECT_EXIT(
        {
            ChildWatch watch(/*forbidMessages=*/false);
            DiaryMainForm& main = start(/*enciphered=*/true);
            typeIntoToday("older");
            prefForm()->BackupPeriodText->setText("0"); // every tick is due
            ScriptedUser user;
            user.whenMessageBox("Quit for now?").answer(forms::msg::Yes);
            duringTheNextSave([&main] {
                markInChild("exit during the tick's save");
                for (const char key : std::string(" newer")) {
                    QTest::keyClick(main.windowHandle(), key);
                }
                // The exit's save: the window takes no input while it writes.
                test::duringSaveAction() = [&main] {
                    checkInChild(CloseHandlingRunning(), "not in the close handling");
                    markInChild(main.isEnabled() ? "window enabled" : "window disabled");
                };
                main.MnuExit_Click();
                test::failInChild("the program went on after Exit");
            });
            emit main.SaveCurrentTimer->tick();
            test::failInChild("the tick's save ended before the exit");
        },
        ::testing::ExitedWithCode(0), "MARK exit during the tick's save\n.*MARK window disabled\n");
    expectSavedDiary(withToday(longBook(), "older newer"));
}

// The machine's file system, with the writing of the diary file held until the test lets it
// go: a save's writing then lasts as long as the test needs.
class HeldDiaryWrite final : public test::ForwardingFileSystem {
public:
    explicit HeldDiaryWrite(std::string diary) : diary_(std::move(diary)) {}

    void letGo() {
        {
            std::lock_guard lock(mutex_);
            free_ = true;
        }
        letGo_.notify_all();
    }
    Status replaceFileAtomicallyAfter(const std::string& path, std::string_view bytes,
                                      const std::function<Status()>& ready) override {
        if (path == diary_) {
            std::unique_lock lock(mutex_);
            if (!letGo_.wait_for(lock, std::chrono::seconds(5), [this] { return free_; })) {
                test::failInChild("the diary's write was never let go");
            }
        }
        return real_->replaceFileAtomicallyAfter(path, bytes, ready);
    }

private:
    std::string diary_;
    std::mutex mutex_;
    std::condition_variable letGo_;
    bool free_ = false;
};

// Runs the action once, from the first events handled while a save's files are written.
void pumpRunningTheActionWhileASaveWrites() {
    if (run().saves.writing() && test::duringSaveAction()) {
        const auto action = std::move(test::duringSaveAction());
        test::duringSaveAction() = nullptr;
        action();
    }
    QCoreApplication::processEvents();
}

// The user types on and chooses Exit while a tick's save writes its files: the window takes
// the keys and the command, the exit's save waits for that writing and writes the newer page
// after it, and the program ends.
TEST_F(Closing, ExitWhileATicksSaveWritesWaitsForItAndSavesTheNewerPage) {
    if (!inDeathTestChild()) {
        test::writeBytes(diaryPath(), test::plainDiary(yesterday()));
    }
    EXPECT_EXIT(
        {
            ChildWatch watch(/*forbidMessages=*/false);
            DiaryMainForm& main = start();
            typeIntoToday("older");
            prefForm()->BackupPeriodText->setText("0"); // every tick is due
            auto held = std::make_unique<HeldDiaryWrite>(diaryPath());
            HeldDiaryWrite& files = *held;
            run().files = std::move(held);
            ScriptedUser user;
            user.whenMessageBox("Quit for now?").answer(forms::msg::Yes);
            test::duringSaveAction() = [&] {
                markInChild("exit while the tick's save writes");
                for (const char key : std::string(" newer")) {
                    QTest::keyClick(main.windowHandle(), key);
                }
                files.letGo();
                main.MnuExit_Click();
                test::failInChild("the program went on after Exit");
            };
            pump::setHandler(&pumpRunningTheActionWhileASaveWrites);
            emit main.SaveCurrentTimer->tick();
            test::failInChild("the tick's save ended before the exit");
        },
        ::testing::ExitedWithCode(0), "MARK exit while the tick's save writes\n");
    expectSavedDiary(withToday(yesterday(), "older newer"));
}

// The save at exit tells its percentage in the main window's caption after every page, mostly
// the same text again; told again after the caption changed in between (the exit's own
// "Enciphering diary."), it is on the window again.
TEST_F(Closing, TheCaptionToldAgainShowsAfterTheWindowsCaptionChanged) {
    test::writeBytes(diaryPath(), test::plainDiary(yesterday()));
    DiaryMainForm& main = start();
    ProgramHost host;
    host.setMainCaption("Enciphering diary 5%");
    host.setMainCaption("Enciphering diary 5%");
    EXPECT_EQ(main.caption(), QStringLiteral("Enciphering diary 5%"));
    main.setCaption(QStringLiteral("Enciphering diary."));
    host.setMainCaption("Enciphering diary 5%");
    EXPECT_EQ(main.caption(), QStringLiteral("Enciphering diary 5%"));
    host.setMainCaption("Enciphering diary 6%");
    EXPECT_EQ(main.caption(), QStringLiteral("Enciphering diary 6%"));
}

} // namespace
