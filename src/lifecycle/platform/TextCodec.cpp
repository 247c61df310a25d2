/*
 * Converts between the code page in build::CodePage and Unicode. On the way out fromUnicode()
 * sends the text through keepHoldable(), which asks canHold() about one character at a time and
 * puts "?" for each one refused.
 */
#include "lifecycle/platform/TextCodec.h"

#include "BuildSettings.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace wrenfold::codec {

QString toUnicode(std::string_view bytes) {
    QStringDecoder decoder(build::CodePage);
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string fromUnicode(const QString& text) {
    const QString holdable = keepHoldable(text);
    QStringEncoder encoder(build::CodePage);
    const QByteArray bytes = encoder.encode(holdable);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool canHold(const QString& text) {
    // The encoder is new for each call, so an error met in one character cannot count against the
    // next.
    QStringEncoder encoder(build::CodePage);
    // encode() is lazy: only turning its result into bytes runs the encoder.
    const QByteArray bytes = encoder.encode(text);
    return !encoder.hasError();
}

QString keepHoldable(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString one = text.mid(i, 1);
        // A character beyond U+FFFF takes two QChars. It has to be tested whole, and then gives
        // one "?" at most, not two.
        if (text[i].isHighSurrogate() && i + 1 < text.size()) {
            one = text.mid(i, 2);
            ++i;
        }
        result += canHold(one) ? one : QStringLiteral("?");
    }
    return result;
}

} // namespace wrenfold::codec
