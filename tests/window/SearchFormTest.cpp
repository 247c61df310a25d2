// The result list as it is designed.
#include "window/SearchForm.h"

#include "lifecycle/forms/ListBox.h"
#include "lifecycle/forms/Twips.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace wrenfold {
namespace {

class SearchFormTest : public ::testing::Test {
protected:
    void TearDown() override {
        searchForm().unload();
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
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "not resizable";
}

TEST_F(SearchFormTest, TwoListsSideBySideTheDatesInTwoColumns) {
    SearchForm& form = *searchForm();
    ASSERT_EQ(form.control<forms::ListBox>("DateList"), form.DateList);
    ASSERT_EQ(form.control<forms::ListBox>("MemoList"), form.MemoList);
    EXPECT_EQ(forms::boundsOf(*form.DateList), (forms::Bounds{0, 0, 2415, 5880}));
    EXPECT_EQ(forms::boundsOf(*form.MemoList), (forms::Bounds{2400, 0, 5295, 5880}));
    EXPECT_EQ(form.DateList->columns(), 2);
    EXPECT_EQ(form.MemoList->columns(), 1);
    EXPECT_EQ(form.DateList->count(), 0);
    EXPECT_EQ(form.MemoList->count(), 0);

    // Rows stay in the order they come, unsorted.
    form.MemoList->addItems({"zebra", "apple", "mango"});
    EXPECT_EQ(form.MemoList->itemText(0), "zebra");
    EXPECT_EQ(form.MemoList->itemText(2), "mango");
}

} // namespace
} // namespace wrenfold
