#include "forms/QtCodePage.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace wrenfold::forms {

QtCodePage::QtCodePage(const char* name) : name_(name) {}

bool QtCodePage::isValid() const {
    return QStringEncoder(name_.constData()).isValid() &&
           QStringDecoder(name_.constData()).isValid();
}

void QtCodePage::decode(std::string_view bytes, std::string& out) const {
    QStringDecoder decoder(name_.constData());
    const QString text =
        decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const QByteArray utf8 = text.toUtf8();
    out.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

bool QtCodePage::encode(std::string_view utf8, std::string& out) const {
    if (!IsValidUtf8(utf8)) {
        return false;
    }
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // A fresh encoder for every text: resetState() does not clear the error of Qt's ICU-based
    // converters. The lazy result is taken for real before the error is asked.
    QStringEncoder encoder(name_.constData());
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) {
        return false;
    }
    out.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

} // namespace wrenfold::forms
