// Compiled with the forms layer's include folder only: its own floor and the system services
// below it are there, so this compiles (the suite checks that it does).
#include "forms/TextBox.h"
#include "system/FileSystem.h"
