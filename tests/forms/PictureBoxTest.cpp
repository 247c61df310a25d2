/*
 * Drives PictureBox in a shown window with a red picture of 17 by 17 pixels and checks its size,
 * its painted pixels and the presses it reports. The fixture sets the picture before the window
 * appears and gathers the value of each mouseDown signal in presses. The tests send clicks to the
 * middle of the box and compare that list with what should have arrived.
 */
#include "forms/PictureBox.h"

#include "ControlsTestSupport.h"

#include <QSignalSpy>
#include <vector>

namespace wrenfold::forms {
namespace {

using testing::ControlWindow;

QPixmap arrow() {
    QPixmap pixmap(17, 17);
    pixmap.fill(Qt::red);
    return pixmap;
}

class PictureBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        box = new PictureBox(window.widget());
        box->move(40, 30);
        box->setPicture(arrow());
        QObject::connect(box, &PictureBox::mouseDown,
                         [this](int button) { presses.push_back(button); });
        ASSERT_TRUE(window.show());
    }

    QPoint middle() const { return box->rect().center(); }

    ControlWindow window;
    PictureBox* box = nullptr;
    std::vector<int> presses;
};

TEST_F(PictureBoxTest, TakesThePicturesSizeWithItsBorder) {
    // A border of 2 pixels on each side makes 17 + 2 + 2 = 21.
    EXPECT_EQ(box->size(), QSize(21, 21));
    box->setBorder(false);
    EXPECT_EQ(box->size(), QSize(17, 17));

    box->setAutoSize(false);
    box->resize(50, 10);
    box->setPicture(arrow());
    EXPECT_EQ(box->size(), QSize(50, 10));
}

TEST_F(PictureBoxTest, ShowsThePictureInsideTheBorder) {
    const QImage shown = box->grab().toImage();
    // The picture covers pixels 2 to 18 both ways, so these are its opposite corners.
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(18, 18), QColor(Qt::red));
    EXPECT_NE(shown.pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(PictureBoxTest, EveryButtonReachesMouseDownWithItsValue) {
    const struct {
        Qt::MouseButton button;
        int value;
    } cases[] = {{Qt::LeftButton, 1}, {Qt::RightButton, 2}, {Qt::MiddleButton, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        presses.clear();
        testing::click(box, middle(), c.button);
        EXPECT_EQ(presses, std::vector<int>({c.value}));
    }
}

TEST_F(PictureBoxTest, EachPressOfADoubleClickCounts) {
    // Qt delivers the second press as a double-click event, which must still be reported.
    testing::doubleClick(box, middle());
    EXPECT_EQ(presses, std::vector<int>({1, 1}));
}

TEST_F(PictureBoxTest, HiddenOrDisabledBoxTakesNoPresses) {
    const QPoint where = middle();
    box->hide();
    testing::click(box, where);
    testing::click(box, where, Qt::RightButton);
    box->show();
    box->setEnabled(false);
    testing::click(box, where);
    EXPECT_TRUE(presses.empty());

    // This press arrives, so the empty list above came from the box's state and not from clicks
    // that missed.
    box->setEnabled(true);
    testing::click(box, where);
    EXPECT_EQ(presses, std::vector<int>({1}));
}

} // namespace
} // namespace wrenfold::forms
