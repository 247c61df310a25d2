/*
 * Centres a form on the screen, and holds a caller in an event-pumping loop until a window is
 * gone.
 */
#include "lifecycle/forms/ModalWait.h"

#include "lifecycle/forms/Form.h"
#include "lifecycle/system/EventPump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

namespace wrenfold::forms {

void CenterForm(Form& form) {
    if (!form.isMinimised()) {
        form.setPosition((screenWidth() - form.outerWidth()) / 2,
                         (screenHeight() - form.outerHeight()) / 2);
    }
    pump::pumpNow();
    pump::pumpNow();
}

namespace {
// The null test comes first because an event handled during the wait may destroy the form. For a
// widget that is not a Form, visibility alone decides.
bool stillShown(const QPointer<QWidget>& form) {
    if (form.isNull() || !form->isVisible()) {
        return false;
    }
    const auto* asForm = qobject_cast<const Form*>(form.data());
    return asForm == nullptr || !asForm->isUnloaded();
}
} // namespace

void waitUntilHidden(QWidget* form) {
    const QPointer<QWidget> watched(form);
    while (stillShown(watched)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace wrenfold::forms
