// The result list as it is designed.
#include "window/SearchForm.h"

#include "ListRowsFit.h"

#include "forms/ListBox.h"
#include "forms/Twips.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

namespace wrenfold {
namespace {

// Builds the search result form, fills it through fillPageLists, and checks its frame, the bounds
// of its two lists and where the rows are painted. Each test takes the form from searchForm(), and
// TearDown unloads it so that a widened list or leftover rows do not reach the next test.
// Positions from boundsOf and the client sizes are in the form's own units, while visualRect
// answers in pixels of the list's viewport, so the two kinds of number are never compared with
// each other.
class SearchFormTest : public ::testing::Test {
protected:
    void TearDown() override {
        searchForm().unload();
        // No event loop runs between tests, so deletions still waiting in the queue are delivered
        // here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(SearchFormTest, IsAFixedDialogWithoutATaskBarButton) {
    SearchForm& form = *searchForm();
    EXPECT_FALSE(form.isVisible()) << "created hidden";
    EXPECT_EQ(form.caption(), QStringLiteral("Entries found with this string in them"));
    EXPECT_EQ(form.border(), forms::Form::Border::FixedDialog);
    EXPECT_FALSE(form.showsInTaskbar());
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(form.clientWidth(), 7695);
    EXPECT_EQ(form.clientHeight(), 5865);
    // Equal minimum and maximum sizes leave the window manager no room to resize the form.
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "not resizable";
}

TEST_F(SearchFormTest, TwoListsSideBySideTheDatesInTwoColumns) {
    SearchForm& form = *searchForm();
    ASSERT_EQ(form.control<forms::ListBox>("DateList"), form.DateList);
    ASSERT_EQ(form.control<forms::ListBox>("MemoList"), form.MemoList);
    EXPECT_EQ(forms::boundsOf(*form.DateList), (forms::Bounds{0, 0, 2415, 5880}));
    // The memo list starts 15 units before the date list ends (2415 - 15 = 2400) and reaches the
    // client's right edge (2400 + 5295 = 7695).
    EXPECT_EQ(forms::boundsOf(*form.MemoList), (forms::Bounds{2400, 0, 5295, 5880}));
    EXPECT_EQ(form.DateList->columns(), 2);
    EXPECT_EQ(form.MemoList->columns(), 1);
    EXPECT_EQ(form.DateList->count(), 0);
    EXPECT_EQ(form.MemoList->count(), 0);

    // Rows stay in the order they come, unsorted.
    form.MemoList->addItems({"zebra", "apple", "mango"});
    // Sorting would have put apple at row 0 and zebra at row 2.
    EXPECT_EQ(form.MemoList->itemText(0), "zebra");
    EXPECT_EQ(form.MemoList->itemText(2), "mango");
}

// The hits as the Search command lists them: long dates show whole in both columns, the
// columns stay side by side (the first filled from the top, then the second) and the memos
// beside them; dates that fit give the designed layout back.
TEST_F(SearchFormTest, EveryDateShowsWholeInBothColumns) {
    const std::string longDates[] = {"Wednesday, September 30, 2026",
                                     "quarta-feira, 30 de setembro de 2026", "2026年9月30日水曜日"};
    std::vector<DiaryEntry> entries;
    // i % 3 deals the three date forms out in turn, 20 rows each, so that both columns hold every
    // form.
    for (int i = 0; i < 60; ++i) {
        entries.push_back({"page", longDates[i % 3], "memo " + std::to_string(i)});
    }
    std::vector<std::int32_t> hits(entries.size());
    // The hits are positions in entries counted from 0, here 0 to 59, so every entry is listed.
    std::iota(hits.begin(), hits.end(), 0);

    SearchForm& form = *searchForm();
    fillPageLists(*form.DateList, *form.MemoList, entries, hits);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    forms::ListBox& dates = *form.DateList;
    ASSERT_EQ(dates.count(), 60);
    test::expectRowsWhole(dates);

    // The second column starts beside the first, and both are in view together.
    dates.scrollTo(dates.model()->index(0, 0));
    const QRect first = dates.visualRect(dates.model()->index(0, 0));
    // Rows of one column share a left edge, so next stops at the first row of the second column.
    // If all 60 rows stood in one column, next would reach 60 and the assertion below would end
    // the test before that row is asked for.
    int next = 1;
    while (next < dates.count() &&
           dates.visualRect(dates.model()->index(next, 0)).left() == first.left()) {
        ++next;
    }
    ASSERT_LT(next, dates.count()) << "the hits fill more than one column";
    const QRect second = dates.visualRect(dates.model()->index(next, 0));
    EXPECT_EQ(second.top(), first.top());
    // QRect::right() is the last pixel inside the rectangle, so right() + 1 is the first one
    // beyond it: no gap and no overlap.
    EXPECT_EQ(second.left(), first.right() + 1);
    EXPECT_LE(second.right(), dates.viewport()->width());

    const forms::Bounds date = forms::boundsOf(dates);
    const forms::Bounds memo = forms::boundsOf(*form.MemoList);
    EXPECT_GT(date.width, 2415);
    // The designed overlap of 15 units is kept however wide the dates become, and the memo list
    // gives up the width, because the form itself does not grow.
    EXPECT_EQ(memo.left, date.left + date.width - 15);
    EXPECT_EQ(memo.left + memo.width, form.clientWidth());
    // The memo list keeps at least half its designed width: 5295 / 2 is 2647 in whole numbers, so
    // the date list can grow to 5063 at most.
    EXPECT_GE(memo.width, 5295 / 2);

    for (DiaryEntry& entry : entries) {
        entry.DateText = "5 May 2026";
    }
    // The same form is filled again while its lists are still widened, which shows that the bounds
    // are worked out anew from the rows and do not only grow.
    fillPageLists(dates, *form.MemoList, entries, hits);
    EXPECT_EQ(forms::boundsOf(dates), (forms::Bounds{0, 0, 2415, 5880}));
    EXPECT_EQ(forms::boundsOf(*form.MemoList), (forms::Bounds{2400, 0, 5295, 5880}));
    EXPECT_EQ(form.clientWidth(), 7695);
    EXPECT_EQ(form.clientHeight(), 5865);
    test::expectRowsWhole(dates);
}

} // namespace
} // namespace wrenfold
