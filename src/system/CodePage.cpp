/*
 * Converts text between UTF-8 and Windows-1252, and checks or repairs UTF-8. utf8At decides what a
 * well-formed sequence is for encode, for Utf8SequenceAt and, through ForEachUtf8Character, for
 * RepairedUtf8. IsValidUtf8 spells out the same rules again in a faster walk that needs no
 * character values, so a change to one must be made in the other. DecodedText and FitsCodePage ask
 * IsAscii first and leave the code page alone when it says yes, which holds only while ASCII is
 * the same in every code page.
 */
#include "system/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace wrenfold {

namespace {

using Byte = unsigned char;

// The characters of bytes 0x80 to 0x9F in Windows-1252; the undefined ones are themselves.
constexpr std::array<char32_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes c in the shortest form: U+20AC becomes E2 82 AC. It does not look for surrogates or
// values beyond U+10FFFF, so callers pass real characters only.
void appendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The length of the valid UTF-8 sequence at text[pos], and its character; 0 when there is none.
std::size_t utf8At(std::string_view text, std::size_t pos, char32_t& c) {
    // pos must lie inside the text; the callers' loops see to that.
    const auto lead = static_cast<Byte>(text[pos]);
    std::size_t length = 0;
    char32_t low = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    // 80 to BF only continue a sequence, C0 and C1 could only begin overlong forms, and F5 and
    // above would pass U+10FFFF, so none of them is taken as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1Fu;
        low = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0Fu;
        low = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07u;
        low = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as none. c may already hold part of a value
    // here, so it means something only when the result is not 0.
    if (pos + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<Byte>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (next & 0x3Fu);
    }
    // low is the smallest character that needs this length: E0 80 80 gives 0, below 0x800, and is
    // refused. ED A0 80 gives 0xD800, a surrogate.
    if (c < low || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0; // overlong, beyond Unicode, or a surrogate
    }
    return length;
}

class Windows1252 final : public CodePage {
public:
    Windows1252() {
        for (std::size_t i = 0; i < HighControls.size(); ++i) {
            high_[i] = HighControls[i];
        }
    }

    void decode(std::string_view bytes, std::string& out) const override {
        // Half as much again is only an estimate: a high byte becomes two or three bytes of UTF-8,
        // and the string grows if that is not enough.
        out.reserve(out.size() + bytes.size() + bytes.size() / 2);
        for (const char ch : bytes) {
            const auto b = static_cast<Byte>(ch);
            // Outside 0x80 to 0x9F a byte is its own code point: 0xE9 is U+00E9, written C3 A9.
            appendUtf8(b >= 0x80 && b <= 0x9F ? high_[b - 0x80u] : b, out);
        }
    }

    bool encode(std::string_view utf8, std::string& out) const override {
        out.reserve(out.size() + utf8.size());
        for (std::size_t pos = 0; pos < utf8.size();) {
            char32_t c = 0;
            const std::size_t length = utf8At(utf8, pos, c);
            if (length == 0) {
                return false;
            }
            pos += length;
            const int b = byteOf(c);
            if (b < 0) {
                // One character without a byte ends the whole conversion; what was appended before
                // it stays in out.
                return false;
            }
            out.push_back(static_cast<char>(b));
        }
        return true;
    }

private:
    int byteOf(char32_t c) const {
        // U+0080 to U+009F must go through the table: U+0081 stands there for itself, but U+0080
        // does not, as byte 0x80 is the euro sign, and so has no byte.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            return static_cast<int>(c);
        }
        const auto* found = std::find(high_.begin(), high_.end(), c);
        // The index in the table gives the byte: U+2122 is at 25, so it becomes 0x99.
        return found == high_.end() ? -1 : 0x80 + static_cast<int>(found - high_.begin());
    }

    std::array<char32_t, 32> high_{};
};

} // namespace

const CodePage& windows1252() {
    // Built at the first call and shared from then on; decode and encode change nothing in it.
    static const Windows1252 codePage;
    return codePage;
}

bool IsAscii(std::string_view text) {
    // Thirty-two bytes at a time, then eight: a diary is mostly ASCII, and every text is
    // looked at when a file is read and written.
    std::size_t pos = 0;
    for (; pos + 32 <= text.size(); pos += 32) {
        std::uint64_t words[4];
        std::memcpy(words, text.data() + pos, sizeof words);
        // The mask keeps the top bit of each byte, which ASCII never sets. Joining the four words
        // with OR lets one test answer for all 32 bytes.
        if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) != 0) {
            return false;
        }
    }
    for (; pos + 8 <= text.size(); pos += 8) {
        std::uint64_t word = 0;
        // Copied rather than read through a cast pointer, since the text may begin at any address.
        std::memcpy(&word, text.data() + pos, 8);
        if ((word & 0x8080808080808080ULL) != 0) {
            return false;
        }
    }
    // At most seven bytes are left here; an empty text comes straight to this line and counts as
    // ASCII.
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end(),
                       [](char c) { return static_cast<Byte>(c) < 0x80; });
}

bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const Byte*>(text.data());
    const Byte* const end = p + text.size();
    auto continuation = [](Byte b) { return (b & 0xC0) == 0x80; };
    while (p < end) {
        // Runs of ASCII, which most texts are even in other scripts (blanks, digits, line
        // breaks), are passed eight bytes at a time.
        if (end - p >= 8) {
            // A block with even one high byte is not skipped: the code below then takes a single
            // character, and the next round tries a block again from there.
            std::uint64_t word = 0;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const Byte lead = *p;
        const std::ptrdiff_t left = end - p;
        if (lead < 0x80) {
            p += 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // left is tested before p[1] is read, so a sequence cut short never reads past the
            // end; the longer forms below keep the same order.
            if (left < 2 || !continuation(p[1])) {
                return false;
            }
            p += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            // Not overlong (E0 needs A0 or more), no surrogate (ED needs less than A0).
            if (left < 3 || !continuation(p[1]) || !continuation(p[2]) ||
                (lead == 0xE0 && p[1] < 0xA0) || (lead == 0xED && p[1] >= 0xA0)) {
                return false;
            }
            p += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            // Not overlong (F0 needs 90 or more), not beyond U+10FFFF (F4 needs less than 90).
            if (left < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]) ||
                (lead == 0xF0 && p[1] < 0x90) || (lead == 0xF4 && p[1] >= 0x90)) {
                return false;
            }
            p += 4;
        } else {
            return false;
        }
    }
    return true;
}

std::size_t Utf8SequenceAt(std::string_view text, std::size_t pos, char32_t& c) {
    return utf8At(text, pos, c);
}

std::string RepairedUtf8(std::string_view text) {
    std::string repaired;
    repaired.reserve(text.size());
    // Each bad byte gets its own U+FFFD: E2 82 followed by A becomes two of them and then A. As
    // each takes three bytes, the result can be longer than text.
    ForEachUtf8Character(
        text, [&](char32_t, std::string_view bytes) { repaired.append(bytes); },
        [&](char) { appendUtf8(0xFFFD, repaired); });
    return repaired;
}

std::string DecodedText(const CodePage& codePage, std::string_view bytes) {
    if (IsAscii(bytes)) {
        return std::string(bytes);
    }
    std::string text;
    codePage.decode(bytes, text);
    return text;
}

bool FitsCodePage(const CodePage& codePage, std::string_view utf8) {
    if (IsAscii(utf8)) {
        return true;
    }
    // The converted bytes are thrown away; only whether encode succeeded counts, so malformed
    // UTF-8 does not fit either.
    std::string scratch;
    return codePage.encode(utf8, scratch);
}

} // namespace wrenfold
