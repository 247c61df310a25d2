#pragma once

// Whether what a window shows is shown whole: the rows of its lists, the captions of its labels,
// buttons and frames, each inside its control and clear of the controls around it.

#include "forms/Label.h"
#include "forms/ListBox.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace wrenfold::test {

// Every row of the list shows its text whole: scrolled into view, the part of the row inside
// the list's viewport holds the text as the list's font sets it, with the margin an item view
// keeps on either side of a row's text.
inline void expectRowsWhole(forms::ListBox& list) {
    const QFontMetrics metrics(list.font());
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    for (int row = 0; row < list.count(); ++row) {
        const QModelIndex index = list.model()->index(row, 0);
        list.scrollTo(index);
        const QRect shown = list.visualRect(index) & list.viewport()->rect();
        const QString text = list.unicodeItemText(row);
        EXPECT_GE(shown.width(), metrics.horizontalAdvance(text) + 2 * margin)
            << list.objectName().toStdString() << " row " << row << ": " << text.toStdString();
    }
}

// The width a text takes in a font, in whole pixels, rounded up: at 200 % the glyphs' advances
// are fractions of a pixel.
inline int textWidth(const QFont& font, const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// Where a label's caption is drawn, in its container's pixels: a one-line caption by the
// label's alignment, a wrapped one over the label's width, as many lines down as it takes.
inline QRect captionRect(const forms::Label& label) {
    const QRect r = label.geometry();
    if (label.wordWrap()) {
        // The lines as the label breaks them, each placed by the alignment; as deep as they go.
        const QRect lines = QFontMetricsF(label.font())
                                .boundingRect(QRectF(0, 0, r.width(), 1 << 20),
                                              label.alignment() | Qt::TextWordWrap, label.text())
                                .toAlignedRect();
        return {r.x() + lines.x(), r.y(), lines.width(),
                std::max(lines.height(), label.heightForWidth(r.width()))};
    }
    // The indent, where there is one, lies on the side the caption is aligned to.
    const int indent = std::max(label.indent(), 0);
    const int width = label.captionWidth() - indent;
    int left = r.x() + indent;
    if (label.align() == forms::Label::Align::Right) {
        left = r.x() + r.width() - indent - width;
    } else if (label.align() == forms::Label::Align::Center) {
        left = r.x() + (r.width() - width) / 2;
    }
    return {left, r.y(), width, r.height()};
}

// What of a control takes room that a caption beside it must keep clear of: a label's caption,
// any other control's whole place.
inline QRect occupied(const QWidget& control) {
    if (const auto* label = qobject_cast<const forms::Label*>(&control)) {
        return captionRect(*label);
    }
    return control.geometry();
}

inline std::string nameOf(const QWidget& control) {
    return control.objectName().toStdString();
}

// Every caption of a form's controls shows whole: a label's inside the label (down to its last
// wrapped line) and inside its container, clear of every other control seen beside it; a
// button's and a frame's inside the control. Controls kept out of sight (outside their
// container, or hidden) are not looked at.
inline void expectCaptionsWhole(QWidget& form) {
    for (QWidget* control : form.findChildren<QWidget*>()) {
        QWidget* container = control->parentWidget();
        if (container == nullptr || !control->isVisibleTo(&form) ||
            !container->rect().intersects(control->geometry())) {
            continue;
        }
        if (auto* label = qobject_cast<forms::Label*>(control)) {
            if (label->caption().isEmpty()) {
                continue;
            }
            const QRect text = captionRect(*label);
            SCOPED_TRACE(nameOf(*label) + ": " + label->caption().toStdString());
            EXPECT_TRUE(label->geometry().contains(text))
                << "cut by its own edges: needs " << text.width() << " x " << text.height()
                << ", has " << label->width() << " x " << label->height();
            EXPECT_TRUE(container->rect().contains(text)) << "cut by its container";
            for (QWidget* other : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other != label && other->isVisibleTo(&form) &&
                    occupied(*other).intersects(text)) {
                    ADD_FAILURE() << "overlaps " << nameOf(*other);
                }
            }
        } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
            EXPECT_LE(radio->sizeHint().width(), radio->width())
                << nameOf(*radio) << ": " << radio->text().toStdString();
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            const int margin = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin);
            EXPECT_LE(textWidth(button->font(), button->text()) + margin, button->width())
                << nameOf(*button) << ": " << button->text().toStdString();
        } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
            EXPECT_LE(textWidth(frame->font(), frame->title()) + 8, frame->width())
                << nameOf(*frame) << ": " << frame->title().toStdString();
        }
    }
}

} // namespace wrenfold::test
