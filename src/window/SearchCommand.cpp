// The Search command: every page that holds a word, listed by date and memo.
#include "window/DiaryMainForm.h"

namespace wrenfold {

void DiaryMainForm::MnuSearch_Click() {}

} // namespace wrenfold
