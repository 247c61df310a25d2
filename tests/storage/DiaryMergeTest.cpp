// The merge of two books of one diary, page by page against the book both came from: the
// cases of one page, the order of the pages, and over random books that the merge is the same
// either way, settles, and loses no line.
#include "storage/DiaryMerge.h"

#include "storage/LineMerge.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace wrenfold;
using namespace wrenfold::merging;

namespace {

// Reads "... YYYY-MM-DD" (a date at the end of the text) and "DD/MM/YYYY"; no other date.
std::optional<std::string> readDate(const std::string& text) {
    int day = 0;
    int month = 0;
    int year = 0;
    char rest = 0;
    // The trailing %c is there to fail: a count of 3 means that nothing follows the year, while
    // "05/01/2027x" fills it, counts 4 and is no date in this form.
    if (std::sscanf(text.c_str(), "%2d/%2d/%4d%c", &day, &month, &year, &rest) == 3) {
        char iso[16];
        // The zero padding gives keys of one width, so that comparing them as strings orders them
        // by date: "05/01/2027" becomes "2027-01-05".
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
        return std::string(iso);
    }
    // A shorter text has no room for a date, and the start given to substr would wrap below zero.
    if (text.size() >= 10) {
        const std::string tail = text.substr(text.size() - 10);
        // The places of the dashes are checked as well because %4d skips leading blanks and %2d
        // takes a single digit. The last ten characters of "day 2027-1-05" are " 2027-1-05", which
        // scans as three numbers but has its first dash at index 5. The tail is returned as it
        // stands, so it must already have the full width.
        if (std::sscanf(tail.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) == 3 &&
            tail[4] == '-' && tail[7] == '-') {
            return tail;
        }
    }
    return std::nullopt;
}

// The date is today's for the merge: the page of 2027-01-20 is the one expected last in a merged
// book, even behind later dates.
const Options TestOptions{readDate, "2027-01-20"};
const std::string Laptop = "laptop";
const std::string Desktop = "desktop";
// The laptop's time is the earlier one, which is why its text is expected first wherever both
// texts are kept.
const std::string LaptopTime = "2027-01-20 09:00";
const std::string DesktopTime = "2027-01-20 10:00";

// Merges with left as the laptop's book and right as the desktop's. A base of nullopt means that
// no common book is known, which is not the same as an empty one, where every page counts as added
// since. The span looks into the by-value parameter, which lives until the call has returned.
Result merge(std::optional<std::vector<DiaryEntry>> base, const std::vector<DiaryEntry>& left,
             const std::vector<DiaryEntry>& right) {
    std::optional<std::span<const DiaryEntry>> baseSpan;
    if (base) {
        baseSpan = std::span<const DiaryEntry>(*base);
    }
    return mergeBooks(baseSpan, {left, Laptop, LaptopTime}, {right, Desktop, DesktopTime},
                      TestOptions);
}

bool samePage(const DiaryEntry& a, const DiaryEntry& b) {
    return a.PageText == b.PageText && a.DateText == b.DateText && a.Memo == b.Memo;
}

// The page expected when two changes can't be joined: the whole text of each side under its own
// marker, lines they share included, then the end marker without a line end. For "a\r\nleft" and
// "a\r\nright" the line "a" therefore stands twice.
std::string bothKept(const std::string& laptopText, const std::string& desktopText) {
    return versionMarker(Laptop, LaptopTime) + "\r\n" + laptopText + "\r\n" +
           versionMarker(Desktop, DesktopTime) + "\r\n" + desktopText + "\r\n" +
           versionsEndMarker();
}

// One page (or none) on each side, of the date 2027-01-05.
struct Page {
    std::string text;
    std::string memo;
};

// One row of the table. A nullopt side has no page of that date; merged is not optional, since
// each row expects exactly one page. toLookAt tells whether that page is expected among those the
// user should look at.
struct PageCase {
    const char* what;
    std::optional<Page> base;
    std::optional<Page> left;
    std::optional<Page> right;
    Page merged;
    bool toLookAt;
};

// Both sides carry this same text, so the merged DateText must be the same too, and readDate finds
// 2027-01-05 at its end.
const std::string Date = "Tuesday 2027-01-05";

// The rows give base, left, right, the merged page and toLookAt. A line removed on one side stays
// removed, but a page missing from one side comes back from the other. Only rows where both sides
// changed the same thing, and neither result holds the other, expect both versions and true.
const PageCase PageCases[] = {
    {"the same on every side",
     Page{"a\r\nb", "m"},
     Page{"a\r\nb", "m"},
     Page{"a\r\nb", "m"},
     {"a\r\nb", "m"},
     false},
    {"changed on the left only",
     Page{"a", "m"},
     Page{"a\r\nmore", "m"},
     Page{"a", "m"},
     {"a\r\nmore", "m"},
     false},
    {"changed on the right only",
     Page{"a", "m"},
     Page{"a", "m"},
     Page{"b", "n"},
     {"b", "n"},
     false},
    {"a line removed on one side only",
     Page{"a\r\nb", "m"},
     Page{"a", "m"},
     Page{"a\r\nb", "m"},
     {"a", "m"},
     false},
    {"both changed apart: both changes",
     Page{"one\r\ntwo\r\nthree", "m"},
     Page{"ONE\r\ntwo\r\nthree", "m"},
     Page{"one\r\ntwo\r\nTHREE", "m"},
     {"ONE\r\ntwo\r\nTHREE", "m"},
     false},
    {"both changed the same line: both texts",
     Page{"a\r\nb", "m"},
     Page{"a\r\nleft", "m"},
     Page{"a\r\nright", "m"},
     {bothKept("a\r\nleft", "a\r\nright"), "m"},
     true},
    {"one side holds the other's text",
     Page{"a", "m"},
     Page{"a\r\nb", "m"},
     Page{"a\r\nb\r\nc", "m"},
     {"a\r\nb\r\nc", "m"},
     false},
    {"added on the left only", std::nullopt, Page{"new", "m"}, std::nullopt, {"new", "m"}, false},
    {"added on the right only", std::nullopt, std::nullopt, Page{"new", "m"}, {"new", "m"}, false},
    {"added on both, the same",
     std::nullopt,
     Page{"new", "m"},
     Page{"new", "m"},
     {"new", "m"},
     false},
    {"added on both, two texts",
     std::nullopt,
     Page{"mine", "m"},
     Page{"yours", "m"},
     {bothKept("mine", "yours"), "m"},
     true},
    {"kept by one side, gone from the other: kept",
     Page{"a", "m"},
     Page{"a", "m"},
     std::nullopt,
     {"a", "m"},
     false},
    {"memo changed on one side",
     Page{"a", "m"},
     Page{"a", "m"},
     Page{"a", "new memo"},
     {"a", "new memo"},
     false},
    {"memo changed on both: both memos",
     Page{"a", "m"},
     Page{"a", "left memo"},
     Page{"a", "right memo"},
     {"a", "left memo / right memo"},
     true},
    {"memo changed on both, one holds the other",
     Page{"a", "m"},
     Page{"a", "m!"},
     Page{"a", "m!!"},
     {"a", "m!!"},
     false},
    {"text on one side, memo on the other",
     Page{"a", "m"},
     Page{"b", "m"},
     Page{"a", "n"},
     {"b", "n"},
     false},
};

// No page gives an empty book, not a missing one, so the rows without a base page are still merged
// with a base that is known.
std::vector<DiaryEntry> bookOf(const std::optional<Page>& page) {
    if (!page) {
        return {};
    }
    return {DiaryEntry{page->text, Date, page->memo}};
}

TEST(DiaryMergePage, EachCaseOfOnePageMergesAsTheTableSaysEitherWay) {
    for (const PageCase& c : PageCases) {
        SCOPED_TRACE(c.what);
        const auto base = bookOf(c.base);
        const Result result = merge(base, bookOf(c.left), bookOf(c.right));
        // Stops the test here on a wrong count, since the lines below index page 0.
        ASSERT_EQ(result.pages.size(), 1u);
        EXPECT_EQ(result.pages[0].PageText, c.merged.text);
        EXPECT_EQ(result.pages[0].Memo, c.merged.memo);
        EXPECT_EQ(result.pages[0].DateText, Date);
        // toLookAt holds indices into pages, so a marked single page is {0} and an unmarked one
        // leaves the list empty.
        EXPECT_EQ(result.toLookAt,
                  c.toLookAt ? std::vector<std::size_t>{0} : std::vector<std::size_t>{});
        // The other way round (the sides keep their names and times): the same page.
        const Result swapped =
            mergeBooks(std::span<const DiaryEntry>(base), {bookOf(c.right), Desktop, DesktopTime},
                       {bookOf(c.left), Laptop, LaptopTime}, TestOptions);
        ASSERT_EQ(swapped.pages.size(), 1u);
        EXPECT_TRUE(samePage(swapped.pages[0], result.pages[0]));
    }
}

TEST(DiaryMergePage, WithoutABaseAPageThatDiffersKeepsBothTextsNeverOneAlone) {
    const std::vector<DiaryEntry> left{{"as it was", Date, "m"}};
    const std::vector<DiaryEntry> right{{"as it is now", Date, "m"}};
    const Result result = merge(std::nullopt, left, right);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(result.pages[0].PageText, bothKept("as it was", "as it is now"));
    EXPECT_EQ(result.toLookAt, std::vector<std::size_t>{0});
    // Even where the base would have shown one side unchanged.
    const Result withBase = merge(left, left, right);
    // With left given as the base, only the right side has changed, and its text stands alone
    // without markers.
    EXPECT_EQ(withBase.pages[0].PageText, "as it is now");
}

// "aardvark" sorts before "zebra", so the expected order can only come from the times. With equal
// names and times the books are handed over in the other order, and "from a" must still come
// first.
TEST(DiaryMergePage, TheEarlierChangedSideIsKeptFirstWhateverItsName) {
    const std::vector<DiaryEntry> left{{"from a", Date, ""}};
    const std::vector<DiaryEntry> right{{"from b", Date, ""}};
    const Result result = mergeBooks(std::nullopt, {left, "zebra", "2027-01-01 08:00"},
                                     {right, "aardvark", "2027-01-02 08:00"}, TestOptions);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(result.pages[0].PageText, versionMarker("zebra", "2027-01-01 08:00") +
                                            "\r\nfrom a\r\n" +
                                            versionMarker("aardvark", "2027-01-02 08:00") +
                                            "\r\nfrom b\r\n" + versionsEndMarker());
    // Sides of the same name and time: by text.
    const Result same = mergeBooks(std::nullopt, {right, "x", ""}, {left, "x", ""}, TestOptions);
    EXPECT_EQ(same.pages[0].PageText, versionMarker("x", "") + "\r\nfrom a\r\n" +
                                          versionMarker("x", "") + "\r\nfrom b\r\n" +
                                          versionsEndMarker());
}

// Left adds the 3rd and the 20th, right the 2nd, the 4th and the 28th, which makes the five added
// pages. "later" of the 28th stands before "today" of the 20th, because today's page closes the
// book whatever follows it in the calendar.
TEST(DiaryMergeBook, PagesOfOneSideAreAddedInDateOrderWithTodaysPageLast) {
    const std::vector<DiaryEntry> base{{"first", "Friday 2027-01-01", ""}};
    const std::vector<DiaryEntry> left{{"first", "Friday 2027-01-01", ""},
                                       {"third", "Sunday 2027-01-03", ""},
                                       {"today", "Wednesday 2027-01-20", "now"}};
    const std::vector<DiaryEntry> right{{"first", "Friday 2027-01-01", ""},
                                        {"second", "Saturday 2027-01-02", ""},
                                        {"fourth", "Monday 2027-01-04", ""},
                                        {"later", "Thursday 2027-01-28", ""}};
    const Result result = merge(base, left, right);
    std::vector<std::string> texts;
    for (const DiaryEntry& page : result.pages) {
        texts.push_back(page.PageText);
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"first", "second", "third", "fourth", "later", "today"}));
    EXPECT_EQ(result.added, 5u);
    EXPECT_TRUE(result.toLookAt.empty());
}

// Both texts read as 2027-01-05, so the pages are matched although their DateText differs. The
// right text holds the left one, so no markers are needed. '0' sorts before 'T', which makes
// "05/01/2027" the smaller date text.
TEST(DiaryMergeBook, TwoDateTextsOfOneDateBecomeOnePage) {
    const std::vector<DiaryEntry> left{{"written here", "Tuesday 2027-01-05", ""}};
    const std::vector<DiaryEntry> right{{"written here\r\nand there", "05/01/2027", ""}};
    const Result result = merge(std::nullopt, left, right);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(result.pages[0].PageText, "written here\r\nand there");
    EXPECT_EQ(result.pages[0].DateText, "05/01/2027"); // the smaller of two changed texts
}

TEST(DiaryMergeBook, DatesThatCannotBeReadAreMatchedByTheirTextAndStandFirst) {
    const std::vector<DiaryEntry> left{{"odd", "the day I moved", ""},
                                       {"dated", "Tuesday 2027-01-05", ""}};
    const std::vector<DiaryEntry> right{{"odd\r\nmore", "the day I moved", ""},
                                        {"other odd", "The Day I Moved", ""},
                                        {"dated", "Tuesday 2027-01-05", ""}};
    const Result result = merge(std::nullopt, left, right);
    ASSERT_EQ(result.pages.size(), 3u);
    EXPECT_EQ(result.pages[0].DateText, "The Day I Moved");
    EXPECT_EQ(result.pages[1].PageText, "odd\r\nmore");
    EXPECT_EQ(result.pages[2].PageText, "dated");
}

// The first page of the date is matched with the first and the second with the second. Each pair
// is then changed on one side only, so both edits come through without markers; any other pairing
// would set morning against evening.
TEST(DiaryMergeBook, PagesOfOneDateInOneBookAreMatchedInTheirOrder) {
    const std::vector<DiaryEntry> base{{"morning", Date, ""}, {"evening", Date, ""}};
    const std::vector<DiaryEntry> left{{"morning, edited", Date, ""}, {"evening", Date, ""}};
    const std::vector<DiaryEntry> right{{"morning", Date, ""}, {"evening, edited", Date, ""}};
    const Result result = merge(base, left, right);
    ASSERT_EQ(result.pages.size(), 2u);
    EXPECT_EQ(result.pages[0].PageText, "morning, edited");
    EXPECT_EQ(result.pages[1].PageText, "evening, edited");
}

// Options{} carries no date reader, so the two texts that become one page under TestOptions stay
// apart here. They are ordered as text, "05/01/2027" before "Tuesday 2027-01-05", which puts "b"
// first.
TEST(DiaryMergeBook, ClockThatReadsNoDateMatchesEveryPageByItsText) {
    const std::vector<DiaryEntry> left{{"a", "Tuesday 2027-01-05", ""}};
    const std::vector<DiaryEntry> right{{"b", "05/01/2027", ""}};
    const Result result = mergeBooks(std::nullopt, {left, Laptop, LaptopTime},
                                     {right, Desktop, DesktopTime}, Options{});
    ASSERT_EQ(result.pages.size(), 2u);
    EXPECT_EQ(result.pages[0].PageText, "b");
    EXPECT_EQ(result.pages[1].PageText, "a");
}

// Random small books of the days of January 2027, today (the 20th) among them and days after
// it, of lines from a
// small stock so that the two sides often change the same lines.
struct RandomBooks {
    // The fixed seed gives the same books on each run with the same standard library, so a failing
    // round can be run again.
    std::mt19937 random{7};

    // Gives 0 to count - 1. The count must be at least 1, as the distribution needs its lower
    // bound not above its upper one.
    int below(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

    // About one in four dates is written DD/MM/YYYY. Both forms read back to the same day, so the
    // two sides may hold one date under different texts.
    std::string dateText(int day) {
        char text[32];
        if (below(4) == 0) {
            std::snprintf(text, sizeof text, "%02d/01/2027", day);
        } else {
            std::snprintf(text, sizeof text, "day 2027-01-%02d", day);
        }
        return text;
    }

    // Joins none to four lines, so a page may be empty, hold blank lines or repeat a line.
    std::string text() {
        static const char* const Stock[] = {"rain", "sun", "wind", "", "tea", "walk"};
        linemerge::Lines lines;
        const int count = below(5);
        for (int i = 0; i < count; ++i) {
            lines.push_back(Stock[below(6)]);
        }
        return linemerge::joinLines(lines);
    }

    std::string memo() {
        static const char* const Memos[] = {"", "ok", "tired", "glad"};
        return Memos[below(4)];
    }

    // Takes each day up to today with even odds, in ascending order and at most once; a second
    // page of one date can only come from changed().
    std::vector<DiaryEntry> base() {
        std::vector<DiaryEntry> book;
        for (int day = 1; day <= 20; ++day) {
            if (below(2) == 0) {
                book.push_back({text(), dateText(day), memo()});
            }
        }
        return book;
    }

    // A book changed from base: pages edited, memos changed, days added.
    std::vector<DiaryEntry> changed(const std::vector<DiaryEntry>& base) {
        std::vector<DiaryEntry> book = base;
        for (DiaryEntry& page : book) {
            // Cases 4 and 5 fall to the default, so about a third of the pages stay as they were
            // and the merge also meets pages changed on one side only.
            switch (below(6)) {
            case 0: {
                auto lines = linemerge::splitLines(page.PageText);
                // The + 1 lets the new line go behind the last one too, and keeps the count valid
                // for a page without lines.
                lines.insert(lines.begin() + below(static_cast<int>(lines.size()) + 1), "added");
                page.PageText = linemerge::joinLines(lines);
                break;
            }
            case 1: {
                auto lines = linemerge::splitLines(page.PageText);
                // Without lines there is nothing to erase, and below(0) would break its
                // precondition.
                if (!lines.empty()) {
                    lines.erase(lines.begin() + below(static_cast<int>(lines.size())));
                }
                page.PageText = linemerge::joinLines(lines);
                break;
            }
            case 2:
                page.PageText = text();
                break;
            case 3:
                page.Memo = memo();
                break;
            default:
                break;
            }
        }
        // Adds pages past today, up to the 24th, and sometimes a second page for a day the book
        // already has.
        for (int day = 1; day <= 24; ++day) {
            if (below(8) == 0) {
                book.push_back({text(), dateText(day), memo()});
            }
        }
        // Sorts into the order a merged book has. The pair puts today last: (false, "2027-01-24")
        // comes before (true, "2027-01-20"). The sort must be stable, because pages of one date
        // are matched by their order and an added page has to stay behind the one from the base.
        std::stable_sort(book.begin(), book.end(), [](const DiaryEntry& a, const DiaryEntry& b) {
            const auto place = [](const DiaryEntry& page) {
                // Dereferenced unchecked, which holds because dateText() writes only forms that
                // readDate reads.
                const std::string iso = *readDate(page.DateText);
                return std::pair{iso == "2027-01-20", iso};
            };
            return place(a) < place(b);
        });
        return book;
    }
};

bool sameBook(const std::vector<DiaryEntry>& a, const std::vector<DiaryEntry>& b) {
    // The sizes are compared first, since std::equal with three iterators would run past the end
    // of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), samePage);
}

// The pages of a book by their date and their place among the pages of that date.
std::map<std::pair<std::string, int>, DiaryEntry> byDate(const std::vector<DiaryEntry>& book) {
    std::map<std::pair<std::string, int>, DiaryEntry> pages;
    std::map<std::string, int> seen;
    for (const DiaryEntry& page : book) {
        const std::string iso = *readDate(page.DateText);
        // The count starts at 0 for a new date, so two pages of 5 January get the keys
        // {"2027-01-05", 0} and {"2027-01-05", 1}. Looking up one key in several books then pairs
        // pages by their order within the date.
        pages.emplace(std::pair{iso, seen[iso]++}, page);
    }
    return pages;
}

void expectNoLineLost(const std::vector<DiaryEntry>& base, const std::vector<DiaryEntry>& side,
                      const std::vector<DiaryEntry>& merged) {
    const auto basePages = byDate(base);
    const auto mergedPages = byDate(merged);
    for (const auto& [key, page] : byDate(side)) {
        const auto found = mergedPages.find(key);
        // A failed ASSERT leaves only this function; the calling test goes on with its next
        // checks.
        ASSERT_NE(found, mergedPages.end()) << key.first;
        const auto mergedLines = linemerge::splitLines(found->second.PageText);
        const auto was = basePages.find(key);
        // A page the base lacks is compared with no lines at all, so each of its non-blank lines
        // counts as written by this side.
        const auto baseLines = was == basePages.end() ? linemerge::Lines{}
                                                      : linemerge::splitLines(was->second.PageText);
        const auto sideLines = linemerge::splitLines(page.PageText);
        // A line counts as written when the side has it more often than the base: "rain" twice
        // against once must be found in the merged page. Only its presence is checked, not how
        // often it stands there.
        for (const std::string& line : sideLines) {
            // Every written line; a blank line holds no text (an empty page gives way).
            if (!line.empty() && std::count(sideLines.begin(), sideLines.end(), line) >
                                     std::count(baseLines.begin(), baseLines.end(), line)) {
                EXPECT_NE(std::find(mergedLines.begin(), mergedLines.end(), line),
                          mergedLines.end())
                    << "line '" << line << "' of " << key.first;
            }
        }
        // A memo the other side changed from the base gives way; any other stays.
        if (was == basePages.end() || page.Memo != was->second.Memo) {
            // Searched for rather than compared, because two changed memos are kept as "left memo
            // / right memo". An empty memo is found in any text and so passes.
            EXPECT_NE(found->second.Memo.find(page.Memo), std::string::npos) << key.first;
        }
    }
}

TEST(DiaryMergeProperties, OverRandomBooksTheMergeIsOneWaySettlesAndLosesNoLine) {
    RandomBooks books;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto base = books.base();
        const auto left = books.changed(base);
        const auto right = books.changed(base);
        // Rounds 0, 4, 8 and so on run without a base, 100 of the 400; the sides still come from a
        // common book, but the merge isn't told.
        const bool withBase = round % 4 != 0;
        const std::optional<std::vector<DiaryEntry>> given =
            withBase ? std::optional(base) : std::nullopt;

        const Result merged = merge(given, left, right);
        const Result swapped =
            mergeBooks(withBase ? std::optional(std::span<const DiaryEntry>(base)) : std::nullopt,
                       {right, Desktop, DesktopTime}, {left, Laptop, LaptopTime}, TestOptions);
        // The indices in toLookAt can be compared below only once the pages are known to be the
        // same and in the same order.
        ASSERT_TRUE(sameBook(merged.pages, swapped.pages));
        EXPECT_EQ(merged.toLookAt, swapped.toLookAt);

        for (const auto* side : {&left, &right}) {
            // Merging the result again with either side, from either direction, must change
            // nothing; otherwise two machines that keep exchanging books would pile up versions.
            EXPECT_TRUE(sameBook(merge(given, merged.pages, *side).pages, merged.pages));
            EXPECT_TRUE(sameBook(merge(given, *side, merged.pages).pages, merged.pages));
            // Without a base the check gets an empty book, so every non-blank line of the side
            // must be found in the merged page.
            expectNoLineLost(withBase ? base : std::vector<DiaryEntry>{}, *side, merged.pages);
        }

        std::vector<std::string> dates;
        for (const DiaryEntry& page : merged.pages) {
            dates.push_back(*readDate(page.DateText));
        }
        // If no page is of today, find gives the end: the first check then runs over nothing and
        // the second covers the whole book. Otherwise only pages of today may follow the first
        // one, and those before it, the 21st to the 24th included, must ascend.
        const auto today = std::find(dates.begin(), dates.end(), "2027-01-20");
        EXPECT_TRUE(std::all_of(today, dates.end(),
                                [](const std::string& date) { return date == "2027-01-20"; }));
        EXPECT_TRUE(std::is_sorted(dates.begin(), today));
    }
}

} // namespace
