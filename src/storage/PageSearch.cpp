#include "storage/PageSearch.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define WRENFOLD_SEARCH_SSE2 1
#endif

namespace wrenfold::search {

namespace {

constexpr unsigned char Blank = ' ';

unsigned char byteAt(const char* place, std::size_t offset) {
    return static_cast<unsigned char>(place[offset]);
}

#if defined(WRENFOLD_SEARCH_SSE2)

// Per byte of a 16-byte block: 0xFF where it is one of the anchor's bytes.
template <int Variants> __m128i equalsAny(__m128i block, const __m128i (&wanted)[4]) {
    __m128i hit = _mm_cmpeq_epi8(block, wanted[0]);
    for (int i = 1; i < Variants; ++i) {
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(block, wanted[i]));
    }
    return hit;
}

#endif

} // namespace

CaseTable asciiCaseTable() {
    CaseTable table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        table[b] = static_cast<unsigned char>(b);
    }
    for (std::size_t b = 'a'; b <= 'z'; ++b) {
        table[b] = static_cast<unsigned char>(b - 'a' + 'A');
    }
    return table;
}

std::string_view trimBlanks(std::string_view answer) {
    const std::size_t first = answer.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = answer.find_last_not_of(' ');
    return answer.substr(first, last - first + 1);
}

std::string needleFor(std::string_view answer) {
    const std::string_view word = trimBlanks(answer);
    std::string needle;
    needle.reserve(word.size() + 2);
    needle += ' ';
    needle += word;
    needle += ' ';
    return needle;
}

CaseBlindFinder::CaseBlindFinder(std::string_view needle, const CaseTable& upper) : upper_(upper) {
    needle_.reserve(needle.size());
    for (char c : needle) {
        needle_ += static_cast<char>(upper_[static_cast<unsigned char>(c)]);
    }
    if (needle_.empty()) {
        return;
    }
    const std::size_t last = needle_.size() - 1;
    std::size_t firstWord = needle_.find_first_not_of(static_cast<char>(Blank));
    std::size_t lastWord = needle_.find_last_not_of(static_cast<char>(Blank));
    if (firstWord == std::string::npos) {
        firstWord = 0;
        lastWord = last;
    }
    anchors_[0] = anchorAt(0);
    anchors_[1] = anchorAt(firstWord);
    anchors_[2] = anchorAt(lastWord);
    anchors_[3] = anchorAt(last);
    vectorScan_ = std::all_of(std::begin(anchors_), std::end(anchors_),
                              [](const Anchor& anchor) { return anchor.count <= 4; });
}

CaseBlindFinder::Anchor CaseBlindFinder::anchorAt(std::size_t offset) const {
    Anchor anchor;
    anchor.offset = offset;
    const unsigned char wanted = static_cast<unsigned char>(needle_[offset]);
    for (std::size_t b = 0; b < upper_.size(); ++b) {
        if (upper_[b] != wanted) {
            continue;
        }
        if (anchor.count < static_cast<int>(anchor.bytes.size())) {
            anchor.bytes[static_cast<std::size_t>(anchor.count)] = static_cast<unsigned char>(b);
        }
        ++anchor.count;
    }
    // The needle is upper-cased with the same table, so some byte always maps to its byte.
    for (std::size_t i = static_cast<std::size_t>(std::min(anchor.count, 4));
         i < anchor.bytes.size(); ++i) {
        anchor.bytes[i] = anchor.bytes[0];
    }
    return anchor;
}

bool CaseBlindFinder::matchesAt(const char* place) const {
    for (std::size_t k = 0; k < needle_.size(); ++k) {
        if (upper_[byteAt(place, k)] != static_cast<unsigned char>(needle_[k])) {
            return false;
        }
    }
    return true;
}

std::size_t CaseBlindFinder::findScalar(std::string_view text, std::size_t from) const {
    const std::size_t n = needle_.size();
    const char* data = text.data();
    const auto wanted = [this](std::size_t i) { return static_cast<unsigned char>(needle_[i]); };
    const unsigned char first = wanted(anchors_[1].offset);
    const std::size_t firstOffset = anchors_[1].offset;
    for (std::size_t i = from; i + n <= text.size(); ++i) {
        if (upper_[byteAt(data, i + firstOffset)] == first && matchesAt(data + i)) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::size_t CaseBlindFinder::find(std::string_view text) const {
    const std::size_t n = needle_.size();
    if (n == 0) {
        return 0;
    }
    if (text.size() < n) {
        return std::string_view::npos;
    }
    std::size_t i = 0;
#if defined(WRENFOLD_SEARCH_SSE2)
    if (vectorScan_) {
        __m128i wanted[4][4];
        for (int a = 0; a < 4; ++a) {
            for (int v = 0; v < 4; ++v) {
                wanted[a][v] = _mm_set1_epi8(static_cast<char>(anchors_[a].bytes[v]));
            }
        }
        const bool twoVariants =
            std::all_of(std::begin(anchors_), std::end(anchors_),
                        [](const Anchor& anchor) { return anchor.count <= 2; });
        const char* data = text.data();
        const std::size_t o0 = anchors_[0].offset;
        const std::size_t o1 = anchors_[1].offset;
        const std::size_t o2 = anchors_[2].offset;
        const std::size_t o3 = anchors_[3].offset;
        // Block i covers the places i..i+15; its loads reach up to i + n - 1 + 16.
        const auto scan = [&](auto variants) -> std::size_t {
            constexpr int V = decltype(variants)::value;
            for (; i + n + 15 <= text.size(); i += 16) {
                const auto load = [&](std::size_t offset) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + offset));
                };
                const __m128i hit0 = equalsAny<V>(load(o0), wanted[0]);
                const __m128i hit1 = equalsAny<V>(load(o1), wanted[1]);
                const __m128i hit2 = equalsAny<V>(load(o2), wanted[2]);
                const __m128i hit3 = equalsAny<V>(load(o3), wanted[3]);
                auto mask = static_cast<unsigned>(_mm_movemask_epi8(
                    _mm_and_si128(_mm_and_si128(hit0, hit1), _mm_and_si128(hit2, hit3))));
                while (mask != 0) {
                    const auto j = static_cast<std::size_t>(std::countr_zero(mask));
                    if (matchesAt(data + i + j)) {
                        return i + j;
                    }
                    mask &= mask - 1;
                }
            }
            return std::string_view::npos;
        };
        const std::size_t found = twoVariants ? scan(std::integral_constant<int, 2>{})
                                              : scan(std::integral_constant<int, 4>{});
        if (found != std::string_view::npos) {
            return found;
        }
    }
#endif
    return findScalar(text, i);
}

std::int32_t findEntries(const std::vector<DiaryEntry>& entries, std::int32_t count,
                         const CaseBlindFinder& finder, std::vector<std::int32_t>& hits) {
    const std::size_t inUse =
        std::min(static_cast<std::size_t>(std::max(count, std::int32_t{0})), entries.size());
    if (hits.size() < inUse) {
        hits.resize(inUse, 0);
    }
    std::size_t found = 0;
    for (std::size_t index = 0; index < inUse; ++index) {
        const DiaryEntry& entry = entries[index];
        if (finder.foundIn(entry.PageText) || finder.foundIn(entry.Memo)) {
            hits[found] = static_cast<std::int32_t>(index);
            ++found;
        }
    }
    return static_cast<std::int32_t>(found);
}

} // namespace wrenfold::search
