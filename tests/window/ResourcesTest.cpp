// The program's pictures, at 100 % and at 200 %.
#include "window/Resources.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>

namespace wrenfold::test {
namespace {

const struct {
    const char* name;
    QSize size; // in the window's pixels
} Pictures[] = {
    {"map-strip", {510, 62}},
    {"arrow-left", {17, 17}},
    {"arrow-right", {17, 17}},
};

TEST(ResourcesTest, EachPictureComesDrawnForOneAndForTwiceTheScale) {
    for (const auto& p : Pictures) {
        SCOPED_TRACE(p.name);
        const QString name = QString::fromLatin1(p.name);
        const QPixmap plain = picture(name, 1.0);
        ASSERT_FALSE(plain.isNull());
        EXPECT_EQ(plain.size(), p.size);
        EXPECT_DOUBLE_EQ(plain.devicePixelRatio(), 1.0);
        for (const qreal ratio : {1.5, 2.0, 3.0}) {
            const QPixmap sharp = picture(name, ratio);
            EXPECT_EQ(sharp.size(), p.size * 2) << "drawn on twice the pixels each way";
            EXPECT_DOUBLE_EQ(sharp.devicePixelRatio(), 2.0);
            EXPECT_EQ(sharp.deviceIndependentSize().toSize(), p.size) << "in the same room";
        }
    }
}

// The picture at twice the size is the same drawing: reduced to the plain size it differs
// from the plain one by little more than the smoothing of the reduction.
TEST(ResourcesTest, ThePictureAtTwiceTheSizeIsTheSameDrawing) {
    for (const auto& p : Pictures) {
        SCOPED_TRACE(p.name);
        const QString name = QString::fromLatin1(p.name);
        const QImage plain = picture(name, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage reduced = picture(name, 2.0)
                                   .toImage()
                                   .scaled(p.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                   .convertToFormat(QImage::Format_ARGB32);
        double difference = 0;
        for (int y = 0; y < p.size.height(); ++y) {
            for (int x = 0; x < p.size.width(); ++x) {
                const QRgb a = plain.pixel(x, y);
                const QRgb b = reduced.pixel(x, y);
                difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                              std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
            }
        }
        const double perChannel = difference / (4.0 * p.size.width() * p.size.height());
        EXPECT_LT(perChannel, 8.0);
    }
}

TEST(ResourcesTest, TheIconComesInEverySizeTheSystemDrawsIt) {
    const QIcon icon = programIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    }
    // At 200 % a 32-pixel place takes the 64-pixel drawing, not the small one blown up.
    EXPECT_EQ(icon.pixmap(QSize(32, 32), 2.0).size(), QSize(64, 64));
}

} // namespace
} // namespace wrenfold::test
