#include "forms/Frame.h"

namespace wrenfold::forms {

Frame::Frame(QWidget* container, const QString& name, Bounds bounds, const QString& caption)
    : QGroupBox(caption, container) {
    setObjectName(name);
    place(*this, bounds);
}

} // namespace wrenfold::forms
