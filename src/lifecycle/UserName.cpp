#include "lifecycle/UserName.h"

#include "lifecycle/forms/TextCodec.h"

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

} // namespace

QString userNameProblem(const QString& name) {
    const QString again = QStringLiteral(" Please type another user name.");
    if (name.isEmpty()) {
        return QStringLiteral("Please type a user name.");
    }
    for (const QChar c : name) {
        if (c.unicode() < 32 || c.unicode() == 127) {
            return QStringLiteral("A user name cannot hold control characters.") + again;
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
    if (!codec::canHold(name)) {
        return QStringLiteral("A user name can only hold characters of the diary's code page.") +
               again;
    }
    return {};
}

} // namespace wrenfold
