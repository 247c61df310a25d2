#include "forms/OptionButton.h"

namespace wrenfold::forms {

OptionButton::OptionButton(QWidget* container, const QString& name, Bounds bounds,
                           const QString& caption)
    : QRadioButton(caption, container) {
    setObjectName(name);
    place(*this, bounds);
    connect(this, &QAbstractButton::toggled, this, &OptionButton::stateChanged);
}

void OptionButton::stateChanged(bool selected) {
    if (selected && !clicking_) {
        emit clicked(true);
    }
}

void OptionButton::setValue(bool value) {
    if (value) {
        if (isChecked()) {
            return;
        }
        setChecked(true); // auto-exclusive: clears the others; raises clicked (stateChanged)
        return;
    }
    // An auto-exclusive button refuses to be cleared while it is the selected one.
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(true);
}

void OptionButton::nextCheckState() {
    if (!isChecked()) {
        clicking_ = true;
        setChecked(true);
        clicking_ = false;
    }
}

} // namespace wrenfold::forms
