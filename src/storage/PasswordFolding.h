#pragma once

#include <string>
#include <string_view>

// How passwords are made case-blind: Unicode simple case folding (the mappings of status C
// and S of CaseFolding.txt), code point by code point, from a table generated from the
// Unicode data of version foldingUnicodeVersion() (scripts/gen-case-folding.py writes the same
// table into the README's reader). So "ΟΔΟΣ", "οδος" and "οδοσ" are one password; "ß" stays
// "ß" (simple folding never changes a string's length) and the capital I with dot above
// stays as it is. The program, the companion command and the README's reader fold alike,
// whatever Unicode data the toolkit or Python carry.
namespace wrenfold {

// The simple case folding of one code point (itself when it has none).
char32_t foldCodePoint(char32_t code);

// text (UTF-8) folded code point by code point; bytes that are not UTF-8 are kept as they are.
std::string foldPassword(std::string_view text);

// The version of the Unicode data the table was made from, such as "15.0.0".
std::string_view foldingUnicodeVersion();

} // namespace wrenfold
