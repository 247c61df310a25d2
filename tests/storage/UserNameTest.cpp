// The user name rule that both programs share: which names are taken, which files they name,
// and which files an earlier version's name for the same user is found by.
#include "storage/UserName.h"

#include "support/UserNameCases.h"
#include "system/PosixFileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <vector>

using namespace wrenfold;

namespace {

// A folder of the test's own on this machine's file system.
struct NameFolder : ::testing::Test {
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "wrenfold-names-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        path = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    void make(const std::string& name) const { std::ofstream(path + "/" + name) << "x"; }

    std::string path;
    PosixFileSystem files;
};

TEST_F(NameFolder, EachNameIsTakenOrRefusedAndNamesItsFilesInLowerCaseComposed) {
    for (const test::UserNameCase& c : test::UserNameCases) {
        SCOPED_TRACE(c.typed);
        const std::string problem = UserNameProblem(c.typed, files, path);
        if (c.fileName == nullptr) {
            EXPECT_FALSE(problem.empty());
            continue;
        }
        EXPECT_EQ(problem, "");
        EXPECT_EQ(UserFileName(c.typed), c.fileName);
        EXPECT_EQ(ExistingUserFileName(c.typed, files, path), c.fileName) << "no files yet";
    }
}

TEST_F(NameFolder, TheRefusalSaysWhatIsWrong) {
    const struct {
        const char* typed;
        const char* told;
    } cases[] = {
        {"", "Please type a user name."},
        {"\u200B\u00AD", "A user name needs at least one character that can be seen."},
        {"a\xFF", "A user name must be UTF-8 text."},
        {"a\xC0\xAF", "A user name must be UTF-8 text."},     // "/" in too many bytes
        {"a\xED\xA0\xBD", "A user name must be UTF-8 text."}, // half a character
        {"a\tb", "A user name cannot hold control characters or line breaks."},
        {"a/b", "A user name cannot hold the character \"/\"."},
        {"\u200B lead", "A user name cannot begin or end with a blank or a dot."},
        {"C\u200BON.txt", "\"CON.txt\" is a name the system keeps for a device."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UserNameProblem(c.typed, files, path), c.told) << c.typed;
    }
}

// The limit counts the bytes of the file name, which is composed: a name typed as letters and
// accents fits where its composed letters fit.
TEST_F(NameFolder, TheLengthLimitCountsTheComposedFileName) {
    const auto fits = [&](const std::string& name) {
        return UserNameProblem(name, files, path).empty();
    };
    std::size_t longest = 1;
    while (longest < 1000 && fits(std::string(longest + 1, 'a'))) {
        ++longest;
    }
    ASSERT_GT(longest, 100u);
    ASSERT_LT(longest, 255u);
    EXPECT_NE(UserNameProblem(std::string(300, 'a'), files, path)
                  .find("at most " + std::to_string(longest)),
              std::string::npos);
    std::string decomposed;
    for (std::size_t i = 0; i < longest / 2; ++i) {
        decomposed += "E\u0301"; // three bytes, two once composed
    }
    EXPECT_TRUE(fits(decomposed));
    EXPECT_FALSE(fits(decomposed + "E\u0301"));
    EXPECT_TRUE(fits(decomposed + std::string(longest % 2, 'a') + "\u200B\u200B\u200B"))
        << "what is not seen is not in the file name";
}

// A name typed before names were composed named its files as typed, in lower case: those
// files are still the user's, whichever way the name is typed now, while the composed name's
// own files come first.
TEST_F(NameFolder, TheFilesOfAnEarlierSpellingOfTheSameNameAreFound) {
    const struct {
        std::vector<std::string> files;
        const char* typed;
        const char* found;
    } cases[] = {
        {{"josé.prf", "josé.dry"}, "Jose\u0301", "josé"},
        {{"jose\u0301.prf", "jose\u0301.dry"}, "Jose\u0301", "jose\u0301"},
        {{"jose\u0301.dry"}, "José", "jose\u0301"},
        {{"jose\u0301.prf"}, "JOSÉ", "jose\u0301"},
        {{"anna\u200B.prf"}, "Anna\u200B", "anna\u200B"},
        {{"anna\u200B.dry"}, "anna", "anna\u200B"},
        {{"anna.prf", "anna\u200B.prf"}, "anna\u200B", "anna"},
        {{"i\u0307zmir.prf"}, "İzmir", "i\u0307zmir"},
        {{"bob.prf", "bob.dry"}, "José", "josé"},
        {{"josé.dry.damaged", "jose\u0301.lock", "jose\u0301"}, "Jose\u0301", "josé"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TearDown();
        SetUp();
        for (const std::string& file : c.files) {
            make(file);
        }
        EXPECT_EQ(ExistingUserFileName(c.typed, files, path), c.found);
    }
    EXPECT_EQ(ExistingUserFileName("José", files, path + "/none"), "josé") << "no folder";
}

TEST(UserNameLowerCase, LowersLetterByLetterAndKeepsWhatIsNotUtf8) {
    EXPECT_EQ(LowerCase("ANNA Zoë ΣΟΦΙΑΣ İ"), "anna zoë σοφιασ i\u0307");
    EXPECT_EQ(LowerCase("A\xFF\xC3"), "a\xFF\xC3");
    EXPECT_EQ(LowerCase("\xEF\xBF\xBD"), "\xEF\xBF\xBD");
    EXPECT_EQ(LowerCase(""), "");
}

} // namespace
