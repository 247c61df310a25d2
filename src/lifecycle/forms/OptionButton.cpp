#include "lifecycle/forms/OptionButton.h"

namespace wrenfold::forms {

OptionButton::OptionButton(QWidget* container, const QString& name, Bounds bounds,
                           const QString& caption)
    : QRadioButton(caption, container) {
    setObjectName(name);
    place(*this, bounds);
}

void OptionButton::setValue(bool value) {
    if (value) {
        if (isChecked()) {
            return;
        }
        setChecked(true); // auto-exclusive: clears the others of the container
        // Qt's setChecked emits toggled only; code selecting a button acts like a click.
        emit clicked(true);
        return;
    }
    // An auto-exclusive button refuses to be cleared while it is the selected one.
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(true);
}

void OptionButton::nextCheckState() {
    if (!isChecked()) {
        setChecked(true);
    }
}

} // namespace wrenfold::forms
