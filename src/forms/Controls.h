#pragma once

#include <QColor>
#include <QString>

class QWidget;

// What every control of the forms layer shares.
namespace wrenfold::forms {

// Font of a control. Names are the ones the windows are designed with ("MS Sans Serif",
// "Times New Roman"); startProgram() maps them onto installed stand-ins.
struct FontSpec {
    QString name;
    double points = 8.25;
    bool bold = false;
    bool italic = false;
};
void applyFont(QWidget& control, const FontSpec& font);

// Whether the control itself is set visible, whether or not its form is shown
// (QWidget::isVisible() is false for every control of a hidden form).
bool isSetVisible(const QWidget& control);

// The system's colour of button text (the one system colour the windows use).
QColor buttonTextColor();

// Moves the left edge of control to the right, keeping its right edge, where it would lie over
// the caption on its left (within gap pixels of its right edge): the caption's text shows
// whole, and the control gives up the room.
void keepClearOf(QWidget& control, int captionRight, int gap = 4);

// Line breaks of any kind (CR LF, a lone CR, a lone LF) as "\n", as Qt's controls take them.
QString withNewlines(const QString& text);

// The name of member index of a control array: "TurnPage(0)".
QString arrayMemberName(const QString& arrayName, int index);

} // namespace wrenfold::forms
