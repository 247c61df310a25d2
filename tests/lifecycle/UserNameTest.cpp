#include "lifecycle/UserName.h"

#include "storage/UserName.h"
#include "support/UserNameCases.h"
#include "system/PosixFileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>

using wrenfold::userNameProblem;

// The program takes and refuses the names the storage core's rule does (the companion command
// as well): typed into the identification dialog, a name is given as the control holds it.
TEST(UserName, TheProgramTakesTheNamesOfTheSharedRule) {
    for (const wrenfold::test::UserNameCase& c : wrenfold::test::UserNameCases) {
        const QString problem = userNameProblem(QString::fromUtf8(c.typed));
        EXPECT_EQ(problem.isEmpty(), c.fileName != nullptr)
            << c.typed << ": " << problem.toStdString();
    }
    // Half of a character outside the Basic Multilingual Plane is no character.
    for (const QString& half : {QString(QChar(0xD83D)), QStringLiteral("a") + QChar(0xDC26)}) {
        EXPECT_TRUE(userNameProblem(half).contains(QStringLiteral("half a character")));
    }
    EXPECT_EQ(userNameProblem(QStringLiteral(" lead")),
              QStringLiteral("A user name cannot begin or end with a blank or a dot. Please type "
                             "another user name."));
}

// The user's file name has always been the typed name in lower case as Qt lowers it: the
// storage core lowers every character alike, so no user's files are named anew.
TEST(UserName, TheCoreLowersEveryCharacterAsTheProgramAlwaysHas) {
    int differ = 0;
    for (char32_t code = 1; code < 0x110000; ++code) {
        if (code >= 0xD800 && code < 0xE000) {
            continue;
        }
        const QString letter = QString::fromUcs4(&code, 1);
        const std::string lower = wrenfold::LowerCase(letter.toUtf8().toStdString());
        if (lower != letter.toLower().toUtf8().toStdString() && ++differ <= 10) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(code);
        }
    }
    EXPECT_EQ(differ, 0);
}

namespace {

// A folder of the test's own on this machine's file system.
struct NameFolder {
    NameFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wrenfold-names-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }
    ~NameFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

} // namespace

// Every file the program derives from a user name (kept copies of the diary and the siblings
// of their saves included) must fit the folder's name limit: the longest name accepted can
// have all its files written, and one letter more is refused with a message.
TEST(UserName, ANameTooLongForItsFilesIsRefused) {
    NameFolder folder;
    ASSERT_FALSE(folder.path.empty());
    wrenfold::PosixFileSystem files;
    const auto problem = [&](int length) {
        return userNameProblem(QString(length, QLatin1Char('a')), files, folder.path);
    };
    int longest = 1;
    while (longest < 1000 && problem(longest + 1).isEmpty()) {
        ++longest;
    }
    ASSERT_GT(longest, 100);
    ASSERT_LT(longest, 255);
    const std::string name(static_cast<std::size_t>(longest), 'a');
    for (const char* ending : {".dry.damaged-1000", ".dry.unsaved", ".prf.changed-1000", ".lock"}) {
        EXPECT_TRUE(files.replaceFileAtomically(folder.path + "/" + name + ending, "x").ok())
            << ending;
    }
    const QString refused = problem(300);
    EXPECT_TRUE(refused.contains(QStringLiteral("too long"))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QString::number(longest))) << refused.toStdString();

    // The limit counts the bytes of the UTF-8 name: a Cyrillic letter takes two.
    const QString cyrillic = [](int letters) {
        return QString(letters, QChar(0x0436));
    }(longest / 2);
    EXPECT_TRUE(userNameProblem(cyrillic, files, folder.path).isEmpty());
    EXPECT_FALSE(userNameProblem(cyrillic + QChar(0x0436), files, folder.path).isEmpty());
    const std::string utf8 = cyrillic.toUtf8().toStdString();
    EXPECT_TRUE(files.replaceFileAtomically(folder.path + "/" + utf8 + ".dry.unsaved", "x").ok());
}
