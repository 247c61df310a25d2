#pragma once

#include <string>
#include <string_view>

namespace wrenfold::test {

// The line cipher written out plainly, one character at a time, to check the program's files
// and its cipher against: code c at key letter k becomes (c XOR k) + 32, or for c from 128 to
// 159 the pair ESC, (c XOR k) - 160; the key position moves once per plain character.
inline std::string referenceEncipher(std::string_view text, std::string_view key) {
    std::string out;
    std::size_t p = 0;
    for (const char ch : text) {
        const int c = static_cast<unsigned char>(ch);
        const int k = key[p];
        if (c >= 128 && c <= 159) {
            out += '\x1b';
            out += static_cast<char>((c ^ k) - 160);
        } else {
            out += static_cast<char>((c ^ k) + 32);
        }
        p = (p + 1) % key.size();
    }
    return out;
}

// The inverse, for enciphered text that is not damaged.
inline std::string referenceDecipher(std::string_view text, std::string_view key) {
    std::string out;
    std::size_t p = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int k = key[p];
        if (text[i] == '\x1b' && i + 1 < text.size()) {
            out += static_cast<char>((static_cast<unsigned char>(text[++i]) + 160) ^ k);
        } else {
            out += static_cast<char>((static_cast<unsigned char>(text[i]) - 32) ^ k);
        }
        p = (p + 1) % key.size();
    }
    return out;
}

} // namespace wrenfold::test
