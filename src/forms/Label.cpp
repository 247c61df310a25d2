#include "forms/Label.h"

#include <QEvent>
#include <QFontMetricsF>

#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace wrenfold::forms {

Label::Label(QWidget* container, const QString& name, Bounds bounds, const QString& caption)
    : QLabel(container) {
    setObjectName(name);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAutoFillBackground(true);
    setAlign(Align::Left);
    place(*this, bounds);
    setText(caption);
}

void Label::setCaption(const QString& caption) {
    setText(caption);
    fitToCaption();
}

void Label::setForeColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QColor Label::foreColor() const {
    return palette().color(QPalette::WindowText);
}

void Label::setAlign(Align align) {
    align_ = align;
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (align == Align::Right) {
        horizontal = Qt::AlignRight;
    } else if (align == Align::Center) {
        horizontal = Qt::AlignHCenter;
    }
    setAlignment(horizontal | Qt::AlignTop);
}

void Label::setTransparent(bool transparent) {
    setAutoFillBackground(!transparent);
}

void Label::setWrap(bool wrap) {
    setWordWrap(wrap);
    fitToCaption();
}

void Label::setAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    fitToCaption();
}

void Label::fitToCaption() {
    if (!autoSize_) {
        return;
    }
    QRect r = geometry();
    if (wordWrap()) {
        r.setHeight(heightForWidth(r.width()));
    } else {
        const QSize fit = sizeHint();
        const int right = r.x() + r.width();
        r.setSize(fit);
        if (align_ == Align::Right) {
            r.moveLeft(right - fit.width());
        }
    }
    setGeometry(r);
}

int Label::captionWidth() const {
    // Rounded up: at a scaling above 100 % the advances of the glyphs are fractions of a pixel.
    return static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) +
           2 * margin() + std::max(indent(), 0);
}

void Label::widenToCaption() {
    const int needed = captionWidth();
    QRect r = geometry();
    if (needed <= r.width()) {
        return;
    }
    const int room = parentWidget() != nullptr ? parentWidget()->width() : r.right() + needed;
    const int grow = needed - r.width();
    int left = r.left();
    if (align_ == Align::Right) {
        left -= grow;
    } else if (align_ == Align::Center) {
        left -= grow / 2;
    }
    left = std::clamp(left, 0, std::max(0, room - needed));
    setGeometry(left, r.top(), std::min(needed, room), r.height());
}

void Label::mousePressEvent(QMouseEvent* event) {
    // Taken here: a press on a label is not a press on the form behind it.
    event->accept();
    pressed_ = event->button() == Qt::LeftButton;
    emit mouseDown(event->button());
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) {
        emit clicked();
    }
}

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitToCaption();
    }
}

} // namespace wrenfold::forms
