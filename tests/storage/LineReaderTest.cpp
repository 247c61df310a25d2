/*
 * Checks where LineReader ends a line and what it does once the text is used up.
 */
#include "system/FileSystem.h"

#include <gtest/gtest.h>
#include <vector>

using wrenfold::LineReader;

namespace {
std::vector<std::string> allLines(std::string_view text) {
    LineReader reader(text);
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(line)) {
        lines.push_back(line);
    }
    return lines;
}
} // namespace

TEST(LineReader, LineBreaksAreCrCrLfOrLoneLf) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // Only a CR directly before an LF pairs with it, so "a\n\rb" has two breaks with an empty line
    // between.
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(allLines(c.text), c.lines) << "text: " << c.text;
    }
}

TEST(LineReader, ReadingAtTheEndFails) {
    LineReader reader("x\r\n");
    std::string line;
    ASSERT_TRUE(reader.readLine(line));
    // The final break ends the line x and opens no empty one after it.
    EXPECT_TRUE(reader.atEnd());
    EXPECT_FALSE(reader.readLine(line));
    // The failed read clears the x left by the earlier one.
    EXPECT_EQ(line, "");
}
