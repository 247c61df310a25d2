// The Preferences command of the main window's menu.
#include "settings/PrefForm.h"
#include "window/DiaryMainForm.h"

namespace wrenfold {

void DiaryMainForm::MnuPreferences_Click() {
    runPreferences();
}

} // namespace wrenfold
