/*
 * Compares typed passwords without regard to case and turns them into folded key material. Text
 * goes through one of two foldings to UTF-8, and the results are compared directly or copied into
 * SecretBytes. The password change dialog checks the current password here first, then the new
 * pair, and only then takes the folded bytes.
 */
#include "settings/Password.h"

#include "forms/TextCodec.h"
#include "storage/PasswordFolding.h"
#include "storage/Run.h"

#include <QByteArray>

#include <sodium.h>

namespace wrenfold {

namespace {

// Non-const data() detaches, so text shared with the caller, as toLower() may return, stays
// intact. The length is in bytes: 8 characters clear 16.
void wipe(QString& text) {
    if (!text.isEmpty()) {
        sodium_memzero(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    }
}

void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty()) {
        sodium_memzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    }
}

void wipe(std::string& bytes) {
    if (!bytes.empty()) {
        sodium_memzero(bytes.data(), bytes.size());
    }
}

std::string folded(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    std::string result = foldPassword(std::string_view(utf8.constData(), utf8.size()));
    wipe(utf8);
    return result;
}

std::string lowered(const QString& text) {
    QString lower = text.toLower();
    QByteArray utf8 = lower.toUtf8();
    std::string result(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    wipe(utf8);
    wipe(lower);
    return result;
}

} // namespace

// Either folding matching is enough; samePassword accepts only the first.
bool passwordMatches(const QString& typed, const std::string& stored) {
    const QString storedText = codec::toUnicode(stored);
    return folded(typed) == folded(storedText) || typed.toLower() == storedText.toLower();
}

bool samePassword(const QString& a, const QString& b) {
    std::string first = folded(a);
    std::string second = folded(b);
    // Kept in a local so both copies can be wiped before returning.
    const bool same = first == second;
    wipe(first);
    wipe(second);
    return same;
}

SecretBytes foldedPassword(const QString& typed) {
    std::string bytes = folded(typed);
    SecretBytes secret = SecretBytes::copyOf(bytes);
    wipe(bytes);
    return secret;
}

SecretBytes earlierFoldedPassword(const QString& typed) {
    std::string now = folded(typed);
    std::string before = lowered(typed);
    // Empty tells the caller there is no second candidate: "ABC" gives "abc" both ways.
    SecretBytes secret = now == before ? SecretBytes() : SecretBytes::copyOf(before);
    wipe(now);
    wipe(before);
    return secret;
}

bool currentPasswordMatches(const QString& typed) {
    const SealedKeyring& ring = run().keyring;
    // The keyring holds folded bytes, so the typed text must be folded before comparing.
    if (!ring.password.empty()) {
        return foldedPassword(typed).sameAs(ring.password);
    }
    return passwordMatches(typed, appState().Password);
}

} // namespace wrenfold
