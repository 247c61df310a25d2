#pragma once

#include "storage/Secret.h"

#include <QString>

#include <string>

namespace wrenfold {

// The password test of the sign-in and of the password change: the typed password and the
// stored one compared without regard to case (folded alike, by the folding of foldedPassword
// or by the lower-casing of earlier versions, so that a password they stored still matches).
bool passwordMatches(const QString& typed, const std::string& stored);

// Whether two typed passwords are the same one: compared without regard to case, as every
// password is (the password change's new password and its verification).
bool samePassword(const QString& a, const QString& b);

// The typed password folded (storage/PasswordFolding.h: Unicode simple case folding, code
// point by code point), in UTF-8, in guarded memory: what the sealed form derives its keys
// from and checks against its verifier. The intermediate copies are wiped.
SecretBytes foldedPassword(const QString& typed);

// The typed password as earlier versions folded it (the toolkit's lower case), for the keys
// and verifiers they made; empty when it is foldedPassword's bytes, so nothing need be tried.
SecretBytes earlierFoldedPassword(const QString& typed);

// The password test of the password change against the password in force: the one this run
// signed in with (kept folded, for a sealed diary), else the preferences' password.
bool currentPasswordMatches(const QString& typed);

} // namespace wrenfold
