/*
 * Checks the folder list: the rows it shows, the ways to open a folder, and what happens when one
 * cannot be read. A map stands in for the disk, and the list reads it through the lister function
 * it is given. The fixture shows the list in a window and logs the path at each change and each
 * folder that failed to open; the tests then click, press keys or call setPath and compare rows,
 * path and logs. The last test needs no window and covers Windows drives.
 */
#include "forms/FolderList.h"

#include "ControlsTestSupport.h"

#include <QSignalSpy>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace wrenfold::forms {
namespace {

using testing::ControlWindow;
using Rows = std::vector<std::string>;

// Folders as the lister sees them; a folder not named here cannot be read.
struct FakeFolders {
    std::map<std::string, Rows> folders;

    // The function keeps a pointer to this object, so the object must outlive any list that uses
    // it. Each call looks in the map anew.
    FolderLister lister() {
        return [this](const std::string& folder, std::vector<std::string>& names) {
            const auto found = folders.find(folder);
            if (found == folders.end()) {
                return false;
            }
            names = found->second;
            return true;
        };
    }
};

Rows rowsOf(const FolderList& list) {
    Rows rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        rows.push_back(list.rowPath(row));
    }
    return rows;
}

class FolderListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The names are out of order on purpose, so that the sorting shows. "locked" is listed
        // under /home/anna but has no entry of its own, so it appears as a row yet fails to open.
        fake.folders = {
            {"/", {"home", "etc"}},
            {"/etc", {}},
            {"/home", {"bob", "anna"}},
            {"/home/bob", {}},
            {"/home/anna", {"charlie", "alpha", "Bravo", "locked"}},
            {"/home/anna/alpha", {}},
            {"/home/anna/Bravo", {"deep"}},
            {"/home/anna/Bravo/deep", {}},
            {"/home/anna/charlie", {}},
        };
        create("/home/anna");
    }

    void create(const std::string& workingDirectory) {
        // Null on the call from SetUp; a test that calls create again replaces the list made
        // there.
        delete list;
        list = new FolderList(fake.lister(), workingDirectory, window.widget(), PathStyle::Posix);
        list->setGeometry(10, 10, 250, 260);
        QObject::connect(list, &FolderList::change, [this] { changes.push_back(list->path()); });
        QObject::connect(list, &FolderList::openFailed,
                         [this](const QString& path) { failures.push_back(path.toStdString()); });
        ASSERT_TRUE(window.show());
        // A child added to a window that is already on the screen stays hidden until it is shown
        // itself.
        list->show();
        QTest::qWait(10);
    }

    int rowOf(const std::string& path) const {
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->rowPath(row) == path) {
                return row;
            }
        }
        // ADD_FAILURE records the failure and goes on; the fatal assertions cannot be used in a
        // function that returns a value.
        ADD_FAILURE() << path << " is not listed";
        return 0;
    }

    QPoint centreOf(const std::string& path) const {
        // The item's rectangle is in viewport coordinates, while the click helpers expect a point
        // in the list's own.
        const QRect rect = list->visualItemRect(list->rowItem(rowOf(path)));
        return list->viewport()->mapTo(list, rect.center());
    }

    // Declared before window, so it is destroyed after it: the list goes with the window, and its
    // lister points into fake.
    FakeFolders fake;
    ControlWindow window{QSize(300, 300)};
    FolderList* list = nullptr;
    Rows changes;  // the path at each change
    Rows failures; // the folders that could not be opened
};

TEST_F(FolderListTest, StartsAtTheWorkingDirectoryWithoutAChange) {
    EXPECT_EQ(list->path(), "/home/anna");
    // First the folders from the root down to the open one, row 2, then its subfolders, sorted
    // without regard to case: alpha comes before Bravo, which byte order would turn round. /etc, a
    // sibling of /home, is not shown.
    EXPECT_EQ(rowsOf(*list), (Rows{"/", "/home", "/home/anna", "/home/anna/alpha",
                                   "/home/anna/Bravo", "/home/anna/charlie", "/home/anna/locked"}));
    EXPECT_EQ(list->openRow(), 2);
    EXPECT_EQ(list->currentItem(), list->rowItem(2));
    EXPECT_EQ(list->rowItem(0)->text(0), QStringLiteral("/"));
    EXPECT_EQ(list->rowItem(2)->text(0), QStringLiteral("anna"));
    EXPECT_EQ(list->rowItem(4)->text(0), QStringLiteral("Bravo"));
    // Each folder is indented below the one above it; the subfolders one step below the open one.
    const auto left = [this](int row) { return list->visualItemRect(list->rowItem(row)).left(); };
    EXPECT_LT(left(0), left(1));
    EXPECT_LT(left(1), left(2));
    EXPECT_LT(left(2), left(3));
    EXPECT_EQ(left(3), left(6));
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(failures.empty());
}

TEST_F(FolderListTest, DoubleClickOpensTheFolderAndRaisesChange) {
    const struct {
        const char* folder;
        Rows rows;
    } cases[] = {
        {"/home/anna/Bravo",
         {"/", "/home", "/home/anna", "/home/anna/Bravo", "/home/anna/Bravo/deep"}},
        {"/home", {"/", "/home", "/home/anna", "/home/bob"}},
        {"/", {"/", "/etc", "/home"}},
        {"/", {"/", "/etc", "/home"}}, // the open folder itself
    };
    // One list runs through all the cases, so each folder must be a row of the listing that the
    // case before left. The last case opens the folder that is open already and still expects a
    // change.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        changes.clear();
        testing::doubleClick(list, centreOf(c.folder));
        EXPECT_EQ(changes, Rows({c.folder}));
        EXPECT_EQ(list->path(), c.folder);
        EXPECT_EQ(rowsOf(*list), c.rows);
    }
}

TEST_F(FolderListTest, AClickSelectsAndEnterOpens) {
    testing::click(list, centreOf("/home/anna/alpha"));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(list->path(), "/home/anna");
    // The click made alpha the current row, so Down moves to Bravo, the next in sorted order, and
    // Return opens that.
    testing::key(list, Qt::Key_Down);
    testing::key(list, Qt::Key_Return);
    EXPECT_EQ(changes, Rows({"/home/anna/Bravo"}));
    EXPECT_EQ(list->path(), "/home/anna/Bravo");
}

TEST_F(FolderListTest, SettingThePathOpensItAndRaisesChange) {
    // The order matters, since a relative path starts from the folder the case before opened: from
    // /home/bob, ".." gives /home, and from there anna/./Bravo gives /home/anna/Bravo.
    const struct {
        const char* set;
        const char* opened;
    } cases[] = {
        {"/home/bob/", "/home/bob"},          {"..", "/home"},
        {"anna/./Bravo", "/home/anna/Bravo"}, {"/", "/"},
        {"/home/anna", "/home/anna"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        changes.clear();
        EXPECT_TRUE(list->setPath(c.set));
        EXPECT_EQ(changes, Rows({c.opened}));
        EXPECT_EQ(list->path(), c.opened);
        EXPECT_EQ(list->rowPath(list->openRow()), c.opened);
    }
    EXPECT_TRUE(failures.empty());
}

TEST_F(FolderListTest, AFolderThatCannotBeReadLeavesTheListWhereItWas) {
    const Rows before = rowsOf(*list);
    // A double-click and a failed setPath take the same course: openFailed names the folder,
    // change is not raised, and path and rows stay as they were.
    testing::doubleClick(list, centreOf("/home/anna/locked"));
    EXPECT_FALSE(list->setPath("/nowhere"));
    EXPECT_FALSE(list->setPath(""));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(failures, Rows({"/home/anna/locked", "/nowhere", ""}));
    EXPECT_EQ(list->path(), "/home/anna");
    EXPECT_EQ(rowsOf(*list), before);

    // The list still works.
    testing::doubleClick(list, centreOf("/home/anna/charlie"));
    EXPECT_EQ(changes, Rows({"/home/anna/charlie"}));
}

TEST_F(FolderListTest, AWorkingDirectoryThatCannotBeReadIsShownWithoutSubfolders) {
    changes.clear();
    // The starting folder is kept even though it cannot be read: it is the last row, with nothing
    // below it, and the folders above it can still be opened.
    create("/home/anna/locked");
    EXPECT_EQ(list->path(), "/home/anna/locked");
    EXPECT_EQ(rowsOf(*list), (Rows{"/", "/home", "/home/anna", "/home/anna/locked"}));
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(failures.empty());
    testing::doubleClick(list, centreOf("/home"));
    EXPECT_EQ(changes, Rows({"/home"}));
}

TEST(FolderListWindowsTest, ADriveAloneOpensThatDrivesCurrentFolder) {
    FakeFolders fake;
    fake.folders = {
        {"C:\\", {"Users"}}, {"C:\\Users", {"anna"}}, {"C:\\Users\\anna", {"Diary"}},
        {"D:\\", {"Old"}},   {"D:\\Old", {}},
    };
    FolderList list(fake.lister(), "C:\\Users\\anna", nullptr, PathStyle::Windows);
    Rows changes;
    QObject::connect(&list, &FolderList::change, [&] { changes.push_back(list.path()); });
    EXPECT_EQ(rowsOf(list),
              (Rows{"C:\\", "C:\\Users", "C:\\Users\\anna", "C:\\Users\\anna\\Diary"}));
    EXPECT_EQ(list.rowItem(0)->text(0), QStringLiteral("C:\\"));

    EXPECT_TRUE(list.setPath("D:"));
    EXPECT_EQ(list.path(), "D:\\");
    EXPECT_EQ(rowsOf(list), (Rows{"D:\\", "D:\\Old"}));
    // Opening D: did not lose the place on C:. The lower-case drive finds it and the path comes
    // back as C:\Users\anna.
    EXPECT_TRUE(list.setPath("c:"));
    EXPECT_EQ(list.path(), "C:\\Users\\anna");
    EXPECT_EQ(changes, (Rows{"D:\\", "C:\\Users\\anna"}));

    list.setDriveFolder([](const std::string& drive) {
        return drive == "D:" ? std::string("D:\\Old") : std::string();
    });
    EXPECT_TRUE(list.setPath("D:"));
    EXPECT_EQ(list.path(), "D:\\Old");
    EXPECT_FALSE(list.setPath("E:"));
    EXPECT_EQ(list.path(), "D:\\Old");
}

} // namespace
} // namespace wrenfold::forms
