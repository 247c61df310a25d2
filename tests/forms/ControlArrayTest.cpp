/*
 * Checks an array of like controls that share one name and differ by index. Adding a control gives
 * it an object name such as TurnPage(0), by which its parent can find it, and an index by which
 * the array returns it. A handler connected once to the array hears the chosen signal from its
 * elements, with the element's index put before the signal's own arguments. Elements are children
 * of a widget, and deleting one takes it out of the array.
 */
#include "forms/ControlArray.h"
#include "forms/ListBox.h"
#include "forms/PictureBox.h"

#include "ControlsTestSupport.h"

#include <utility>
#include <vector>

namespace wrenfold::forms {
namespace {

using testing::ControlWindow;

QPixmap square() {
    QPixmap pixmap(17, 17);
    pixmap.fill(Qt::blue);
    return pixmap;
}

TEST(ControlArrayTest, ElementsAreNamedAndFoundByIndex) {
    QWidget form;
    ControlArray<PictureBox> turnPage(QStringLiteral("TurnPage"));
    auto* left = turnPage.add(new PictureBox(&form));
    auto* right = turnPage.add(new PictureBox(&form));
    auto* far = turnPage.add(5, new PictureBox(&form));
    EXPECT_EQ(left->objectName(), QStringLiteral("TurnPage(0)"));
    EXPECT_EQ(right->objectName(), QStringLiteral("TurnPage(1)"));
    EXPECT_EQ(far->objectName(), QStringLiteral("TurnPage(5)"));
    EXPECT_EQ(form.findChild<PictureBox*>(QStringLiteral("TurnPage(1)")), right);
    EXPECT_EQ(turnPage[0], left);
    EXPECT_EQ(turnPage.at(1), right);
    // A gap between indexes and a negative index both give null, so callers can probe without
    // checking the range first.
    EXPECT_EQ(turnPage[2], nullptr);
    EXPECT_EQ(turnPage[-1], nullptr);
    EXPECT_EQ(turnPage.indexOf(far), 5);
    EXPECT_EQ(turnPage.indexOf(&form), -1);
    EXPECT_EQ(turnPage.indexes(), std::vector<int>({0, 1, 5}));

    delete right;
    EXPECT_EQ(turnPage[1], nullptr);
    EXPECT_EQ(turnPage.count(), 2);
    // The next free index is one past the highest in use: with 0 and 5 left it is 6, and the gap
    // at 1 is not filled.
    EXPECT_EQ(turnPage.add(new PictureBox(&form))->objectName(), QStringLiteral("TurnPage(6)"));
}

// One handler for the presses on every arrow, given the index and the button.
TEST(ControlArrayTest, OneHandlerServesEveryElementWithItsIndex) {
    ControlWindow window;
    ControlArray<PictureBox> turnPage(QStringLiteral("TurnPage"));
    std::vector<std::pair<int, int>> presses; // index, button
    for (int i = 0; i < 2; ++i) {
        auto* box = turnPage.add(new PictureBox(window.widget()));
        box->setPicture(square());
        box->move(10 + 40 * i, 10);
    }
    turnPage.connect(&PictureBox::mouseDown, window.widget(),
                     [&presses](int index, int button) { presses.emplace_back(index, button); });
    // An element added after the handler was given gets it too.
    auto* third = turnPage.add(new PictureBox(window.widget()));
    third->setPicture(square());
    third->move(100, 10);
    ASSERT_TRUE(window.show());

    // The boxes sit apart, at 10, 50 and 100, and the point (5, 5) lies within their 17 pixel
    // pictures. The buttons arrive as numbers: left 1, right 2, middle 4. The right press on
    // element 1 is thus recorded as {1, 2}.
    testing::click(turnPage[1], QPoint(5, 5), Qt::RightButton);
    testing::click(turnPage[0], QPoint(5, 5));
    testing::click(turnPage[2], QPoint(5, 5), Qt::MiddleButton);
    EXPECT_EQ(presses, (std::vector<std::pair<int, int>>{{1, 2}, {0, 1}, {2, 4}}));
}

TEST(ControlArrayTest, AHandlerMayTakeTheIndexAlone) {
    ControlWindow window;
    ControlArray<ListBox> lists(QStringLiteral("Lists"));
    std::vector<int> clicked;
    for (int i = 0; i < 2; ++i) {
        auto* list = lists.add(new ListBox(window.widget()));
        list->setGeometry(10 + 120 * i, 10, 100, 100);
        list->addItems({"a", "b"});
    }
    lists.connect(&ListBox::Click, window.widget(),
                  [&clicked](int index) { clicked.push_back(index); });
    ASSERT_TRUE(window.show());

    ListBox* second = lists[1];
    // visualRect answers in the viewport's coordinates, while the click is given in the list's
    // own, so the row's centre has to be mapped before use.
    const QRect row = second->visualRect(second->model()->index(1, 0));
    testing::click(second, second->viewport()->mapTo(second, row.center()));
    EXPECT_EQ(clicked, std::vector<int>({1}));
    EXPECT_EQ(second->selectedRow(), 1);
}

} // namespace
} // namespace wrenfold::forms
