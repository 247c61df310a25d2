#include "forms/TextCodec.h"

#include "BuildSettings.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace wrenfold::codec {

namespace {

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Setting up a converter costs about a microsecond. Where the code page gives ASCII its own
// numbers both ways, as every ANSI code page does, ASCII text is converted directly.
bool asciiIsItself() {
    static const bool itself = [] {
        std::string ascii;
        for (int c = 0; c < 0x80; ++c) {
            ascii += static_cast<char>(c);
        }
        const QString latin =
            QString::fromLatin1(ascii.data(), static_cast<qsizetype>(ascii.size()));
        QStringDecoder decoder(build::CodePage);
        const QString decoded = decoder.decode(QByteArrayView(ascii.data(), 0x80));
        QStringEncoder encoder(build::CodePage);
        const QByteArray encoded = encoder.encode(latin);
        return decoded == latin && !decoder.hasError() && !encoder.hasError() &&
               encoded == QByteArrayView(ascii.data(), 0x80);
    }();
    return itself;
}

// A surrogate without its partner is no character at all. Qt's encoder does not report it: it
// keeps one at the end back for text to come and writes the code page's SUB for one inside.
bool hasLoneSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            return true;
        }
    }
    return false;
}

// A converter learns of an error only while it converts: encode() gives a lazy result, so the
// bytes are taken for real before hasError() is asked. Each check uses a fresh encoder, since
// resetState() does not clear the error of Qt's ICU-based converters.
bool encodesCleanly(QStringView text) {
    if (isAscii(text) && asciiIsItself()) {
        return true;
    }
    if (hasLoneSurrogate(text)) {
        return false;
    }
    QStringEncoder encoder(build::CodePage);
    const QByteArray bytes = encoder.encode(text);
    return !encoder.hasError();
}

} // namespace

QString toUnicode(std::string_view utf8) {
    if (isAscii(utf8)) {
        return QString::fromLatin1(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string fromUnicode(const QString& text) {
    const QByteArray bytes = isAscii(text) ? text.toLatin1() : text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool canHold(const QString& text) {
    return encodesCleanly(text);
}

} // namespace wrenfold::codec
