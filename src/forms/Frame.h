#pragma once

#include "forms/Twips.h"

#include <QGroupBox>

namespace wrenfold::forms {

// A frame with a caption: a container for a group of option buttons and other controls.
// Controls inside are placed relative to the frame's top-left corner.
class Frame : public QGroupBox {
    Q_OBJECT

public:
    Frame(QWidget* container, const QString& name, Bounds bounds, const QString& caption);

    QString caption() const { return title(); }
    void setCaption(const QString& caption) { setTitle(caption); }
};

} // namespace wrenfold::forms
