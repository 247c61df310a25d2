/*
 * Checks which drive a drive list starts at, how it spells its drives and when it announces a
 * change. The first tests build a list without a window and read it back. The fixture puts one in
 * a shown window, sends it keys and clicks, and logs the drive at each change signal, so that a
 * test can compare the whole log. The last test passes those signals on to a folder list that
 * reads its folders from a map.
 */
#include "forms/DriveList.h"
#include "forms/FolderList.h"

#include "ControlsTestSupport.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <map>
#include <vector>

namespace wrenfold::forms {
namespace {

using testing::ControlWindow;

const std::vector<std::string> WindowsDrives{"A:\\", "C:\\", "D:\\"};

TEST(DriveListTest, OnPosixThereIsOneDrive) {
    DriveList list({"/"}, "/home/anna", nullptr, PathStyle::Posix);
    EXPECT_EQ(list.drive(), "/");
    EXPECT_EQ(list.drives(), std::vector<std::string>({"/"}));
    EXPECT_EQ(list.count(), 1);
}

TEST(DriveListTest, StartsAtTheDriveOfTheWorkingDirectory) {
    DriveList list(WindowsDrives, "c:\\Users\\anna", nullptr, PathStyle::Windows);
    EXPECT_EQ(list.drives(), std::vector<std::string>({"A:", "C:", "D:"}));
    EXPECT_EQ(list.drive(), "C:");
    EXPECT_EQ(list.currentText(), QStringLiteral("C:"));

    // A working directory on a drive the list lacks adds that drive.
    DriveList other(WindowsDrives, "E:\\work", nullptr, PathStyle::Windows);
    EXPECT_EQ(other.drive(), "E:");
    EXPECT_EQ(other.drives().back(), "E:");
}

class DriveListPickTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window's widget is the parent and deletes the list, so the fixture needs no
        // TearDown.
        list = new DriveList(WindowsDrives, "C:\\Users\\anna", window.widget(), PathStyle::Windows);
        list->setGeometry(10, 10, 145, 21);
        QObject::connect(list, &DriveList::change, [this] { changes.push_back(list->drive()); });
        ASSERT_TRUE(window.show());
        QTest::qWait(10);
    }

    ControlWindow window;
    DriveList* list = nullptr;
    std::vector<std::string> changes; // the drive at each change
};

TEST_F(DriveListPickTest, PickingAnotherDriveWithTheKeysRaisesChange) {
    EXPECT_TRUE(changes.empty());
    // C: is the middle one of three rows: Down reaches D:, a second Down has nowhere to go and
    // raises nothing, and Up returns to C:.
    list->setFocus();
    testing::key(list, Qt::Key_Down);
    EXPECT_EQ(changes, std::vector<std::string>({"D:"}));
    testing::key(list, Qt::Key_Down); // already the last drive
    testing::key(list, Qt::Key_Up);
    EXPECT_EQ(changes, std::vector<std::string>({"D:", "C:"}));
}

TEST_F(DriveListPickTest, PickingADriveFromTheOpenListRaisesChange) {
    const auto pick = [this](int row) {
        testing::click(list, list->rect().center());
        QAbstractItemView* view = list->view();
        // The open list is a window of its own, so the click goes to that window's QWindow, once
        // it is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const QRect item = view->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(view->window()->windowHandle(), Qt::LeftButton, {},
                          view->viewport()->mapTo(view->window(), item.center()));
        QTest::qWait(10);
    };
    pick(0);
    EXPECT_EQ(changes, std::vector<std::string>({"A:"}));
    EXPECT_EQ(list->drive(), "A:");
    pick(0); // the same drive again
    EXPECT_EQ(changes, std::vector<std::string>({"A:"}));
}

TEST_F(DriveListPickTest, SettingTheDriveRaisesChangeWhenItIsAnother) {
    EXPECT_TRUE(list->setDrive("d:"));
    EXPECT_EQ(list->drive(), "D:");
    // D: is already the drive, so this succeeds without a second change. Q: is not in the list: it
    // is refused and D: stays.
    EXPECT_TRUE(list->setDrive("D:\\"));
    EXPECT_FALSE(list->setDrive("Q:"));
    EXPECT_EQ(list->drive(), "D:");
    EXPECT_EQ(changes, std::vector<std::string>({"D:"}));
}

// The two lists wired as in the finder: picking a drive opens that drive's current folder.
TEST_F(DriveListPickTest, APickOpensTheDrivesCurrentFolderInAFolderList) {
    const std::map<std::string, std::vector<std::string>> folders{{"C:\\Users\\anna", {}},
                                                                  {"D:\\", {"Old"}}};
    FolderList dir(
        [&folders](const std::string& folder, std::vector<std::string>& names) {
            const auto found = folders.find(folder);
            if (found == folders.end()) {
                return false;
            }
            names = found->second;
            return true;
        },
        "C:\\Users\\anna", nullptr, PathStyle::Windows);
    std::vector<std::string> opened;
    QObject::connect(&dir, &FolderList::change, [&] { opened.push_back(dir.path()); });
    QObject::connect(list, &DriveList::change, [&] { dir.setPath(list->drive()); });

    list->setFocus();
    testing::key(list, Qt::Key_Down);
    testing::key(list, Qt::Key_Up);
    EXPECT_EQ(opened, std::vector<std::string>({"D:\\", "C:\\Users\\anna"}));
}

} // namespace
} // namespace wrenfold::forms
