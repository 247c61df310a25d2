#pragma once

#include "forms/Twips.h"

#include <QRadioButton>

namespace wrenfold::forms {

// An option button. Buttons with the same container (the form or a frame) exclude one
// another; a button alone in its container is a plain flag. Its click is
// QAbstractButton::clicked: raised by the user's click (also on the selected button), and by
// every other change that selects it, so that a form reacts to the state, however it came:
// setValue(true) from code, or a toggle through assistive technology (a screen reader's
// "toggle" sets the state without clicking).
class OptionButton : public QRadioButton {
    Q_OBJECT

public:
    OptionButton(QWidget* container, const QString& name, Bounds bounds,
                 const QString& caption = {});

    bool value() const { return isChecked(); }
    // true: selects this button and clears the others of its container; when it was not
    // selected before, raises clicked as the user's click does (once). false: clears this button
    // (leaving its container with none selected), raising nothing.
    void setValue(bool value);

protected:
    // A click selects; it never clears a selected button, not even a lone one.
    void nextCheckState() override;

private:
    void stateChanged(bool selected);

    bool clicking_ = false; // a click is selecting it; the click raises clicked itself
};

} // namespace wrenfold::forms
