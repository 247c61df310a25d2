#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wrenfold {

// The installation's code page: the 8-bit encoding of the classic diary and preferences files.
// Text in memory is UTF-8 everywhere; a code page is met only where those files are read and
// written. ASCII is the same in every code page the program takes, and in UTF-8.
class CodePage {
public:
    virtual ~CodePage() = default;
    // Appends the UTF-8 of bytes in this code page to out.
    virtual void decode(std::string_view bytes, std::string& out) const = 0;
    // Appends the code page's bytes of the UTF-8 text to out. False when a character has no
    // byte in the code page, or text is no valid UTF-8; out is then unspecified.
    virtual bool encode(std::string_view utf8, std::string& out) const = 0;
};

// Windows-1252: Latin-1 with the typographic characters at 0x80-0x9F. Its five undefined bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same number, so every
// byte decodes, and encodes back to itself.
const CodePage& windows1252();

// The UTF-8 byte order mark, with which a file written in UTF-8 begins.
inline constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

bool IsAscii(std::string_view text);
bool IsValidUtf8(std::string_view text);
// text with every sequence that is no UTF-8 replaced by U+FFFD.
std::string RepairedUtf8(std::string_view text);

// The length of the well-formed UTF-8 sequence at text[pos] (overlong forms, surrogates and
// codes beyond U+10FFFF are none), and its character; 0 when none begins there.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t pos, char32_t& c);

// Goes through the text a character at a time: character(code, bytes) for each well-formed
// UTF-8 sequence, invalid(byte) for each byte that begins none.
template <class Character, class Invalid>
void ForEachUtf8Character(std::string_view text, Character&& character, Invalid&& invalid) {
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8SequenceAt(text, pos, c);
        if (length == 0) {
            invalid(text[pos]);
            ++pos;
        } else {
            character(c, text.substr(pos, length));
            pos += length;
        }
    }
}

// bytes of the code page in UTF-8 (ASCII given back as it is).
std::string DecodedText(const CodePage& codePage, std::string_view bytes);
// Whether the code page holds every character of the UTF-8 text.
bool FitsCodePage(const CodePage& codePage, std::string_view utf8);

} // namespace wrenfold
