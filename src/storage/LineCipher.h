#pragma once

#include <string>
#include <string_view>

namespace wrenfold {

// The keyed line cipher of both files. Each line is enciphered on its own; the key starts
// again at its first letter with every call. Texts are the bytes of a line as the file holds
// them (the code page, or UTF-8 after the file's mark), of any length.
//
// With on false both operations give the text back unchanged and pump nothing.
//
// With on true, the n-th character of the text (from 1) meets key letter k at key position
// ((n - 1) mod 31) + 1, and a character of code c becomes:
//   - c from 0 to 127 or 160 to 255: one character of code (c XOR k) + 32, from 32 to 255;
//   - c from 128 to 159 (typographic quotes and dashes in Windows-1252), which has no such
//     code: two characters, ESC (27) and then (c XOR k) - 160, which lies from 64 to 95.
// The key position advances once per character of the plain text, so an escaped character
// takes one key position, not two. Every enciphered character is 32 or more except the ESC
// of a pair, so an enciphered text holds no CR or LF: a text of many lines enciphers into a
// single line of a file. Enciphered text is longer than the plain text by one character for
// each character from 128 to 159, and only then.
//
// Both operations pump events (pump::pump) once per character of the plain text, counted
// in chunks of a few hundred characters.
//
// The key must be letters a-z (the installation's key is 31 of them).

// The key of this installation (31 letters a-z).
std::string_view installationKey();

std::string Encipher(bool on, std::string_view text, std::string_view key = installationKey());

// Deciphers text into result (text may be a view of result). False when the text cannot be
// enciphered text: a code below 32 other than an ESC followed by a code from 64 to 95. Such
// a damaged character takes one key position and is left out of result, which then holds
// what could be read; the caller must not take it as the line.
bool Decipher(bool on, std::string_view text, std::string& result,
              std::string_view key = installationKey());

namespace cipher {
// The transforms behind Encipher and Decipher (with on true); with pumping false they count
// no pumps. For measuring what the pumps cost.
std::string encipherText(std::string_view text, std::string_view key, bool pumping);
bool decipherText(std::string_view text, std::string& result, std::string_view key, bool pumping);
// The same transforms appending to out (text must not be a view of out), for the file
// formats, which build a whole file or a whole page in one string.
void appendEnciphered(std::string_view text, std::string& out, std::string_view key, bool pumping);
bool appendDeciphered(std::string_view text, std::string& out, std::string_view key, bool pumping);
// Whether the transforms take the processor's 16-byte block paths (SSSE3) or the plain
// character-by-character one.
bool usesBlockPaths();
} // namespace cipher

} // namespace wrenfold
