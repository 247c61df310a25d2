// The README's Python reader of the diary file, run against files the program writes: an
// independent decoder of both forms, in the code page and in UTF-8.
#include "storage/DiaryFormat.h"
#include "support/DiaryRig.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace wrenfold {
namespace {

using test::DiaryRig;

// The README's Python block, with the key of this build.
std::string readmeReader() {
    const std::string readme = test::readBytes(WRENFOLD_README);
    const std::string start = "```python\n";
    const std::size_t from = readme.find(start);
    const std::size_t to = readme.find("```\n", from + start.size());
    if (from == std::string::npos || to == std::string::npos) {
        return {};
    }
    std::string code = readme.substr(from + start.size(), to - from - start.size());
    const std::size_t keyLine = code.find("KEY = b\"");
    const std::size_t keyEnd = code.find('"', keyLine + 8);
    if (keyLine == std::string::npos || keyEnd == std::string::npos) {
        return {};
    }
    code.replace(keyLine + 8, keyEnd - keyLine - 8, installationKey());
    return code;
}

// What the reader prints for the diary of folder, or nothing when python3 cannot run.
std::string runReader(const test::TempFolder& folder, const std::string& code) {
    test::writeBytes(folder.file("reader.py"), code);
    const std::string command =
        "cd '" + folder.path() + "' && PYTHONIOENCODING=utf-8 python3 reader.py 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    ::pclose(pipe);
    return output;
}

TEST(ReadmeReader, ReadsTheDiaryInBothFormsInTheCodePageAndInUtf8) {
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 is not installed";
    }
    const std::string code = readmeReader();
    ASSERT_FALSE(code.empty()) << "the README has no Python reader with a key";
    const std::string classic = "caf\u00E9 \u20AC \u201Cquoted\u201D \u00C2\u0081";
    const std::string foreign =
        "\u041F\u0440\u0438\u0432\u0435\u0442 \u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 "
        "\u4ECA\u65E5\u306F \U0001F600";
    for (const std::string& memo : {classic, foreign}) {
        for (const bool enciphered : {false, true}) {
            SCOPED_TRACE(memo + (enciphered ? ", enciphered" : ", plain"));
            DiaryRig rig;
            rig.setBook({{"line one\r\n" + memo, "", memo}});
            rig.state.EncipherOn = enciphered;
            ASSERT_TRUE(SaveWork(rig.context, false, rig.host.shownPage()));
            ASSERT_EQ(HasUtf8Mark(rig.diary()), memo == foreign);
            // The state's folder is the rig's; the reader opens anna.dry there.
            const std::string page =
                enciphered ? "line one\r\n" + memo + "\n" : "line one\n" + memo + "\n";
            EXPECT_EQ(runReader(rig.folder, code),
                      memo + "\nTuesday, 5 March 2024\n" + page + test::Terminator + "\n");
        }
    }
}

} // namespace
} // namespace wrenfold
