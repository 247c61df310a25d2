// The three-way merge of texts line by line that the merge of diaries rests on.
#include "storage/LineMerge.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>

using namespace wrenfold::linemerge;

namespace {

// Lines written as one character each: "abc" is the lines a, b and c.
Lines lines(const std::string& letters) {
    Lines result;
    for (const char c : letters) {
        result.emplace_back(1, c);
    }
    return result;
}

TEST(LineMergeText, LinesArePartedAtCrLfAndJoinedBackAsTheyWere) {
    for (const std::string text :
         {"", "a", "a\r\nb", "a\r\n", "\r\n", "\r\n\r\n", "a\rb\nc\r\nd", "\r\na"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(joinLines(splitLines(text)), text);
    }
    EXPECT_EQ(splitLines(""), Lines{""});
    EXPECT_EQ(joinLines(Lines{}), "");
    EXPECT_EQ(splitLines("a\r\n"), (Lines{"a", ""}));
    EXPECT_EQ(splitLines("a\rb\nc"), (Lines{"a\rb\nc"}));
}

TEST(LineMergeText, PartStandsInWholeOnlyWithEveryLineInOrder) {
    EXPECT_TRUE(isSubsequence(lines(""), lines("abc")));
    EXPECT_TRUE(isSubsequence(lines("ac"), lines("abc")));
    EXPECT_TRUE(isSubsequence(lines("abc"), lines("abc")));
    EXPECT_FALSE(isSubsequence(lines("ca"), lines("abc")));
    EXPECT_FALSE(isSubsequence(lines("aa"), lines("abc")));
    EXPECT_FALSE(isSubsequence(lines("abcd"), lines("abc")));
}

struct MergeCase {
    const char* what;
    std::string base;
    std::string left;
    std::string right;
    std::optional<std::string> merged; // nothing: not clean
};

const MergeCase MergeCases[] = {
    {"nothing changed", "abc", "abc", "abc", "abc"},
    {"left changed a line", "abc", "aXc", "abc", "aXc"},
    {"right changed a line", "abc", "abc", "aXc", "aXc"},
    {"apart changes both kept", "abcde", "Xbcde", "abcdY", "XbcdY"},
    {"a line added at each end", "abc", "Pabc", "abcQ", "PabcQ"},
    {"a line removed on one side, another added on the other", "abcd", "acd", "abcdE", "acdE"},
    {"the same change on both sides", "abc", "aXc", "aXc", "aXc"},
    {"the same line removed on both sides", "abc", "ac", "ac", "ac"},
    {"everything removed on one side", "abc", "", "abc", ""},
    {"from an empty base, the same text", "", "ab", "ab", "ab"},
    {"the same line changed two ways", "abc", "aXc", "aYc", std::nullopt},
    {"two lines added at the same place", "ac", "abc", "aXc", std::nullopt},
    {"a line changed on one side, removed on the other", "abc", "aXc", "ac", std::nullopt},
    {"from an empty base, two texts", "", "ab", "cd", std::nullopt},
};

TEST(LineMerge3, EachStretchTakesTheSideThatChangedItAndTwoChangesAreNotClean) {
    for (const MergeCase& c : MergeCases) {
        SCOPED_TRACE(c.what);
        const auto merged = merge3(lines(c.base), lines(c.left), lines(c.right));
        ASSERT_EQ(merged.has_value(), c.merged.has_value());
        if (merged) {
            EXPECT_EQ(*merged, lines(*c.merged));
        }
        EXPECT_EQ(merge3(lines(c.base), lines(c.right), lines(c.left)), merged) << "swapped";
    }
}

TEST(LineMerge3, TextsTooLargeToCompareAreNotMergedCleanly) {
    Lines base;
    Lines left;
    Lines right;
    for (int i = 0; i < 3000; ++i) {
        base.push_back("base " + std::to_string(i));
        left.push_back("left " + std::to_string(i));
        right.push_back("base " + std::to_string(i));
    }
    right.back() = "changed";
    EXPECT_FALSE(commonLines(base, left).has_value());
    EXPECT_FALSE(merge3(base, left, right).has_value());
    // Long texts that differ in a few lines are compared: the common start and end are not
    // counted.
    Lines nearly = base;
    nearly[1500] = "changed";
    const auto merged = merge3(base, nearly, right);
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ((*merged)[1500], "changed");
    EXPECT_EQ(merged->back(), "changed");
}

TEST(LineMergeHolds, AMergedTextHoldsEachSideWhereTheLineMergeCannotSeeIt) {
    // Merged from "c" and "acca" against "cca": the direct merge of the result with a side
    // matches the repeated lines otherwise and does not come out clean.
    const Lines merged = lines("ac");
    ASSERT_EQ(merge3(lines("cca"), lines("c"), lines("acca")), merged);
    EXPECT_FALSE(merge3(lines("cca"), merged, lines("acca")).has_value());
    EXPECT_TRUE(holdsChanges(lines("cca"), merged, lines("acca")));
    EXPECT_TRUE(holdsChanges(lines("cca"), merged, lines("c")));
    // A text that lacks a line the other added, or keeps a line the other removed, does not.
    EXPECT_FALSE(holdsChanges(lines("ab"), lines("ab"), lines("abc")));
    EXPECT_FALSE(holdsChanges(lines("ab"), lines("abc"), lines("a")));
    EXPECT_TRUE(holdsChanges(lines("ab"), lines("xa"), lines("a")));
}

TEST(LineMerge3, OverRandomTextsTheMergeIsTheSameEitherWayAndKeepsEveryAddedLine) {
    std::mt19937 random(20270101);
    const auto text = [&](std::size_t most) {
        std::string letters;
        const std::size_t size = std::uniform_int_distribution<std::size_t>(0, most)(random);
        for (std::size_t i = 0; i < size; ++i) {
            letters += static_cast<char>('a' + std::uniform_int_distribution<int>(0, 4)(random));
        }
        return letters;
    };
    for (int round = 0; round < 500; ++round) {
        const Lines base = lines(text(6));
        const Lines left = lines(text(6));
        const Lines right = lines(text(6));
        const auto merged = merge3(base, left, right);
        ASSERT_EQ(merge3(base, right, left), merged);
        if (!merged) {
            continue;
        }
        // A line a side added (more of it than the base had) is in the merge.
        for (const Lines* side : {&left, &right}) {
            for (const std::string& line : *side) {
                if (std::count(side->begin(), side->end(), line) >
                    std::count(base.begin(), base.end(), line)) {
                    EXPECT_NE(std::find(merged->begin(), merged->end(), line), merged->end());
                }
            }
        }
        // The merge of a side with itself, or with the base, is that side.
        EXPECT_EQ(merge3(base, left, left), left);
        EXPECT_EQ(merge3(base, left, base), left);
    }
}

} // namespace
