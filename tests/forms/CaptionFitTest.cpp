// Captions that a font wider than the designed one would cut: the label grows on the side its
// caption is aligned away from, and the control beside it gives up the room.
#include "forms/Controls.h"
#include "forms/Label.h"

#include <QWidget>

#include <algorithm>
#include <gtest/gtest.h>

using namespace wrenfold;
using forms::Label;

namespace {

TEST(CaptionFit, ALabelGrowsAwayFromItsAlignmentNeverNarrowsAndStaysInItsContainer) {
    const QString caption = QStringLiteral("Password Verification:");
    const struct {
        Label::Align align;
        int left;  // designed, in pixels
        int width; // designed
        const char* grows;
    } cases[] = {
        {Label::Align::Right, 60, 30, "left"},
        {Label::Align::Left, 20, 30, "right"},
        {Label::Align::Center, 100, 30, "both"},
        {Label::Align::Right, 2, 30, "left, stopped at the container's edge"},
        {Label::Align::Left, 20, 250, "not at all: it fits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grows);
        QWidget container;
        container.resize(300, 100);
        Label label(&container, QStringLiteral("Label"), {}, caption);
        label.setAlign(c.align);
        label.setWordWrap(false);
        label.setGeometry(c.left, 10, c.width, 17);
        const int needed = label.captionWidth();
        ASSERT_GT(needed, 30);
        label.widenToCaption();
        const QRect r = label.geometry();
        EXPECT_EQ(r.width(), std::max(c.width, needed));
        EXPECT_GE(r.left(), 0);
        EXPECT_LE(r.right(), container.width() - 1);
        if (c.width >= needed) {
            EXPECT_EQ(r, QRect(c.left, 10, c.width, 17));
        } else if (c.align == Label::Align::Right && c.left >= needed - c.width) {
            EXPECT_EQ(r.right(), c.left + c.width - 1) << "keeps its right edge";
        } else if (c.align == Label::Align::Left) {
            EXPECT_EQ(r.left(), c.left) << "keeps its left edge";
        } else if (c.align == Label::Align::Center) {
            EXPECT_NEAR(r.center().x(), c.left + c.width / 2, 1) << "keeps its middle";
        }
    }
}

TEST(CaptionFit, ABoxGivesUpRoomOnlyWhereACaptionReachesIt) {
    const struct {
        int captionRight;
        QRect expected;
    } cases[] = {
        {80, QRect(100, 5, 150, 20)},  // clear of it already, by the gap and more
        {96, QRect(100, 5, 150, 20)},  // exactly the gap
        {110, QRect(114, 5, 136, 20)}, // the right edge stays
    };
    for (const auto& c : cases) {
        QWidget box;
        box.setGeometry(100, 5, 150, 20);
        forms::keepClearOf(box, c.captionRight, 4);
        EXPECT_EQ(box.geometry(), c.expected) << c.captionRight;
    }
}

} // namespace
