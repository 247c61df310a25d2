#pragma once

#include <QString>
#include <string>
#include <string_view>

// The one conversion between the program's data (8-bit text in the files' code page) and the
// Unicode that controls hold. The code page is a setting of the installation.
namespace wrenfold::codec {

QString toUnicode(std::string_view bytes);
// Characters the code page cannot hold become '?'; controls never let such a character in.
std::string fromUnicode(const QString& text);
// Whether the code page holds every character of text.
bool canHold(const QString& text);
// text with every character the code page cannot hold replaced by '?'.
QString keepHoldable(const QString& text);
// The characters of text that the code page cannot hold, each once, in the order met.
QString unholdable(const QString& text);

} // namespace wrenfold::codec
