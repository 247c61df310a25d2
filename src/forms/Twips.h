#pragma once

class QRect;
class QWidget;

// Places and sizes in twips (1440 to the inch). Qt works in device-independent pixels of
// 1/96 inch, so one pixel is 15 twips; Qt's own scaling takes care of other screens.
namespace wrenfold::forms {

constexpr int TwipsPerPixel = 15;

// Rounds to the nearest pixel (halves away from zero).
int twipsToPixels(int twips);
int pixelsToTwips(int pixels);

// Left, top, width and height in twips. A control's are relative to its container (the form's
// client area or a frame); a form's are on the screen.
struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Bounds&) const = default;
};

// Moves and sizes a control inside its container.
void place(QWidget& control, Bounds bounds);
// The control's place and size inside its container.
Bounds boundsOf(const QWidget& control);
// The same bounds in pixels, as place() would set them.
QRect rectOf(Bounds bounds);

// The primary screen's size in twips.
int screenWidth();
int screenHeight();

} // namespace wrenfold::forms
