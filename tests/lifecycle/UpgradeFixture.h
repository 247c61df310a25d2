#pragma once

// What the finder's tests share: the start-up fixture with the finder put away after each
// test, a folder of an earlier installation, and the folder list driven as a person drives it.

#include "forms/FolderList.h"
#include "lifecycle/FindForm.h"
#include "support/StartUpFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <string>

namespace wrenfold::test {

// A plain diary of an earlier installation: one page.
inline const std::string OldDiary = "Old memo\r\nMonday, March 3, 2025\r\nOld page\r\n"
                                    "'twas brillig and the slithy toves...all mimsy were...\r\n";

class FinderTest : public StartUpTest {
protected:
    void TearDown() override {
        findForm().unload();
        StartUpTest::TearDown();
    }

    // One identification attempt: the name box emptied and typed again, the password, OK.
    static void attempt(ScriptedUser& user, const QString& name, const QString& password) {
        user.whenFormShown("PassWordForm")
            .typeInto("UserNameText", "")
            .press(Qt::Key_A, Qt::ControlModifier)
            .type(name)
            .typeInto("PasswordText", password)
            .click("OKButton");
    }

    // A folder inside the working directory (created), as its full path.
    std::string folderInWork(const std::string& name) const {
        EXPECT_TRUE(QDir(QString::fromStdString(inWork(""))).mkpath(QString::fromStdString(name)));
        return inWork(name);
    }
    // A folder beside the working directory (created), as its full path.
    std::string folderBesideWork(const std::string& name) const {
        EXPECT_TRUE(
            QDir(QString::fromStdString(besideWork())).mkpath(QString::fromStdString(name)));
        return fileSystem().join(besideWork(), name);
    }
    // The folder that holds the working directory.
    std::string besideWork() const {
        const std::string work = inWork("");
        return work.substr(0, work.find_last_of('/', work.size() - 2));
    }

    // The files of an earlier installation in folder: the plain diary and enciphered
    // preferences with that password.
    static void writeOldFiles(const std::string& folder, const std::string& name,
                              const StoredPrefs& prefs = {}) {
        writeBytes(fileSystem().join(folder, name + ".dry"), OldDiary);
        writeEncipheredPrefs(fileSystem().join(folder, name + ".prf"), prefs);
    }

    static bool exists(const std::string& path) {
        return QFile::exists(QString::fromStdString(path));
    }

    // Opens a folder of the finder's list as a person does: a double-click on its row.
    static void doubleClickFolder(QWidget* window, const std::string& folder) {
        auto* list = window->findChild<forms::FolderList*>(QStringLiteral("Dir1"));
        ASSERT_NE(list, nullptr);
        int row = -1;
        for (int i = 0; i < list->rowCount(); ++i) {
            if (list->rowPath(i) == folder) {
                row = i;
            }
        }
        ASSERT_GE(row, 0) << folder << " is not listed";
        list->scrollToItem(list->rowItem(row));
        const QRect rect = list->visualItemRect(list->rowItem(row));
        const QPoint point = list->viewport()->mapTo(window, rect.center());
        QPointer<QWindow> handle = window->windowHandle();
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, point);
        if (handle) {
            QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, point);
        }
    }
    static ScriptedUser::Step& open(ScriptedUser::Step& step, const std::string& folder) {
        return step.run([folder](QWidget* window) { doubleClickFolder(window, folder); },
                        QString::fromStdString("open " + folder));
    }
};

} // namespace wrenfold::test
