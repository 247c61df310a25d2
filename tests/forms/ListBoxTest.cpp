#include "forms/ListBox.h"

#include "ControlsTestSupport.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <vector>

namespace wrenfold::forms {
namespace {

using testing::ControlWindow;

// A list of rows "Row 0", "Row 1", ... in a shown window, with what its events saw.
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = new ListBox(window.widget());
        list->setGeometry(10, 10, 200, 150);
        QObject::connect(list, &ListBox::Click, [this] { clicks.push_back(list->selectedRow()); });
        QObject::connect(list, &ListBox::DblClick,
                         [this] { doubleClicks.push_back(list->selectedRow()); });
        ASSERT_TRUE(window.show());
    }

    void fill(int rows) {
        QStringList texts;
        for (int i = 0; i < rows; ++i) {
            texts.append(QStringLiteral("Row %1").arg(i));
        }
        list->addUnicodeItems(texts);
        settle();
    }

    // Lays the rows out and sets the scroll bars now, as the list does from a timer once
    // events run (a loaded machine may not have run that timer yet), then lets events run.
    void settle() {
        list->doItemsLayout();
        QTest::qWait(20);
    }

    QPoint centreOf(int row) const {
        return list->viewport()->mapTo(list,
                                       list->visualRect(list->model()->index(row, 0)).center());
    }

    // Below the last row, inside the list.
    QPoint belowLastRow() const {
        const QRect last = list->visualRect(list->model()->index(list->count() - 1, 0));
        return list->viewport()->mapTo(list, QPoint(last.center().x(), last.bottom() + 20));
    }

    ControlWindow window;
    ListBox* list = nullptr;
    std::vector<int> clicks;       // the selected row seen by each Click
    std::vector<int> doubleClicks; // the selected row seen by each DblClick
};

TEST_F(ListBoxTest, RowsKeepTheirOrderAndClearEmptiesTheList) {
    list->addItem("pear");
    list->addItems({"apple", "caf\xc3\xa9"});
    list->addUnicodeItem(QStringLiteral("banana"));
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->itemText(0), "pear");
    EXPECT_EQ(list->itemText(1), "apple");
    EXPECT_EQ(list->unicodeItemText(2), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(list->itemText(2), "caf\xc3\xa9");
    EXPECT_EQ(list->itemText(3), "banana");
    EXPECT_EQ(list->itemText(4), "");
    EXPECT_EQ(list->itemText(-1), "");

    list->setSelectedRow(2);
    list->clear();
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->selectedRow(), -1);
    list->addItem("again");
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->selectedRow(), -1);
}

TEST_F(ListBoxTest, ClickSelectsTheRowUnderThePointerThenRaisesClick) {
    fill(5);
    testing::click(list, centreOf(2));
    EXPECT_EQ(clicks, std::vector<int>({2}));
    testing::click(list, centreOf(4));
    testing::click(list, centreOf(4));
    EXPECT_EQ(clicks, std::vector<int>({2, 4, 4}));
    EXPECT_TRUE(doubleClicks.empty());
}

TEST_F(ListBoxTest, OnlyTheLeftButtonSelects) {
    fill(5);
    testing::click(list, centreOf(1), Qt::RightButton);
    testing::click(list, centreOf(1), Qt::MiddleButton);
    EXPECT_EQ(list->selectedRow(), -1);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ListBoxTest, DoubleClickRaisesDblClickWithTheRowSelected) {
    fill(5);
    testing::doubleClick(list, centreOf(3));
    EXPECT_EQ(clicks, std::vector<int>({3}));
    EXPECT_EQ(doubleClicks, std::vector<int>({3}));
}

TEST_F(ListBoxTest, DoubleClickBelowTheLastRowKeepsWhatIsSelected) {
    struct Case {
        int selectedBefore;
    };
    for (const Case c : {Case{-1}, Case{1}}) {
        SCOPED_TRACE(c.selectedBefore);
        list->clear();
        fill(3);
        list->setSelectedRow(c.selectedBefore);
        doubleClicks.clear();
        clicks.clear();

        testing::doubleClick(list, belowLastRow());
        EXPECT_EQ(doubleClicks, std::vector<int>({c.selectedBefore}));
        EXPECT_TRUE(clicks.empty());
        EXPECT_EQ(list->selectedRow(), c.selectedBefore);
    }
}

TEST_F(ListBoxTest, SelectingFromCodeRaisesNothing) {
    fill(5);
    QSignalSpy clickSpy(list, &ListBox::Click);
    QSignalSpy doubleClickSpy(list, &ListBox::DblClick);
    EXPECT_TRUE(list->setSelectedRow(2));
    EXPECT_EQ(list->selectedRow(), 2);
    EXPECT_TRUE(list->setSelectedRow(-1));
    EXPECT_EQ(list->selectedRow(), -1);
    EXPECT_TRUE(list->setSelectedRow(4));
    EXPECT_EQ(clickSpy.count(), 0);
    EXPECT_EQ(doubleClickSpy.count(), 0);

    // A row that does not exist changes nothing.
    EXPECT_FALSE(list->setSelectedRow(5));
    EXPECT_FALSE(list->setSelectedRow(-2));
    EXPECT_EQ(list->selectedRow(), 4);
}

TEST_F(ListBoxTest, ArrowKeysMoveTheSelectionAndRaiseClick) {
    fill(5);
    testing::click(list, centreOf(1));
    testing::key(list, Qt::Key_Down);
    testing::key(list, Qt::Key_Down);
    testing::key(list, Qt::Key_Up);
    EXPECT_EQ(clicks, std::vector<int>({1, 2, 3, 2}));
    // At the first row Up moves nothing and raises nothing.
    testing::key(list, Qt::Key_Home);
    testing::key(list, Qt::Key_Up);
    EXPECT_EQ(clicks, std::vector<int>({1, 2, 3, 2, 0}));
}

// Two lists that mirror each other's selection, as the date and memo lists do.
TEST_F(ListBoxTest, MirroredListsDoNotBounce) {
    auto* other = new ListBox(window.widget());
    other->setGeometry(220, 10, 150, 150);
    other->show();
    int otherClicks = 0;
    QObject::connect(list, &ListBox::Click, other,
                     [this, other] { other->setSelectedRow(list->selectedRow()); });
    QObject::connect(other, &ListBox::Click, list, [this, other, &otherClicks] {
        ++otherClicks;
        list->setSelectedRow(other->selectedRow());
    });
    fill(5);
    other->addUnicodeItems({"a", "b", "c", "d", "e"});
    settle();

    testing::click(list, centreOf(3));
    EXPECT_EQ(other->selectedRow(), 3);
    EXPECT_EQ(clicks, std::vector<int>({3}));
    EXPECT_EQ(otherClicks, 0);

    const QPoint inOther =
        other->viewport()->mapTo(other, other->visualRect(other->model()->index(1, 0)).center());
    testing::click(other, inOther);
    EXPECT_EQ(list->selectedRow(), 1);
    EXPECT_EQ(otherClicks, 1);
    EXPECT_EQ(clicks, std::vector<int>({3}));
}

TEST_F(ListBoxTest, TwoColumnsFillTheFirstColumnThenTheSecond) {
    list->setColumns(2);
    fill(1);
    const QRect first = list->visualRect(list->model()->index(0, 0));
    const int rowHeight = first.height();
    ASSERT_GT(rowHeight, 0);
    // The first row that the layout put into the second column.
    list->clear();
    fill(60);
    int perColumn = 0;
    while (perColumn < list->count() &&
           list->visualRect(list->model()->index(perColumn, 0)).x() == 0) {
        ++perColumn;
    }
    ASSERT_GE(perColumn, 2);
    ASSERT_LT(perColumn, 30);

    // A list of exactly two columns: row n / 2 starts the second column.
    list->clear();
    const int n = 2 * perColumn;
    fill(n);
    const int columnWidth = list->viewport()->width() / 2;
    for (int row = 0; row < n; ++row) {
        SCOPED_TRACE(row);
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        EXPECT_EQ(rect.topLeft(),
                  QPoint(row / perColumn * columnWidth, row % perColumn * rowHeight));
        EXPECT_EQ(rect.width(), columnWidth);
        EXPECT_TRUE(list->viewport()->rect().contains(rect));
    }
    EXPECT_EQ(list->visualRect(list->model()->index(n / 2, 0)).topLeft(), QPoint(columnWidth, 0));
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());

    // A click in the second column selects the row there.
    testing::click(list, centreOf(n / 2 + 1));
    EXPECT_EQ(clicks, std::vector<int>({n / 2 + 1}));
}

TEST_F(ListBoxTest, TwoColumnsScrollSideways) {
    list->setColumns(2);
    fill(10001);
    // The view lays its rows out from a timer; a loaded machine may not have run it yet.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->horizontalScrollBar()->isVisible(); }));
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());

    // The scroll bar hides no row: the bottom row of a column is above it.
    int perColumn = 0;
    while (list->visualRect(list->model()->index(perColumn, 0)).x() == 0) {
        ++perColumn;
    }
    EXPECT_LE(list->visualRect(list->model()->index(perColumn - 1, 0)).bottom(),
              list->viewport()->rect().bottom());

    list->setSelectedRow(10000);
    EXPECT_GT(list->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(
        list->viewport()->rect().contains(list->visualRect(list->model()->index(10000, 0))));
    testing::click(list, centreOf(10000));
    EXPECT_EQ(clicks, std::vector<int>({10000}));

    // The user scrolls back to the start with the scroll bar.
    QScrollBar* bar = list->horizontalScrollBar();
    const QPoint leftArrow = bar->mapTo(list, QPoint(3, bar->height() / 2));
    const int before = bar->value();
    testing::click(list, leftArrow);
    EXPECT_LT(bar->value(), before);
}

} // namespace
} // namespace wrenfold::forms
