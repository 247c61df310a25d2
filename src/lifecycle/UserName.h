#pragma once

#include <QString>

namespace wrenfold {

// Why a typed user name cannot name the user's files, or an empty text when it can. The name
// becomes part of two file names in the working directory, so it must not reach outside that
// folder or be something no file system can hold: the same rules hold on every platform, so a
// diary folder can move between machines.
QString userNameProblem(const QString& name);

} // namespace wrenfold
