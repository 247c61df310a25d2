/*
 * Converts between twips and Qt's pixel geometry, so that callers place controls, read them back
 * and measure the screen in twips.
 */
#include "forms/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace wrenfold::forms {

int twipsToPixels(int twips) {
    // Dividing as double keeps the fraction to round: 100 twips give 6.67, so 7 pixels, which read
    // back as 105.
    return static_cast<int>(std::lround(static_cast<double>(twips) / TwipsPerPixel));
}

int pixelsToTwips(int pixels) {
    return pixels * TwipsPerPixel;
}

QRect rectOf(Bounds bounds) {
    // Each value rounds separately, so adjoining controls can overlap or part by a pixel.
    return {twipsToPixels(bounds.left), twipsToPixels(bounds.top), twipsToPixels(bounds.width),
            twipsToPixels(bounds.height)};
}

void place(QWidget& control, Bounds bounds) {
    control.setGeometry(rectOf(bounds));
}

Bounds boundsOf(const QWidget& control) {
    const QRect r = control.geometry();
    return {pixelsToTwips(r.x()), pixelsToTwips(r.y()), pixelsToTwips(r.width()),
            pixelsToTwips(r.height())};
}

namespace {
QRect screenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen the size becomes 12000 by 9000 twips.
    return screen != nullptr ? screen->geometry() : QRect(0, 0, 800, 600);
}
} // namespace

int screenWidth() {
    return pixelsToTwips(screenRect().width());
}
int screenHeight() {
    return pixelsToTwips(screenRect().height());
}

} // namespace wrenfold::forms
