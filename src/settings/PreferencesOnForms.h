#pragma once

#include "storage/PreferencesFile.h"

namespace wrenfold {

// The preferences that live on the forms: the font of the main window's page box and the
// preferences dialog's cipher choice, as they stand.
FormPreferences shownPreferences();

// Puts the page font on the page box.
void showPageFont(const FormPreferences& forms);

// Puts what the preferences reader gave on the forms: the page font on the page box, the
// cipher choice (the sealed form or the classic choice) selected as a click does; then
// refills the dialog (UpdatePrefForm).
void showPreferences(const FormPreferences& forms);

// Reads the preferences file into AppState and the forms (GetPreferences, then
// showPreferences).
void ReadPreferences();

// Writes the preferences file from AppState and the forms (SavePreferences). False when the
// write failed; the user has been told.
bool WritePreferences();

} // namespace wrenfold
