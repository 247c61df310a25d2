/*
 * Writes flags and numbers as lines of the preferences file and reads them back, by ASCII rules
 * that no locale changes. Reading a number takes two stages: scanNumber judges the syntax and
 * builds a cleaned text, then convert hands that to from_chars, which judges the range. The
 * readers differ in what they ask of the rest of the line: wholeLineNumber refuses anything but
 * blanks after the number, while leadingNumber ignores it.
 */
#include "storage/PreferenceText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace wrenfold::preftext {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Changes ASCII letters only; bytes of other characters pass as they are.
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

std::size_t skipBlanks(std::string_view s, std::size_t i) {
    while (i < s.size() && isBlank(s[i])) {
        ++i;
    }
    return i;
}

// A number starting at s[start]: where it ends, and its text in the form from_chars reads
// (no '+', '.' as the point, a digit before the point). Nothing found: end == start.
struct Scanned {
    std::size_t end = 0;
    std::string text;
};

// Copies what it accepts instead of pointing into s, because from_chars takes neither '+' nor ',':
// "+,5e3" becomes "0.5e3".
Scanned scanNumber(std::string_view s, std::size_t start) {
    Scanned none{start, {}};
    std::size_t i = start;
    std::string text;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') {
            text += '-';
        }
        ++i;
    }
    std::string whole;
    while (i < s.size() && isDigit(s[i])) {
        whole += s[i++];
    }
    std::string fraction;
    if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
        std::size_t j = i + 1;
        while (j < s.size() && isDigit(s[j])) {
            fraction += s[j++];
        }
        // Digits on one side of the point are enough: "5." is consumed whole and gives "5".
        if (!whole.empty() || !fraction.empty()) {
            i = j;
        }
    }
    if (whole.empty() && fraction.empty()) {
        return none;
    }
    text += whole.empty() ? "0" : whole;
    if (!fraction.empty()) {
        text += '.';
        text += fraction;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            exponent += s[j++];
        }
        const std::size_t digitsFrom = j;
        while (j < s.size() && isDigit(s[j])) {
            exponent += s[j++];
        }
        // An 'e' without digits is not part of the number: "2e+" gives "2" and end stays at the
        // 'e', so wholeLineNumber refuses the line and leadingNumber reads 2.
        if (j > digitsFrom) {
            text += exponent;
            i = j;
        }
    }
    return Scanned{i, std::move(text)};
}

template <typename Number> std::optional<Number> convert(const std::string& text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end) {
        return std::nullopt; // out of range (or not read to its end)
    }
    return value;
}

// The number that is the whole line, as text for from_chars.
std::optional<std::string> wholeLineNumber(std::string_view line) {
    const Scanned scanned = scanNumber(line, skipBlanks(line, 0));
    // A number found has at least one digit in its text, so an empty text means that none was
    // found.
    if (scanned.text.empty() || skipBlanks(line, scanned.end) != line.size()) {
        return std::nullopt;
    }
    return scanned.text;
}

std::string fixedShortest(float value) {
    char buffer[128];
    const auto [ptr, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) {
        return "0"; // cannot happen: the buffer holds any float in fixed notation
    }
    return std::string(buffer, ptr);
}

} // namespace

std::string truthWord(bool value) {
    return value ? "True" : "False";
}

bool containsTrue(std::string_view line) {
    constexpr std::string_view word = "TRUE";
    // Adding on the left keeps a line shorter than the word from wrapping the unsigned size
    // around.
    for (std::size_t i = 0; i + word.size() <= line.size(); ++i) {
        if (equalsIgnoringCase(line.substr(i, word.size()), word)) {
            return true;
        }
    }
    return false;
}

bool isTrueWord(std::string_view line) {
    return equalsIgnoringCase(line, "TRUE");
}

std::optional<bool> truthWordValue(std::string_view line) {
    if (isTrueWord(line)) {
        return true;
    }
    if (equalsIgnoringCase(line, "FALSE")) {
        return false;
    }
    return std::nullopt;
}

std::string signedNumber(float value) {
    std::string text(1, value < 0 ? '-' : ' ');
    // The sign is already written, so only the magnitude follows; -0.0 is not below 0 and gives "
    // 0".
    text += fixedShortest(std::fabs(value));
    return text;
}

std::string signedNumber(std::int32_t value) {
    // Widened before the negation, as 2147483648, the magnitude of the lowest value, does not fit
    // 32 bits.
    const auto magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
    std::string text(1, value < 0 ? '-' : ' ');
    text += std::to_string(magnitude);
    return text;
}

std::string shortestNumber(float value) {
    return fixedShortest(value);
}

std::optional<double> lineNumber(std::string_view line) {
    const auto text = wholeLineNumber(line);
    return text ? convert<double>(*text) : std::nullopt;
}

std::optional<float> lineSingle(std::string_view line) {
    const auto text = wholeLineNumber(line);
    // Converted straight to float, so "1e39" gives nothing here although lineNumber reads it.
    return text ? convert<float>(*text) : std::nullopt;
}

std::optional<double> leadingNumber(std::string_view line) {
    const Scanned scanned = scanNumber(line, skipBlanks(line, 0));
    if (scanned.text.empty()) {
        return 0.0;
    }
    return convert<double>(scanned.text);
}

std::optional<std::int16_t> roundTo16(double value) {
    // Without this a NaN would pass the range check below, where both comparisons are false, and
    // reach the cast.
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    double whole = std::floor(value);
    const double rest = value - whole;
    // floor goes downwards for negative values too, so rest is never below 0: 2.5 stays 2, 3.5
    // becomes 4, and -2.5 has whole -3 and rest 0.5 and becomes -2.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
        whole += 1.0;
    }
    // Checked after rounding: 32767.4 gives 32767, while 32767.5 has become 32768 and gives
    // nothing.
    if (whole < -32768.0 || whole > 32767.0) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(whole);
}

} // namespace wrenfold::preftext
