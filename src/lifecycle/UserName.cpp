#include "lifecycle/UserName.h"

#include "forms/TextCodec.h"
#include "storage/KeptCopy.h"
#include "storage/Run.h"
#include "system/FileSystem.h"

namespace wrenfold {

QString userNameProblem(const QString& name) {
    FileSystem& files = fileSystem();
    return userNameProblem(name, files, files.workingDirectory());
}

QString userNameProblem(const QString& name, FileSystem& files, const std::string& folder) {
    const QString again = QStringLiteral(" Please type another user name.");
    // Half of a character outside the Basic Multilingual Plane, alone, is no character and
    // has no UTF-8 for a file name.
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            ++i;
        } else if (name[i].isSurrogate()) {
            return QStringLiteral("A user name cannot hold half a character.") + again;
        }
    }
    const std::string problem = UserNameProblem(codec::fromUnicode(name), files, folder);
    if (problem.empty()) {
        return {};
    }
    return codec::toUnicode(problem) + (name.isEmpty() ? QString() : again);
}

} // namespace wrenfold
