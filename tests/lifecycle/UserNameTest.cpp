#include "lifecycle/UserName.h"

#include "system/PosixFileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>

using wrenfold::userNameProblem;

TEST(UserName, NamesThatStayInsideTheFolderAreAccepted) {
    for (const char* name :
         {"anna", "Anna Maria", "o'neil", "jean-luc", "zoë", "a.b", "con2x", "nulla", "comet", "x",
          "ł", "Дмитрий", "Σοφία", "さくら", "김민준", "דוד", "محمد", "e\u0301mile", "🐦 wren"}) {
        EXPECT_TRUE(userNameProblem(QString::fromUtf8(name)).isEmpty()) << name;
    }
}

TEST(UserName, NamesThatWouldMoveOrBreakTheFilesAreRefused) {
    for (const char* name :
         {"",       "../anna",    "..",         ".",        "a/b",  "a\\b",    "c:anna",
          "*",      "an?a",       "a\"b",       "a<b",      "a>b",  "a|b",     " anna",
          "anna ",  ".anna",      "anna.",      "con",      "CON",  "nul.txt", "com1",
          "LPT9",   "aux",        "prn.dry",    "a\tb",     "a\nb", "a\x7f",   "a\u0085b",
          "\u009B", "Дмитрий/..", "..\\さくら", "さくら:x", "CON.Σ"}) {
        EXPECT_FALSE(userNameProblem(QString::fromUtf8(name)).isEmpty()) << name;
    }
    // Half of a character outside the Basic Multilingual Plane is no character.
    for (const QString& half : {QString(QChar(0xD83D)), QStringLiteral("a") + QChar(0xDC26)}) {
        EXPECT_FALSE(userNameProblem(half).isEmpty());
    }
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
