#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The text forms of the values in the preferences file: how each is written and read.
namespace wrenfold::preftext {

// "True" or "False".
std::string truthWord(bool value);

// True when the line holds "true" anywhere, in any mix of upper and lower case.
bool containsTrue(std::string_view line);

// True when the whole line is "true", in any mix of upper and lower case.
bool isTrueWord(std::string_view line);

// The truth word the whole line is, in any mix of upper and lower case; nothing when the line
// is neither "true" nor "false".
std::optional<bool> truthWordValue(std::string_view line);

// A sign position (a blank for 0 or more, '-' below 0) and the decimal digits, with a point
// and the fraction only when there is one: " 10", "-3", " 10.5".
std::string signedNumber(float value);
std::string signedNumber(std::int32_t value);

// The shortest decimal text that reads back as the same single-precision value, without a
// sign position: "12", "9.75".
std::string shortestNumber(float value);

// A whole line as a number: blanks (spaces, tabs) around it allowed, an optional sign, digits
// with an optional fraction after '.' or ',', an optional exponent. Nothing when the line is
// no such number.
std::optional<double> lineNumber(std::string_view line);

// The same for a single-precision value; nothing also when it lies outside that range.
std::optional<float> lineSingle(std::string_view line);

// The number the line begins with, blanks before it allowed; 0 when it begins with none.
// Nothing when that number lies outside the double range.
std::optional<double> leadingNumber(std::string_view line);

// The nearest whole number, a half going to the even neighbour, as a 16-bit signed number;
// nothing when that lies outside the 16-bit range (or value is not finite).
std::optional<std::int16_t> roundTo16(double value);

} // namespace wrenfold::preftext
