#pragma once

#include <string>
#include <string_view>

namespace wrenfold {

// The keyed line cipher of both files. Each line is enciphered on its own; the key starts
// again at its first letter with every call. Texts are 8-bit text in the files' code page.
//
// With on false both operations give the text back unchanged. With on true, Encipher gives a
// text whose every character has a code of 32 or more, so it holds no line break.

// The key of this installation (31 letters a-z).
std::string_view installationKey();

std::string Encipher(bool on, std::string_view text, std::string_view key = installationKey());

// Deciphers text into result. False when the text cannot be enciphered text (a code below 32
// where none can stand): the line is damaged, and result then holds what could be read.
bool Decipher(bool on, std::string_view text, std::string& result,
              std::string_view key = installationKey());

} // namespace wrenfold
