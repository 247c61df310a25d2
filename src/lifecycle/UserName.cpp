#include "lifecycle/UserName.h"

#include "forms/TextCodec.h"
#include "storage/KeptCopy.h"
#include "storage/Run.h"
#include "system/FileSystem.h"

#include <algorithm>

#include <QRegularExpression>

namespace wrenfold {

namespace {

bool isReservedDeviceName(const QString& name) {
    // Windows keeps these names for devices, with any extension.
    static const QRegularExpression reserved(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9¹²³]|LPT[0-9¹²³]|CONIN\\$|CONOUT\\$)(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return reserved.match(name).hasMatch();
}

// The length of the longest file name derived from a user name of nameLength bytes.
std::size_t longestDerivedName(const FileSystem& files, std::size_t nameLength) {
    std::size_t longest = nameLength + LockFileEnding.size(); // the lock is written in place
    for (const auto ending : {DiaryFileEnding, PreferencesFileEnding}) {
        const std::size_t file = nameLength + ending.size();
        const std::size_t copy = file + LongestCopyEnding();
        longest =
            std::max({longest, copy, files.siblingNameLength(file), files.siblingNameLength(copy)});
    }
    return longest;
}

// Lengths are in bytes of the name's UTF-8, as the file system counts them.
QString tooLong(const QString& name, FileSystem& files, const std::string& folder) {
    const std::size_t length = codec::fromUnicode(name.toLower()).size();
    const std::size_t limit = files.nameLimit(folder);
    const std::size_t longest = longestDerivedName(files, length);
    if (longest <= limit) {
        return {};
    }
    const std::size_t room = limit + length >= longest ? limit + length - longest : 0;
    return QStringLiteral("This user name is too long for the names of its files in this folder: "
                          "it can take up at most %1 bytes (a letter of the English alphabet "
                          "takes one, other characters two to four).")
        .arg(room);
}

} // namespace

QString userNameProblem(const QString& name) {
    FileSystem& files = fileSystem();
    return userNameProblem(name, files, files.workingDirectory());
}

QString userNameProblem(const QString& name, FileSystem& files, const std::string& folder) {
    const QString again = QStringLiteral(" Please type another user name.");
    if (name.isEmpty()) {
        return QStringLiteral("Please type a user name.");
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.unicode() < 32 || (c.unicode() >= 127 && c.unicode() < 160)) {
            return QStringLiteral("A user name cannot hold control characters.") + again;
        }
        // Half of a character outside the Basic Multilingual Plane, alone, is no character
        // and has no UTF-8 for a file name.
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            return QStringLiteral("A user name cannot hold half a character.") + again;
        }
    }
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (const QChar c : name) {
        if (forbidden.contains(c)) {
            return QStringLiteral("A user name cannot hold the character \"%1\".").arg(c) + again;
        }
    }
    if (name.front() == QLatin1Char(' ') || name.back() == QLatin1Char(' ') ||
        name.front() == QLatin1Char('.') || name.back() == QLatin1Char('.')) {
        return QStringLiteral("A user name cannot begin or end with a blank or a dot.") + again;
    }
    if (isReservedDeviceName(name)) {
        return QStringLiteral("\"%1\" is a name the system keeps for a device.").arg(name) + again;
    }
    if (const QString problem = tooLong(name, files, folder); !problem.isEmpty()) {
        return problem + again;
    }
    return {};
}

} // namespace wrenfold
