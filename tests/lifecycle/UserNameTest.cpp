#include "lifecycle/UserName.h"

#include <gtest/gtest.h>

using wrenfold::userNameProblem;

TEST(UserName, NamesThatStayInsideTheFolderAreAccepted) {
    for (const char* name : {"anna", "Anna Maria", "o'neil", "jean-luc", "zoë", "a.b", "con2x",
                             "nulla", "comet", "x"}) {
        EXPECT_TRUE(userNameProblem(QString::fromUtf8(name)).isEmpty()) << name;
    }
}

TEST(UserName, NamesThatWouldMoveOrBreakTheFilesAreRefused) {
    for (const char* name :
         {"", "../anna", "..", ".", "a/b", "a\\b", "c:anna", "*", "an?a", "a\"b", "a<b", "a>b",
          "a|b", " anna", "anna ", ".anna", "anna.", "con", "CON", "nul.txt", "com1", "LPT9",
          "aux", "prn.dry", "a\tb", "a\nb", "a\x7f", "ł"}) {
        EXPECT_FALSE(userNameProblem(QString::fromUtf8(name)).isEmpty()) << name;
    }
}
