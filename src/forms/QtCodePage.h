#pragma once

#include "system/CodePage.h"

#include <QByteArray>

namespace wrenfold::forms {

// A code page by its name on Qt's converters (QStringDecoder, QStringEncoder), for an
// installation whose code page is not Windows-1252.
class QtCodePage final : public CodePage {
public:
    explicit QtCodePage(const char* name);
    // Whether Qt knows the code page.
    bool isValid() const;

    void decode(std::string_view bytes, std::string& out) const override;
    bool encode(std::string_view utf8, std::string& out) const override;

private:
    QByteArray name_;
};

} // namespace wrenfold::forms
