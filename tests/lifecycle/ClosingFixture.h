#pragma once

// What the exit and autosave tests share: anna signed in as the program signs her in, with the
// program's own storage host (progress window, captions, message boxes), a diary of her own in
// the working directory, and the ways a person types into today's page and chooses Exit.

#include "app/ProgramHost.h"
#include "forms/Label.h"
#include "forms/Program.h"
#include "forms/TextBox.h"
#include "forms/Timer.h"
#include "lifecycle/Closing.h"
#include "lifecycle/EncryptionForm.h"
#include "support/StartUpFixture.h"
#include "system/EventPump.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace wrenfold::test {

inline const std::string TerminatorLine = "'twas brillig and the slithy toves...all mimsy were...";
inline const std::string Yesterday = "Tuesday, March 4, 2025";
inline const std::string TodayLong = "Wednesday, March 5, 2025";

// One page as a diary file holds it.
struct StoredPage {
    std::string memo;
    std::string date;
    std::string text; // lines joined by CR LF

    bool operator==(const StoredPage&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const StoredPage& page) {
    return out << "{memo \"" << page.memo << "\", date \"" << page.date << "\", text \""
               << page.text.substr(0, 60) << (page.text.size() > 60 ? "..." : "") << "\"}";
}

inline std::string plainDiary(const std::vector<StoredPage>& pages) {
    std::string bytes;
    for (const auto& page : pages) {
        bytes +=
            page.memo + "\r\n" + page.date + "\r\n" + page.text + "\r\n" + TerminatorLine + "\r\n";
    }
    return bytes;
}

inline std::string encipheredDiary(const std::vector<StoredPage>& pages) {
    std::string bytes = "msvcrt.dll\r\n";
    for (const auto& page : pages) {
        for (const std::string* line : {&page.memo, &page.date, &page.text, &TerminatorLine}) {
            bytes += encipherLine(*line) + "\r\n";
        }
    }
    return bytes;
}

// The pages of a diary file of either form.
inline std::vector<StoredPage> readDiary(const std::string& bytes) {
    std::vector<std::string> lines = splitLines(bytes);
    std::size_t at = 0;
    const bool enciphered = !lines.empty() && lines[0] == "msvcrt.dll";
    if (enciphered) {
        at = 1;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            lines[i] = decipherLine(lines[i]);
        }
    }
    std::vector<StoredPage> pages;
    while (at + 2 < lines.size()) {
        StoredPage page{lines[at], lines[at + 1], {}};
        at += 2;
        for (bool first = true; at < lines.size() && lines[at] != TerminatorLine; ++at) {
            page.text += (first ? "" : "\r\n") + lines[at];
            first = false;
        }
        ++at;
        pages.push_back(page);
    }
    return pages;
}

// A file as it lies on disk: its bytes, its inode and its time of last change.
struct FileState {
    bool exists = false;
    std::string bytes;
    ino_t inode = 0;
    long long changedNs = 0;

    bool operator==(const FileState&) const = default;
};

inline FileState fileState(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return {};
    }
    return {true, readBytes(path), info.st_ino,
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

inline unsigned modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777u) : 0u;
}

// The action runs once, from the first pumping of events while a save started by the close
// handling or a tick is under way, as if the user had acted then.
inline std::function<void()>& duringSaveAction() {
    static std::function<void()> action;
    return action;
}

inline void pumpRunningTheActionDuringASave() {
    if (SaveRunning() && duringSaveAction()) {
        const auto action = std::move(duringSaveAction());
        duringSaveAction() = nullptr;
        action();
    }
    QCoreApplication::processEvents();
}

// A run of anna's, signed in through the identification dialog. A death test signs in inside
// its statement: the child cannot take the diary's lock while the parent holds it.
class ClosingTest : public StartUpTest {
protected:
    void SetUp() override {
        StartUpTest::SetUp();
        installStorageHost(&programHost_);
    }

    void TearDown() override {
        duringSaveAction() = nullptr;
        forms::installEventPump();
        encryptionForm().unload();
        StartUpTest::TearDown();
    }

    static StoredPrefs prefs(bool enciphered = false) {
        return with([enciphered](StoredPrefs& p) {
            p.autoSaveOn = "True";
            p.minutes = " 10";
            p.cipher = enciphered ? "True" : "False";
        });
    }

    // Yesterday's page, in the plain form.
    static std::vector<StoredPage> yesterday() {
        return {{"Monday", Yesterday, "Yesterday's page\r\nsecond line"}};
    }
    // Four long pages: enciphering them lets events run many times during a save.
    static std::vector<StoredPage> longBook() {
        std::vector<StoredPage> pages;
        for (int i = 0; i < 4; ++i) {
            pages.push_back({"memo " + std::to_string(i), Yesterday,
                             std::string(3000, static_cast<char>('a' + i))});
        }
        return pages;
    }

    std::string diaryPath() const { return inWork("anna.dry"); }
    std::string tempPath() const { return inWork("temp.tmp"); }

    // The diary file, already written, becomes a link to a file that every save refuses to
    // replace, for root as well: the link belongs to another account (root can give it one),
    // or the file it leads to lies in a folder that takes no new files.
    std::string keptFolder() const { return inWork("kept"); }
    void makeSavesFail() const {
        const std::string real = keptFolder() + "/anna.dry";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(keptFolder())));
        ASSERT_EQ(::rename(diaryPath().c_str(), real.c_str()), 0);
        ASSERT_EQ(::symlink(real.c_str(), diaryPath().c_str()), 0);
        if (::geteuid() == 0) {
            ASSERT_EQ(::lchown(diaryPath().c_str(), 65534, 65534), 0);
        } else {
            ASSERT_EQ(::chmod(keptFolder().c_str(), 0555), 0);
        }
    }
    void letSavesSucceed() const {
        if (::geteuid() == 0) {
            ASSERT_EQ(::lchown(diaryPath().c_str(), 0, 0), 0);
        } else {
            ASSERT_EQ(::chmod(keptFolder().c_str(), 0755), 0);
        }
    }

    DiaryMainForm& start(bool enciphered = false) { return signIn("anna", prefs(enciphered)); }

    // Restores the window and types into today's page, which marks the book changed.
    static void typeIntoToday(const QString& text) {
        ScriptedUser user;
        user.whenFormShown("DiaryMainForm").restore().typeInto("RightPage", text);
        EXPECT_TRUE(user.runUntilFinished()) << user.report().toStdString();
    }

    // The right button on the memo label opens the menu; the person lets the button go and
    // chooses Exit, then answers "Quit for now?" (after look has seen the question).
    static void chooseExit(
        ScriptedUser& user, int answer, std::function<void(QWidget*)> look = [](QWidget*) {}) {
        user.whenFormShown("DiaryMainForm").restore().click("Label2", Qt::RightButton);
        user.whenPopupMenu()
            .run(
                [](QWidget*) {
                    DiaryMainForm* main = diaryMainForm().loaded();
                    QTest::mouseRelease(main->windowHandle(), Qt::RightButton, Qt::NoModifier,
                                        main->Label2->mapTo(main, main->Label2->rect().center()));
                },
                "release the button")
            .choose("MnuExit");
        user.whenMessageBox("Quit for now?").run(std::move(look), "look").answer(answer);
    }

    // Runs action from the first pumping of events during the next save.
    static void duringTheNextSave(std::function<void()> action) {
        duringSaveAction() = std::move(action);
        pump::setHandler(&pumpRunningTheActionDuringASave);
        // Events are processed only when a few milliseconds have passed since the last time.
        std::this_thread::sleep_for(std::chrono::milliseconds(6));
    }

    ProgramHost programHost_;
};

// In a death test's child that must not end the program: it went on, and it got this far.
// The code tells the test that the child ended here and not through the program's own end.
inline constexpr int WentOnCode = 3;
[[noreturn]] inline void wentOnInChild(const std::string& mark) {
    markInChild(mark);
    std::_Exit(WentOnCode);
}

// In a death test's child: marks every caption and every change between normal and minimised
// of the main window on standard error, in order.
class WindowMarks : public QObject {
public:
    explicit WindowMarks(DiaryMainForm& main) : main_(main) { main.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &main_ && event->type() == QEvent::WindowTitleChange) {
            markInChild("caption " + main_.caption().toStdString());
        } else if (watched == &main_ && event->type() == QEvent::WindowStateChange) {
            markInChild(main_.isMinimised() ? "minimised" : "normal");
        }
        return false;
    }

private:
    DiaryMainForm& main_;
};

} // namespace wrenfold::test
