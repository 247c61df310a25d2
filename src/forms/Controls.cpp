/*
 * Stateless helpers that adjust or query a control and normalise the texts and names the forms
 * use.
 */
#include "forms/Controls.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace wrenfold::forms {

void applyFont(QWidget& control, const FontSpec& spec) {
    // Starting from the control's own font keeps what the spec does not cover, such as
    // underlining.
    QFont font = control.font();
    font.setFamily(spec.name);
    font.setPointSizeF(spec.points);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    control.setFont(font);
}

bool isSetVisible(const QWidget& control) {
    const QWidget* parent = control.parentWidget();
    return parent != nullptr ? control.isVisibleTo(parent) : !control.isHidden();
}

QColor buttonTextColor() {
    return QApplication::palette().color(QPalette::ButtonText);
}

void keepClearOf(QWidget& control, int captionRight, int gap) {
    const QRect r = control.geometry();
    const int left = captionRight + gap;
    if (left > r.left()) {
        // QRect::right() is left + width - 1, hence the + 1. A control at 50, 100 wide, with
        // captionRight 60 and gap 4 moves to 64 and becomes 86 wide.
        control.setGeometry(left, r.top(), std::max(0, r.right() + 1 - left), r.height());
    }
}

QString withNewlines(const QString& text) {
    QString result = text;
    // CR LF has to go first: replacing single CRs before it would turn one break into two.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QString arrayMemberName(const QString& arrayName, int index) {
    // Has to stay the same pattern as in ControlArray::add().
    return QStringLiteral("%1(%2)").arg(arrayName).arg(index);
}

} // namespace wrenfold::forms
