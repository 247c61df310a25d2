#include "window/SearchCase.h"

#include "lifecycle/forms/TextCodec.h"

#include <QString>

namespace wrenfold {

namespace {

search::CaseTable buildCaseTable() {
    search::CaseTable table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        table[b] = static_cast<unsigned char>(b);
        const char byte = static_cast<char>(b);
        const QString character = codec::toUnicode(std::string_view(&byte, 1));
        if (character.size() != 1) {
            continue; // not one character of the code page
        }
        const QString upper(character[0].toUpper());
        if (upper == character || !codec::canHold(upper)) {
            continue;
        }
        const std::string encoded = codec::fromUnicode(upper);
        if (encoded.size() == 1) {
            table[b] = static_cast<unsigned char>(encoded[0]);
        }
    }
    return table;
}

} // namespace

const search::CaseTable& codePageCaseTable() {
    static const search::CaseTable table = buildCaseTable();
    return table;
}

} // namespace wrenfold
