#pragma once

#include <QString>

#include <string>

namespace wrenfold {

// The password test of the sign-in and of the password change: the typed password and the
// stored one compared without regard to case.
bool passwordMatches(const QString& typed, const std::string& stored);

} // namespace wrenfold
