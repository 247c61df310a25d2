// The finder on its own: its window, what it shows for the folder opened, and what its OK
// refuses to do. The whole upgrade, within identification, is in UpgradeTest.cpp.
#include "lifecycle/FindForm.h"

#include "UpgradeFixture.h"
#include "forms/CommandButton.h"
#include "forms/Controls.h"
#include "forms/DriveList.h"
#include "forms/Label.h"
#include "forms/ModalWait.h"
#include "lifecycle/Identification.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace wrenfold;
using forms::Bounds;
using test::ScriptedUser;

namespace {

class FindFormTest : public test::FinderTest {
protected:
    void SetUp() override {
        FinderTest::SetUp();
        setUserFileSet(QStringLiteral("anna"));
    }

    // The finder as "Upgrade" runs it: centred, shown, and waited on until it is hidden.
    static void runFinder() {
        FindForm& finder = *findForm();
        forms::CenterForm(finder);
        finder.show();
        forms::waitUntilHidden(&finder);
    }

    static void expectFound(bool found) {
        FindForm& finder = *findForm();
        if (found) {
            EXPECT_EQ(finder.FoundLabel->caption(), "File found");
            EXPECT_EQ(finder.FoundLabel->foreColor(), QColor(192, 0, 0));
            EXPECT_TRUE(finder.Command1->isEnabled());
            EXPECT_EQ(finder.defaultButton(), finder.Command1);
        } else {
            EXPECT_EQ(finder.FoundLabel->caption(), "File not found");
            EXPECT_EQ(finder.FoundLabel->foreColor(), forms::buttonTextColor());
            EXPECT_FALSE(finder.Command1->isEnabled());
            EXPECT_EQ(finder.defaultButton(), finder.Command2);
        }
    }
};

TEST_F(FindFormTest, IsCreatedWithItsDesignedWindowAndControlsAtTheWorkingDirectory) {
    FindForm& form = *findForm();
    EXPECT_EQ(form.caption(), "Find Previous Diary File");
    EXPECT_EQ(form.border(), forms::Form::Border::FixedDialog);
    EXPECT_FALSE(form.showsInTaskbar());
    EXPECT_EQ(form.clientWidth(), 5460);
    EXPECT_EQ(form.clientHeight(), 2580);
    EXPECT_EQ(form.windowModality(), Qt::ApplicationModal);

    EXPECT_EQ(forms::boundsOf(*form.Dir1), (Bounds{120, 120, 2775, 2280}));
    EXPECT_EQ(forms::boundsOf(*form.Drive1), (Bounds{3120, 120, 2175, 315}));
    EXPECT_EQ(forms::boundsOf(*form.Label2), (Bounds{3120, 720, 2175, 615}));
    EXPECT_EQ(forms::boundsOf(*form.FoundLabel), (Bounds{3120, 1560, 2175, 255}));
    EXPECT_EQ(forms::boundsOf(*form.Command1), (Bounds{3240, 2040, 855, 375}));
    EXPECT_EQ(forms::boundsOf(*form.Command2), (Bounds{4320, 2040, 855, 375}));
    EXPECT_EQ(form.Dir1->objectName(), "Dir1");
    EXPECT_EQ(form.Drive1->objectName(), "Drive1");

    EXPECT_EQ(form.Label2->caption(),
              "Please find the directory where the previous version was installed.");
    EXPECT_EQ(form.FoundLabel->align(), forms::Label::Align::Center);
    EXPECT_EQ(form.Command1->caption(), "OK");
    EXPECT_EQ(form.Command2->caption(), "Cancel");
    EXPECT_EQ(form.defaultButton(), form.Command2);

    // The lists open the working directory and its drive, and no change runs: even with the
    // user's files right there, nothing is shown and OK stays disabled.
    EXPECT_EQ(form.Dir1->path(), fileSystem().workingDirectory());
    EXPECT_EQ(form.Drive1->drive(), "/");
    EXPECT_EQ(form.FoundLabel->caption(), "");
    EXPECT_FALSE(form.Command1->isEnabled());
}

TEST_F(FindFormTest, WithTheFilesInTheWorkingDirectoryNothingIsShownUntilAFolderIsOpened) {
    writeOldFiles(fileSystem().workingDirectory(), "anna");
    ScriptedUser user;
    auto& step = user.whenFormShown("FindForm").run([](QWidget*) {
        EXPECT_EQ(findForm()->FoundLabel->caption(), "");
        EXPECT_FALSE(findForm()->Command1->isEnabled());
    });
    // Opening the folder that is open already raises the change.
    open(step, fileSystem().workingDirectory())
        .run([](QWidget*) { expectFound(true); })
        .click("Command2");
    runFinder();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
}

// Each folder is opened in turn from the working directory, so the label also goes from
// found to not found and back.
TEST_F(FindFormTest, ShowsWhetherBothFilesOfTheUserAreInTheOpenedFolder) {
    struct File {
        const char* name;
        bool hidden; // given the hidden attribute (on POSIX: made private to the user)
    };
    const struct {
        const char* folder;
        std::vector<File> files;
        bool found;
    } cases[] = {
        {"both", {{"anna.dry", false}, {"anna.prf", false}}, true},
        {"diaryonly", {{"anna.dry", false}}, false},
        {"prefsonly", {{"anna.prf", false}}, false},
        {"bothhidden", {{"anna.dry", true}, {"anna.prf", true}}, true},
        {"onehidden", {{"anna.dry", false}, {"anna.prf", true}}, true},
        {"dotnames", {{".anna.dry", false}, {".anna.prf", false}}, false},
        {"otheruser", {{"bob.dry", false}, {"bob.prf", false}}, false},
        {"upper", {{"ANNA.DRY", false}, {"ANNA.PRF", false}}, false},
    };
    const std::string work = fileSystem().workingDirectory();
    ScriptedUser user;
    auto& step = user.whenFormShown("FindForm");
    for (const auto& c : cases) {
        const std::string folder = folderInWork(c.folder);
        for (const File& file : c.files) {
            const std::string path = fileSystem().join(folder, file.name);
            test::writeBytes(path, "line\r\n");
            if (file.hidden) {
                ASSERT_TRUE(fileSystem().setHidden(path, true));
            }
        }
        const std::string label = c.folder;
        open(step, folder).run([label, found = c.found](QWidget*) {
            SCOPED_TRACE(label);
            expectFound(found);
        });
        if (!c.found) {
            // A disabled OK cannot be pressed: the finder stays and nothing is moved.
            std::vector<std::string> paths;
            for (const File& file : c.files) {
                paths.push_back(fileSystem().join(folder, file.name));
            }
            step.click("Command1").run([label, paths](QWidget* window) {
                SCOPED_TRACE(label);
                EXPECT_TRUE(window->isVisible());
                for (const std::string& path : paths) {
                    EXPECT_TRUE(exists(path));
                }
            });
        }
        open(step, work).run([](QWidget*) { expectFound(false); });
    }
    step.click("Command2");
    runFinder();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_FALSE(exists(inWork("anna.dry")));
    EXPECT_FALSE(exists(inWork("anna.prf")));
    EXPECT_TRUE(user.messagesSeen().isEmpty()) << user.messagesSeen().join("|").toStdString();
}

// At a drive's root the folder path already ends in the separator: the candidates are the root
// followed directly by the name. Runs where the root can be written (as root).
TEST_F(FindFormTest, AtTheRootTheCandidatesFollowTheRootDirectly) {
    if (::access("/", W_OK) != 0) {
        GTEST_SKIP() << "the root folder cannot be written here";
    }
    const std::string name = "wrenfoldfindertest" + std::to_string(::getpid());
    struct Cleanup {
        std::string name;
        ~Cleanup() {
            std::remove(("/" + name + ".dry").c_str());
            std::remove(("/" + name + ".prf").c_str());
        }
    } cleanup{name};
    setUserFileSet(QString::fromStdString(name));
    writeOldFiles("/", name);

    ScriptedUser user;
    open(user.whenFormShown("FindForm"), "/")
        .run([](QWidget*) {
            EXPECT_EQ(findForm()->Dir1->path(), "/");
            expectFound(true);
        })
        .click("Command1");
    runFinder();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    EXPECT_TRUE(user.messagesSeen().isEmpty()) << user.messagesSeen().join("|").toStdString();
    EXPECT_EQ(missingForm()->SelectionLabel->caption(), "Found");
    EXPECT_FALSE(exists("/" + name + ".dry"));
    EXPECT_FALSE(exists("/" + name + ".prf"));
    EXPECT_EQ(test::readBytes(inWork(name + ".dry")), test::OldDiary);
}

// A folder that cannot be read (here: gone since it was listed) is reported; the finder stays at
// the folder that was open, as it was, with the drive list on its drive.
TEST_F(FindFormTest, AFolderThatCannotBeReadIsReportedAndTheFinderStays) {
    const std::string old = folderInWork("old");
    writeOldFiles(old, "anna");
    ASSERT_TRUE(QDir(QString::fromStdString(old)).mkpath("gone"));
    const std::string gone = fileSystem().join(old, "gone");
    ScriptedUser user;
    open(user.whenFormShown("FindForm"), old).run([gone](QWidget*) {
        expectFound(true);
        ASSERT_TRUE(QDir(QString::fromStdString(gone)).removeRecursively());
    });
    open(user.whenFormShown("FindForm"), gone);
    user.whenMessageBox(QString::fromStdString(gone))
        .run([](QWidget* box) { EXPECT_EQ(box->windowTitle(), "Anna"); })
        .answer(forms::msg::Ok);
    user.whenFormShown("FindForm")
        .run([old](QWidget* window) {
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(findForm()->Dir1->path(), old);
            EXPECT_EQ(findForm()->Drive1->drive(), "/");
            expectFound(true);
        })
        .click("Command2");
    runFinder();
    EXPECT_TRUE(user.finished()) << user.report().toStdString();
    ASSERT_EQ(user.messagesSeen().size(), 1);
    EXPECT_TRUE(user.messagesSeen()[0].contains("Could not read the folder"))
        << user.messagesSeen()[0].toStdString();
    EXPECT_TRUE(exists(fileSystem().join(old, "anna.dry")));
}

// The working directory chosen as the source, by its own path or through a link to it: the
// candidates are the very files the user already has, so they are neither copied onto
// themselves nor deleted; the user is told and the finder stays.
TEST_F(FindFormTest, TheWorkingDirectoryItselfIsNeverImported) {
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "through a link" : "its own path");
        const std::string work = fileSystem().workingDirectory();
        writeOldFiles(work, "anna");
        const std::string prefsBytes = test::readBytes(inWork("anna.prf"));
        std::string folder = work;
        if (throughLink) {
            folder = inWork("link");
            ASSERT_EQ(::symlink(work.c_str(), folder.c_str()), 0);
        }
        ScriptedUser user;
        open(user.whenFormShown("FindForm"), folder)
            .run([](QWidget*) { expectFound(true); })
            .click("Command1");
        user.whenMessageBox("These are the files Wrenfold already uses").answer(forms::msg::Ok);
        user.whenFormShown("FindForm")
            .run([](QWidget* window) {
                EXPECT_TRUE(window->isVisible());
                expectFound(true);
                EXPECT_EQ(missingForm()->SelectionLabel->caption(), "");
            })
            .click("Command2");
        runFinder();
        EXPECT_TRUE(user.finished()) << user.report().toStdString();
        EXPECT_EQ(test::readBytes(inWork("anna.dry")), test::OldDiary);
        EXPECT_EQ(test::readBytes(inWork("anna.prf")), prefsBytes);
        TearDown();
        SetUp();
    }
}

// The button drawn as the default is the one Enter presses. "File found" makes OK the default,
// and Enter in the folder list, on the folder just opened, imports; on another folder it opens
// that one, with no button drawn as the default meanwhile.
TEST_F(FindFormTest, EnterPressesTheButtonDrawnAsTheDefault) {
    const std::string old = folderInWork("old");
    writeOldFiles(old, "anna");
    auto drawn = [](bool ok, bool cancel, const char* where) {
        return [=](QWidget* window) {
            SCOPED_TRACE(where);
            EXPECT_EQ(window->focusWidget(), findForm()->Dir1);
            EXPECT_EQ(findForm()->Command1->isDefault(), ok);
            EXPECT_EQ(findForm()->Command2->isDefault(), cancel);
        };
    };
    ScriptedUser user;
    auto& step = user.whenFormShown("FindForm");
    open(step, fileSystem().workingDirectory()).run(drawn(false, true, "File not found"));
    step.press(Qt::Key_Down).run(drawn(false, false, "another folder selected"));
    step.pressEnter().run([old](QWidget*) {
        EXPECT_EQ(findForm()->Dir1->path(), old);
        expectFound(true);
    });
    step.run(drawn(true, false, "File found")).pressEnter();
    FindForm& finder = *findForm();
    forms::CenterForm(finder);
    finder.show();
    EXPECT_TRUE(user.runUntilFinished()) << user.report().toStdString();
    EXPECT_FALSE(finder.isVisible()) << "Enter did not press OK";
    finder.hide();
    EXPECT_TRUE(user.messagesSeen().isEmpty()) << user.messagesSeen().join("|").toStdString();
    EXPECT_EQ(missingForm()->SelectionLabel->caption(), "Found");
    EXPECT_EQ(test::readBytes(inWork("anna.dry")), test::OldDiary);
    EXPECT_FALSE(exists(fileSystem().join(old, "anna.dry")));
}

} // namespace
