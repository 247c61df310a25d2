#include "settings/Password.h"

#include "lifecycle/forms/TextCodec.h"
#include "storage/Run.h"

#include <QByteArray>

#include <sodium.h>

namespace wrenfold {

bool passwordMatches(const QString& typed, const std::string& stored) {
    return typed.toLower() == codec::toUnicode(stored).toLower();
}

bool samePassword(const QString& a, const QString& b) {
    return a.toLower() == b.toLower();
}

SecretBytes foldedPassword(const QString& typed) {
    QString lower = typed.toLower();
    QByteArray utf8 = lower.toUtf8();
    SecretBytes folded = SecretBytes::copyOf(std::string_view(utf8.constData(), utf8.size()));
    sodium_memzero(utf8.data(), static_cast<std::size_t>(utf8.size()));
    if (!lower.isEmpty()) {
        sodium_memzero(lower.data(), static_cast<std::size_t>(lower.size()) * sizeof(QChar));
    }
    return folded;
}

bool currentPasswordMatches(const QString& typed) {
    const SealedKeyring& ring = run().keyring;
    if (!ring.password.empty()) {
        return foldedPassword(typed).sameAs(ring.password);
    }
    return passwordMatches(typed, appState().Password);
}

} // namespace wrenfold
