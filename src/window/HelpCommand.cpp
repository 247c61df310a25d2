// The Help command.
#include "window/DiaryMainForm.h"

namespace wrenfold {

void DiaryMainForm::MnuHelp_Click() {}

} // namespace wrenfold
