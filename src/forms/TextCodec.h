#pragma once

#include <QString>
#include <string>
#include <string_view>

// The one conversion between the program's data and the Unicode that controls hold. Every text
// of the program is UTF-8 (the entry book, the preferences, the user name, the clock's dates);
// the installation's code page is met only where the classic file forms are read and written.
namespace wrenfold::codec {

// UTF-8 to Unicode.
QString toUnicode(std::string_view utf8);
// Unicode to UTF-8; every character is kept (half a surrogate pair, which is no character,
// is not).
std::string fromUnicode(const QString& text);
// Whether the installation's code page holds every character of text.
bool canHold(const QString& text);

} // namespace wrenfold::codec
