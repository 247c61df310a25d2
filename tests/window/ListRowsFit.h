#pragma once

#include "lifecycle/forms/ListBox.h"

#include <QFontMetrics>
#include <QStyle>

#include <gtest/gtest.h>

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

} // namespace wrenfold::test
