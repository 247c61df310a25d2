#include "storage/LineCipher.h"

#include "BuildSettings.h"
#include "lifecycle/platform/EventPump.h"

namespace wrenfold {

std::string_view installationKey() { return build::CipherKey; }

std::string Encipher(bool on, std::string_view text, std::string_view key) {
    if (!on) {
        return std::string(text);
    }
    std::string result;
    result.reserve(text.size());
    std::size_t p = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const auto k = static_cast<unsigned char>(key[p]);
        result.push_back(static_cast<char>((c ^ k) + 32));
        pump::pump();
        p = (p + 1 == key.size()) ? 0 : p + 1;
    }
    return result;
}

bool Decipher(bool on, std::string_view text, std::string& result, std::string_view key) {
    result.clear();
    if (!on) {
        result.assign(text);
        return true;
    }
    result.reserve(text.size());
    std::size_t p = 0;
    bool ok = true;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const auto k = static_cast<unsigned char>(key[p]);
        if (c < 32) {
            ok = false;
        }
        result.push_back(static_cast<char>((c - 32) ^ k));
        pump::pump();
        p = (p + 1 == key.size()) ? 0 : p + 1;
    }
    return ok;
}

} // namespace wrenfold
