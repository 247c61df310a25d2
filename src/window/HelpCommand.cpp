// The Help command.
#include "forms/ModalWait.h"
#include "window/DiaryMainForm.h"
#include "window/HelpForm.h"

#include <QPointer>

namespace wrenfold {

void DiaryMainForm::MnuHelp_Click() {
    forms::CenterForm(*helpForm()); // creates it
    SetupHelpForm();
    const QPointer<HelpForm> form = helpForm().get();
    form->show();
    setEnabled(false);
    forms::waitUntilHidden(form.data());
    forms::CenterForm(*this); // a minimised window stays where it is
    setEnabled(true);
}

} // namespace wrenfold
