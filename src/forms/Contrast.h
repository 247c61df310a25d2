#pragma once

#include <QColor>

class QPalette;

// How well a text stands out from its background, as the readability guidelines for the web
// (WCAG 2) measure it, and the colours that keep a text readable in light and dark themes.
namespace wrenfold::forms {

// The relative luminance of a colour: 0 for black, 1 for white (sRGB, alpha ignored).
double relativeLuminance(const QColor& colour);

// The contrast ratio of two colours: from 1 (the same luminance) to 21 (black on white).
// Ordinary text needs at least MinimumTextContrast.
double contrastRatio(const QColor& a, const QColor& b);
inline constexpr double MinimumTextContrast = 4.5;

// Whether a palette is a dark one: its text is lighter than the background it is written on.
bool isDarkPalette(const QPalette& palette);

// The colour mixed of a and b: 0 gives a, 1 gives b.
QColor mixed(const QColor& a, const QColor& b, double towardsB);

// The colour itself when a text in it reaches MinimumTextContrast on background; else the same
// hue made darker (on a light background) or lighter (on a dark one), just as far as needed.
QColor readableOn(const QColor& colour, const QColor& background);

} // namespace wrenfold::forms
