// Compiled with the storage core's include folder only: the forms layer is no floor of storage
// (it builds without Qt), so this must not compile (the suite checks that it does not).
#include "forms/TextBox.h"
