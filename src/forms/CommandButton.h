#pragma once

#include "forms/Twips.h"

#include <QPushButton>

namespace wrenfold::forms {

// A command button. Its click is QAbstractButton::clicked.
//
//   auto* ok = new CommandButton(this, "OKButton", {960, 1440, 735, 375}, "OK");
//   connect(ok, &CommandButton::clicked, this, &PassWordForm::OKButton_Click);
class CommandButton : public QPushButton {
    Q_OBJECT

public:
    CommandButton(QWidget* container, const QString& name, Bounds bounds, const QString& caption);

    QString caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }

    // Makes this button its form's one default button (the others lose the role), or, with
    // false, leaves the form without one if this button was it. Drawn with the default look
    // while Enter presses it (see Form::enterButton): not while another button has the focus.
    void setDefault(bool isDefault);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace wrenfold::forms
