#pragma once

// What the start-up, identification and preferences tests share: a fresh working directory
// and state for each test, a storage host on the program's forms, the user's files written by
// an encoder of their own, and the start-up sequence run as the program runs it.

#include "forms/Label.h"
#include "forms/MessageBox.h"
#include "forms/QtClock.h"
#include "forms/TextBox.h"
#include "forms/TextCodec.h"
#include "forms/Timer.h"
#include "lifecycle/MissingForm.h"
#include "lifecycle/PassWordForm.h"
#include "lifecycle/StartUp.h"
#include "settings/PrefForm.h"
#include "storage/AppState.h"
#include "storage/DiaryFile.h"
#include "storage/PreferencesFile.h"
#include "storage/Run.h"
#include "storage/SealedDiary.h"
#include "storage/SilentStorageHost.h"
#include "storage/StorageHost.h"
#include "support/ScriptedUser.h"
#include "window/DiaryMainForm.h"
#include "window/Resources.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace wrenfold::test {

// Storage's view of the windows, answered from the program's forms: the cipher choice and the
// filling of the preferences dialog, and message boxes for the questions and warnings. The
// page font is held here.
class FormsTestHost final : public StorageHost {
public:
    void setBusyPointer(bool) override {}
    void setMainCaption(const std::string&) override {}
    void showProgress(const std::string&) override {}
    void setProgressText(const std::string&) override {}
    void hideProgress() override {}
    bool askEncryption(const std::string& prompt) override {
        return forms::msgBox(codec::toUnicode(prompt), forms::msg::YesNo | forms::msg::Information,
                             forms::MessageTitle(appState().UserName)) == forms::msg::Yes;
    }
    void warn(const std::string& message) override {
        forms::msgBox(codec::toUnicode(message), forms::msg::OkOnly | forms::msg::Exclamation,
                      forms::MessageTitle(appState().UserName));
    }
    bool askYesNo(const std::string& question) override {
        return forms::msgBox(codec::toUnicode(question),
                             forms::msg::YesNo | forms::msg::Question | forms::msg::DefaultButton2,
                             forms::MessageTitle(appState().UserName)) == forms::msg::Yes;
    }
};

// ---- The user's files, written and read by an encoder of the tests' own ----

inline constexpr std::string_view TestCipherKey = "iqfozrqahsqjjsrndkhtqyfwtczgemi";

// Code c at key letter k becomes (c XOR k) + 32, the key starting again on every line.
inline std::string encipherLine(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        out += static_cast<char>((c ^ TestCipherKey[i % TestCipherKey.size()]) + 32);
    }
    return out;
}

inline std::string decipherLine(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        out += static_cast<char>((c - 32) ^ TestCipherKey[i % TestCipherKey.size()]);
    }
    return out;
}

// One user's preferences as the file holds them, in the texts the file holds.
struct StoredPrefs {
    std::string password = "secret";
    std::string owner;
    std::string offerSave = "False";
    std::string spareFlag = "False";
    std::string autoSaveOn = "False";
    std::string minutes = " 10";
    std::string fontName = "Times New Roman";
    std::string fontSize = "12";
    std::string cipher = "False";
    std::string entryCount = " 0";
};

// The stored preferences with some values changed: with([](StoredPrefs& p) { p.owner = "x"; }).
template <typename Edit> StoredPrefs with(Edit edit) {
    StoredPrefs prefs;
    edit(prefs);
    return prefs;
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << "could not write " << path;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            lines.push_back(line);
            line.clear();
            ++i;
        } else {
            line += bytes[i];
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// The enciphered form: the marker, then ten enciphered lines.
inline void writeEncipheredPrefs(const std::string& path, const StoredPrefs& p) {
    std::string bytes = "msvcrt.dll\r\n";
    for (const std::string* line :
         {&p.password, &p.owner, &p.offerSave, &p.spareFlag, &p.autoSaveOn, &p.minutes, &p.fontName,
          &p.fontSize, &p.cipher, &p.entryCount}) {
        bytes += encipherLine(*line) + "\r\n";
    }
    writeBytes(path, bytes);
}

// The plain form of an earlier installation: eight lines, none enciphered.
inline void writePlainPrefs(const std::string& path, const StoredPrefs& p) {
    std::string bytes;
    for (const std::string* line : {&p.password, &p.owner, &p.offerSave, &p.spareFlag,
                                    &p.autoSaveOn, &p.minutes, &p.fontName, &p.fontSize}) {
        bytes += *line + "\r\n";
    }
    writeBytes(path, bytes);
}

// The lines of an enciphered preferences file, deciphered (the marker as it is).
inline std::vector<std::string> readEncipheredPrefs(const std::string& path) {
    std::vector<std::string> lines = splitLines(readBytes(path));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        lines[i] = decipherLine(lines[i]);
    }
    return lines;
}

// ---- Watching the windows ----

// Counts how often forms of each name are shown.
class ShowCounter : public QObject {
public:
    ShowCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~ShowCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int shown(const QString& formName) const {
        const auto found = counts_.find(formName);
        return found == counts_.end() ? 0 : found->second;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            ++counts_[watched->objectName()];
        }
        return false;
    }

private:
    std::map<QString, int> counts_;
};

// Inside a death test's child: the ways the child tells the test that something went wrong
// before the program ended (the child's own test failures never reach the test).
inline void failInChild(const char* what) {
    std::fprintf(stderr, "CHILD FAILURE: %s\n", what);
    std::fflush(stderr);
    std::_Exit(90);
}
// Writes a mark to the child's standard error, which the death test's pattern looks for: the
// child got that far before the program ended.
inline void markInChild(const std::string& mark) {
    std::fprintf(stderr, "MARK %s\n", mark.c_str());
    std::fflush(stderr);
}
inline void checkInChild(bool condition, const char* what) {
    if (!condition) {
        failInChild(what);
    }
}

// In a death test's child: ends the child with a failure code when a message box appears (if
// messages are forbidden) or when the program has not ended in time.
class ChildWatch : public QObject {
public:
    explicit ChildWatch(bool forbidMessages) {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, this, [forbidMessages] {
            if (!forbidMessages) {
                return;
            }
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                    std::fprintf(stderr, "UNEXPECTED MESSAGE: %s\n",
                                 box->text().toLocal8Bit().constData());
                    std::fflush(stderr);
                    std::_Exit(91);
                }
            }
        });
        poll_.start();
        QTimer::singleShot(15000, this, [] { failInChild("the program did not end in time"); });
    }

private:
    QTimer poll_;
};

// ---- The fixture ----

// Each test runs in a working directory of its own (the folder "work" inside a fresh temporary
// folder), with the state of a new run, today fixed at 5 March 2025 and the forms host
// installed. A death test's child works in its parent's folder, so that the test can look at
// what the child left on disk.
class StartUpTest : public ::testing::Test {
protected:
    static constexpr const char* SharedFolderVariable = "WRENFOLD_STARTUP_TEST_FOLDER";

    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        previousFolder_ = QDir::currentPath();
        if (const QByteArray shared = qgetenv(SharedFolderVariable); !shared.isEmpty()) {
            root_ = QString::fromLocal8Bit(shared); // a death test's child
            inChild_ = true;
        } else {
            temp_.emplace();
            ASSERT_TRUE(temp_->isValid());
            root_ = temp_->path();
            qputenv(SharedFolderVariable, root_.toLocal8Bit());
        }
        ASSERT_TRUE(QDir(root_).mkpath("work"));
        ASSERT_TRUE(QDir::setCurrent(root_ + "/work"));
        work_ = fileSystem().workingDirectory();

        resetRun();
        auto clock = std::make_unique<QtClock>(QLocale(QLocale::English, QLocale::UnitedStates));
        clock->setToday(QDate(2025, 3, 5));
        installClock(std::move(clock));
        installStorageHost(&host_);
        wrenfoldInitResources();
    }

    void TearDown() override {
        passWordForm().unload();
        missingForm().unload();
        prefForm().unload();
        diaryMainForm().unload();
        destroyUnloadedForms();
        installStorageHost(nullptr);
        QDir::setCurrent(previousFolder_);
        if (temp_) {
            qunsetenv(SharedFolderVariable);
        }
    }

    static void destroyUnloadedForms() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // True in the child of a death test, which runs the test again up to the statement that
    // is to end it.
    bool inDeathTestChild() const { return inChild_; }

    // A file in the working directory.
    std::string inWork(const std::string& name) const { return fileSystem().join(work_, name); }
    // The temporary folder that holds the working directory.
    const QString& root() const { return root_; }

    static QString today() { return QStringLiteral("Wednesday, March 5, 2025"); }

    // A sealed user anna whose preferences and diary the program wrote, with the keys made
    // from the folded password by these parameters (the fastest, unless given; the files carry
    // them): book's pages, its last today's, saved with today's page shown as shownText.
    void makeSealedUser(const std::string& folded, std::vector<DiaryEntry> book,
                        const std::string& shownText, sealed::KdfParams params = {1, 8192}) {
        AppState state;
        state.UserName = "anna";
        state.DiaryPath = inWork("anna.dry");
        state.PrefsPath = inWork("anna.prf");
        state.TempPath = inWork("temp.tmp");
        SealedKeyring keyring;
        keyring.params = params;
        keyring.password = SecretBytes::copyOf(folded);
        SilentStorageHost silent;
        StorageContext context{state,  fileSystem(), wrenfold::clock(),
                               silent, codePage(),   &keyring};
        const std::string memo = book.back().Memo;
        state.Entries = std::move(book);
        state.EntryCount = static_cast<std::int32_t>(state.Entries.size());
        state.CurrentEntry = state.EntryCount;
        FormPreferences forms;
        forms.cipherChoice = true;
        forms.sealChoice = true;
        ASSERT_TRUE(SavePreferences(context, forms));
        state.SealOn = true;
        ASSERT_TRUE(SaveWork(context, false, {memo, shownText}));
        ASSERT_TRUE(SavePreferences(context, forms)); // as the next start-up writes them
    }

    // Runs the start-up sequence as the program does: the main window is created hidden and
    // its Load runs it. Until the main window's Load does so, the test runs it, giving the
    // stand-in window the controls the sequence uses.
    static DiaryMainForm& startUp() {
        DiaryMainForm& main = *diaryMainForm();
        if (!passWordForm().isLoaded()) {
            if (main.DateLabel == nullptr) {
                main.DateLabel = new forms::Label(&main, "DateLabel", {0, 0, 3000, 255});
            }
            if (main.SaveCurrentTimer == nullptr) {
                main.SaveCurrentTimer = new forms::Timer(&main);
            }
            main.Load();
        }
        return main;
    }

    // Signs in a user whose enciphered preferences file holds prefs, through the dialog.
    DiaryMainForm& signIn(const std::string& name, const StoredPrefs& prefs) {
        writeEncipheredPrefs(inWork(name + ".prf"), prefs);
        ScriptedUser user;
        user.whenFormShown("PassWordForm")
            .typeInto("UserNameText", QString::fromStdString(name))
            .typeInto("PasswordText", QString::fromStdString(prefs.password))
            .click("OKButton");
        DiaryMainForm& main = startUp();
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
        return main;
    }

    FormsTestHost host_;

private:
    std::optional<QTemporaryDir> temp_;
    QString root_;
    QString previousFolder_;
    std::string work_;
    bool inChild_ = false;
};

} // namespace wrenfold::test
