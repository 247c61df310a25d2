#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// Registers the program's pictures (":/pictures/..."), which live in a static library and
// would otherwise be dropped at link time. Safe to call more than once.
void wrenfoldInitResources();

namespace wrenfold {

// The picture ":/pictures/<name>.png" for a screen of that device pixel ratio: on a screen
// scaled above 100 % the one drawn at twice the size ("<name>@2x.png"), marked as such, so that
// it takes the same room and is drawn sharp. Both have the same size in the window's pixels.
QPixmap picture(const QString& name, qreal devicePixelRatio);

// The window icon in every size it is drawn in, from 16 to 256 pixels, so that the system
// takes a sharp one for its task bar and title bars at any scaling.
QIcon programIcon();

} // namespace wrenfold
