#pragma once

#include <QFrame>
#include <QKeySequence>
#include <QPixmap>

namespace wrenfold::forms {

// Values of the mouse button that mouse-down events carry.
enum MouseButtonValue : int {
    LeftButtonValue = 1,
    RightButtonValue = 2,
    MiddleButtonValue = 4,
};

// The value of a Qt mouse button; 0 for buttons beyond the three.
int mouseButtonValue(Qt::MouseButton button);

// A picture box: shows a picture unscaled from its top-left corner, inside a sunken border of
// two pixels unless the border is switched off. With auto-size on (the default) the box takes
// the picture's size, border included.
//
// mouseDown: any mouse button pressed on the box (each press of a quick double-click counts),
// with the button's value: left 1, right 2, middle 4. A hidden or disabled box takes no presses.
class PictureBox : public QFrame {
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent = nullptr);

    const QPixmap& picture() const { return picture_; }
    void setPicture(const QPixmap& picture);

    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);

    void setBorder(bool on);

    QSize sizeHint() const override;

    // A box that serves as a button (a page arrow): assistive technology sees a push button
    // whose press action is press(), and key the key that does the same (none: no key). Its
    // name is its accessible name.
    void setButton(bool on, const QKeySequence& key = {});
    bool isButton() const { return button_; }
    QKeySequence buttonKey() const { return buttonKey_; }
    // Presses the box as the left mouse button does; nothing while it is hidden or disabled.
    void press();

signals:
    void mouseDown(int button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void fitPicture();

    QPixmap picture_;
    bool autoSize_ = true;
    bool button_ = false;
    QKeySequence buttonKey_;
};

} // namespace wrenfold::forms
