#include "forms/PictureBox.h"

#include "forms/Controls.h"

#include <QMouseEvent>
#include <QPainter>

namespace wrenfold::forms {

int mouseButtonValue(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return LeftButtonValue;
    case Qt::RightButton:
        return RightButtonValue;
    case Qt::MiddleButton:
        return MiddleButtonValue;
    default:
        return 0;
    }
}

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
    setBorder(true);
}

void PictureBox::setPicture(const QPixmap& picture) {
    picture_ = picture;
    fitPicture();
    update();
}

void PictureBox::setAutoSize(bool on) {
    autoSize_ = on;
    fitPicture();
}

void PictureBox::setBorder(bool on) {
    if (on) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(2);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    fitPicture();
}

QSize PictureBox::sizeHint() const {
    const int border = 2 * frameWidth();
    return picture_.isNull() ? QFrame::sizeHint()
                             : picture_.deviceIndependentSize().toSize() + QSize(border, border);
}

void PictureBox::setButton(bool on, const QKeySequence& key) {
    button_ = on;
    buttonKey_ = on ? key : QKeySequence();
}

void PictureBox::press() {
    // As the mouse: a hidden box, or one in a disabled window, takes no presses.
    if (isSetVisible(*this) && isEnabled()) {
        emit mouseDown(LeftButtonValue);
    }
}

void PictureBox::fitPicture() {
    if (autoSize_ && !picture_.isNull()) {
        resize(sizeHint());
    }
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (picture_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    painter.drawPixmap(contentsRect().topLeft(), picture_);
}

// A double-click arrives as a press too (QWidget passes it on here).
void PictureBox::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const int value = mouseButtonValue(event->button());
    if (value != 0) {
        emit mouseDown(value);
    }
}

} // namespace wrenfold::forms
