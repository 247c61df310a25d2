// The fonts the windows are designed with, mapped onto metric-compatible stand-ins.
#include "forms/Program.h"

#include <QFont>

namespace wrenfold::forms {

void installFontSubstitutions() {
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
}

} // namespace wrenfold::forms
