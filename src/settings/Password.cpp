#include "settings/Password.h"

#include "lifecycle/forms/TextCodec.h"

namespace wrenfold {

bool passwordMatches(const QString& typed, const std::string& stored) {
    return typed.toLower() == codec::toUnicode(stored).toLower();
}

} // namespace wrenfold
