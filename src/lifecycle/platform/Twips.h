#pragma once

namespace wrenfold::forms {

// Places and sizes of the windows are designed in twips; the screen at 96 dpi has 15 twips to a
// pixel (Qt scales pixels for other screens).
inline constexpr int TwipsPerPixel = 15;

// The nearest whole pixel (a twip count is never exactly half-way between two pixels).
inline constexpr int twipsToPixels(int twips) {
    return twips >= 0 ? (twips + TwipsPerPixel / 2) / TwipsPerPixel
                      : -((-twips + TwipsPerPixel / 2) / TwipsPerPixel);
}

inline constexpr int pixelsToTwips(int pixels) {
    return pixels * TwipsPerPixel;
}

} // namespace wrenfold::forms
