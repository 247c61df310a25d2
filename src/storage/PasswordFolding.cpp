#include "storage/PasswordFolding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace wrenfold {

namespace {

struct Run {
    char32_t first;
    std::uint32_t count;
    std::int32_t difference;
    std::uint32_t step;
};

constexpr Run Runs[] = {
#include "storage/CaseFoldingTable.inc"
};

// Every folded code point with its folding, in order of code point.
const std::vector<std::pair<char32_t, char32_t>>& mappings() {
    static const std::vector<std::pair<char32_t, char32_t>> all = [] {
        std::vector<std::pair<char32_t, char32_t>> pairs;
        for (const Run& run : Runs) {
            for (std::uint32_t k = 0; k < run.count; ++k) {
                const char32_t code = run.first + k * run.step;
                pairs.emplace_back(
                    code, static_cast<char32_t>(static_cast<std::int64_t>(code) + run.difference));
            }
        }
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }();
    return all;
}

// The code point at text[at] and its length; nothing when the bytes there are not UTF-8 (an
// overlong form, a surrogate or a code beyond U+10FFFF is not UTF-8 either).
std::optional<std::pair<char32_t, std::size_t>> decodeAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    const std::size_t length = lead < 0x80                     ? 1
                               : (lead >= 0xC2 && lead < 0xE0) ? 2
                               : (lead >> 4) == 0xE            ? 3
                               : (lead >= 0xF0 && lead < 0xF5) ? 4
                                                               : 0;
    if (length == 0 || text.size() - at < length) {
        return std::nullopt;
    }
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        code = (code << 6) | (byte(at + k) & 0x3F);
    }
    constexpr std::array<char32_t, 5> Least{0, 0, 0x80, 0x800, 0x10000};
    if (code < Least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    return std::pair{code, length};
}

void encode(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

char32_t foldCodePoint(char32_t code) {
    const auto& all = mappings();
    const auto found = std::lower_bound(
        all.begin(), all.end(), code,
        [](const std::pair<char32_t, char32_t>& entry, char32_t c) { return entry.first < c; });
    return found != all.end() && found->first == code ? found->second : code;
}

std::string foldPassword(std::string_view text) {
    std::string folded;
    folded.reserve(text.size() + 8);
    for (std::size_t at = 0; at < text.size();) {
        if (const auto decoded = decodeAt(text, at)) {
            encode(foldCodePoint(decoded->first), folded);
            at += decoded->second;
        } else {
            folded += text[at++];
        }
    }
    return folded;
}

std::string_view foldingUnicodeVersion() {
    return WRENFOLD_CASE_FOLDING_VERSION;
}

} // namespace wrenfold
