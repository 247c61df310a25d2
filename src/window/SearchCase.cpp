/*
 * Wraps Qt's folding of single code points in one shared object, built at first use.
 */
#include "window/SearchCase.h"

#include <QChar>

namespace wrenfold {

const search::CaseFolding& unicodeCaseFolding() {
    static const search::CaseFolding folding([](char32_t c) { return QChar::toCaseFolded(c); });
    return folding;
}

} // namespace wrenfold
