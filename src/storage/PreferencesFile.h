#pragma once

#include "storage/StorageHost.h"

#include <cstddef>
#include <string>

namespace wrenfold {

// The preferences that live on the forms rather than in AppState: the font of the main
// window's page box and the preferences dialog's cipher choice (EncryptOption(1) "Yes"
// selected, or the sealed form chosen). The start values are those of the forms as designed.
struct FormPreferences {
    std::string pageFontName = "Times New Roman";
    float pageFontSize = 12.0f;
    bool cipherChoice = false;
    // The sealed form chosen: it overrides cipherChoice, which then keeps the classic choice.
    bool sealChoice = false;
};

// The largest page font size the page box takes, in points.
inline constexpr float MaxPageFontPoints = 2160.0f;

// Whether the page box takes this font size: a finite size above 0 and up to
// MaxPageFontPoints.
bool PageBoxTakesFontSize(float points);

// A preferences file is a few short lines: the longest a line may be (as the file holds it:
// enciphered, in the code page or UTF-8), and the most of the file that is read.
inline constexpr std::size_t MaxPreferenceLineBytes = 256 * 1024;
inline constexpr std::size_t MaxPreferencesFileBytes = 1024 * 1024;

// Reads PrefsPath (either form) into AppState (what it found of damage and the sealed form's
// verifier into StorageState) and gives what belongs on the forms; the caller puts it on the
// page box and the preferences dialog and then refills the dialog (UpdatePrefForm). A damaged
// file never stops the program: what cannot be read takes its start value and the user is
// told. The font size given is always one the page box takes.
//
// Damage is what no writer writes: a line missing, undecipherable or longer than
// MaxPreferenceLineBytes (nothing after it is read, nor anything of the file past
// MaxPreferencesFileBytes), a NUL in a line, a second UTF-8 mark, a value that does not read
// (a negative page count among them). keepCopy: a damaged file is kept as <file>.damaged first,
// since the start-up writes the preferences anew (a file too large to read whole is linked
// there rather than copied).
FormPreferences GetPreferences(StorageContext& context, bool keepCopy = true);

// Writes PrefsPath in the enciphered form, atomically and private to the user, with the
// forms' values as the caller reads them. False when the write failed; the user has then been
// told and the previous file is as it was.
bool SavePreferences(StorageContext& context, const FormPreferences& forms);

} // namespace wrenfold
