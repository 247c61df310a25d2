/*
 * Measures how far two colours differ in luminance and shifts a text colour until it can be read.
 * relativeLuminance() is the base of every comparison here, and readableOn() tries colours made by
 * mixed() against contrastRatio().
 */
#include "forms/Contrast.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace wrenfold::forms {

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The 0.05 keeps the divisor above zero for black, and dividing the larger by the smaller
    // makes the order of the arguments irrelevant.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isDarkPalette(const QPalette& palette) {
    return relativeLuminance(palette.color(QPalette::Text)) >
           relativeLuminance(palette.color(QPalette::Base));
}

QColor mixed(const QColor& a, const QColor& b, double towardsB) {
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    const auto mix = [towardsB](int p, int q) {
        return static_cast<int>(std::lround(p + (q - p) * towardsB));
    };
    return QColor(mix(x.red(), y.red()), mix(x.green(), y.green()), mix(x.blue(), y.blue()));
}

QColor readableOn(const QColor& colour, const QColor& background) {
    if (contrastRatio(colour, background) >= MinimumTextContrast) {
        return colour.toRgb();
    }
    // Towards black on a light background, towards white on a dark one, in small steps: the
    // first step that reads is the colour nearest the one asked for.
    const bool lightBackground = relativeLuminance(background) > 0.18;
    // The end chosen reads on any background: at luminance 0.18 black reaches 0.23 / 0.05 = 4.6
    // and white 1.05 / 0.23 = 4.57.
    const QColor end = lightBackground ? QColor(Qt::black) : QColor(Qt::white);
    constexpr int Steps = 64;
    for (int step = 1; step < Steps; ++step) {
        // Each step mixes from the colour itself, so rounding does not add up. For white on white,
        // step 34 gives grey 120 (ratio about 4.4) and step 35 grey 116 (about 4.7), which is
        // returned.
        const QColor candidate = mixed(colour, end, static_cast<double>(step) / Steps);
        if (contrastRatio(candidate, background) >= MinimumTextContrast) {
            return candidate;
        }
    }
    return end;
}

} // namespace wrenfold::forms
