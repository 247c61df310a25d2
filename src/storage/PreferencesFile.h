#pragma once

#include "storage/StorageHost.h"

namespace wrenfold {

// Reads PrefsPath (either form) into AppState, the page box and the preferences dialog, then
// refills the dialog (updatePrefForm). A damaged file never stops the program: what cannot be
// read takes its start value and the user is told.
void GetPreferences(StorageContext& context);

// Writes PrefsPath in the enciphered form, atomically and private to the user. False when the
// write failed; the user has then been told and the previous file is as it was.
bool SavePreferences(StorageContext& context);

} // namespace wrenfold
