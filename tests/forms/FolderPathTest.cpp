/*
 * Checks the functions that work on paths as plain strings, for both path styles and without
 * touching the disk. resolve turns what was typed into a full path, from a base folder and a
 * function that gives a drive's current folder. driveOf and rootOf split off the start of a path,
 * chain lists the folders down to it, and join adds one name. Tables of input and expected result
 * drive the larger tests.
 */
#include "forms/FolderPath.h"

#include <gtest/gtest.h>

namespace wrenfold::forms::folderpath {
namespace {

constexpr auto Posix = PathStyle::Posix;
constexpr auto Windows = PathStyle::Windows;

// The current folder of C: is the working directory; D: has none of its own.
std::string driveFolder(const std::string& drive) {
    // sameDrive ignores case in the Windows style, so c: and C: both get this folder.
    return sameDrive(drive, "C:", Windows) ? "C:\\Users\\anna" : "";
}

TEST(FolderPathTest, ResolvesPathsOfBothStyles) {
    // Empty and "." parts drop out and ".." takes back the part before it: /home//anna/./docs/..
    // gives /home/anna. At the root ".." has no effect, and a share counts as a root, so
    // \\server\share\.. stays at \\server\share\. C:docs starts from the current folder of C:, not
    // from the base D:\x, while \Windows takes just the drive from its base D:\x\y and gives
    // D:\Windows.
    const struct {
        PathStyle style;
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {Posix, "/home/anna", "/", "/home/anna"},
        {Posix, "/home/anna/", "/", "/home/anna"},
        {Posix, "/home//anna/./docs/..", "/", "/home/anna"},
        {Posix, "/", "/home", "/"},
        {Posix, "/..", "/home", "/"},
        {Posix, "docs", "/home/anna", "/home/anna/docs"},
        {Posix, "..", "/home/anna", "/home"},
        {Posix, "../..", "/home", "/"},
        {Posix, "", "/home", ""},
        {Windows, "C:\\Users\\anna", "C:\\", "C:\\Users\\anna"},
        {Windows, "C:/Users/anna/", "C:\\", "C:\\Users\\anna"},
        {Windows, "C:\\", "D:\\x", "C:\\"},
        {Windows, "c:\\..", "D:\\x", "c:\\"},
        {Windows, "C:", "D:\\x", "C:\\Users\\anna"},
        {Windows, "c:", "D:\\x", "C:\\Users\\anna"},
        {Windows, "D:", "C:\\Users", "D:\\"},
        {Windows, "C:docs", "D:\\x", "C:\\Users\\anna\\docs"},
        {Windows, "\\Windows", "D:\\x\\y", "D:\\Windows"},
        {Windows, "docs\\old", "D:\\x", "D:\\x\\docs\\old"},
        {Windows, "..", "D:\\x", "D:\\"},
        {Windows, "\\\\server\\share\\dir", "C:\\", "\\\\server\\share\\dir"},
        {Windows, "\\\\server\\share", "C:\\", "\\\\server\\share\\"},
        {Windows, "\\\\server\\share\\..", "C:\\", "\\\\server\\share\\"},
        {Windows, "\\\\server", "C:\\", ""},
        {Windows, "\\\\", "C:\\", ""},
        {Windows, "", "C:\\", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " from " + c.base);
        EXPECT_EQ(resolve(c.path, c.base, c.style, driveFolder), c.expected);
    }
}

TEST(FolderPathTest, DrivesAndRoots) {
    const struct {
        PathStyle style;
        const char* path;
        const char* drive;
        const char* root;
        bool driveOnly;
    } cases[] = {
        {Posix, "/home/anna", "/", "/", false},
        {Posix, "/", "/", "/", false},
        {Posix, "home", "", "/", false},
        {Windows, "C:\\Users", "C:", "C:\\", false},
        {Windows, "d:", "d:", "d:\\", true},
        {Windows, "\\\\server\\share\\dir", "\\\\server\\share", "\\\\server\\share\\", false},
        {Windows, "Users", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The drive found here goes on into rootOf, so each row checks the pair together:
        // \\server\share\dir gives the drive \\server\share and the root \\server\share\. The case
        // is kept as written: d: gives d:\.
        const std::string drive = driveOf(c.path, c.style);
        EXPECT_EQ(drive, c.drive);
        EXPECT_EQ(rootOf(drive, c.style), c.root);
        EXPECT_EQ(isDriveOnly(c.path, c.style), c.driveOnly);
    }
    EXPECT_TRUE(sameDrive("c:", "C:", Windows));
    EXPECT_FALSE(sameDrive("c:", "D:", Windows));
}

TEST(FolderPathTest, ChainRunsFromTheRootDown) {
    EXPECT_EQ(chain("/home/anna", Posix), (std::vector<std::string>{"/", "/home", "/home/anna"}));
    EXPECT_EQ(chain("/", Posix), (std::vector<std::string>{"/"}));
    EXPECT_EQ(chain("C:\\Users\\anna", Windows),
              (std::vector<std::string>{"C:\\", "C:\\Users", "C:\\Users\\anna"}));
    EXPECT_EQ(chain("\\\\srv\\share\\a", Windows),
              (std::vector<std::string>{"\\\\srv\\share\\", "\\\\srv\\share\\a"}));
    // A relative path has no root to start from, so it has no chain.
    EXPECT_TRUE(chain("relative", Posix).empty());

    // A root already ends in a separator, so join must not add a second one; /home does not, and
    // gets one.
    EXPECT_EQ(join("/", "home", Posix), "/home");
    EXPECT_EQ(join("/home", "anna", Posix), "/home/anna");
    EXPECT_EQ(join("C:\\", "Users", Windows), "C:\\Users");
}

} // namespace
} // namespace wrenfold::forms::folderpath
