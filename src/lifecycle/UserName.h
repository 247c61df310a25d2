#pragma once

#include "storage/UserName.h"

#include <QString>

#include <string>

namespace wrenfold {

class FileSystem;

// Why a typed user name cannot name the user's files in folder, or an empty text when it can:
// the storage core's rule (UserNameProblem), on the text of a control, which can also hold
// half a character.
QString userNameProblem(const QString& name, FileSystem& files, const std::string& folder);
// The same, for the working directory of this run.
QString userNameProblem(const QString& name);

} // namespace wrenfold
