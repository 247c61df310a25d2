/*
 * Searches UTF-8 text for a needle without regard to case and lists the diary entries whose page
 * text or memo holds it. CaseFolding maps characters to their folded form and back to every
 * character that folds there; CaseBlindFinder uses both to fold the needle and to learn which
 * bytes a match can have at fixed offsets. With SSE2, find tests 16 places at once on those bytes,
 * then checks each hit character by character, and a plain loop covers the end of the text. Bytes
 * that are not well-formed UTF-8 count as characters of their own. The finder keeps a pointer to
 * the CaseFolding, which must outlive it.
 */
#include "storage/PageSearch.h"
#include "storage/Slowdown.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
// Where this is not defined, find does its whole search in findScalar, with the same results.
#define WRENFOLD_SEARCH_SSE2 1
#endif

namespace wrenfold::search {

namespace {

constexpr char32_t LastCodePoint = 0x10FFFF;

// char may be signed; the cast keeps bytes from 0x80 up positive for comparisons and as table
// indexes.
unsigned char byteAt(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]);
}

bool isContinuation(unsigned char b) {
    return b >= 0x80 && b <= 0xBF;
}

bool isCodePoint(char32_t c) {
    return c <= LastCodePoint && (c < 0xD800 || c > 0xDFFF);
}

// The place where a character of text starts: no continuation byte of a well-formed sequence
// that began before it. Bytes other than continuation bytes always start a character.
bool startsCharacter(std::string_view text, std::size_t at) {
    if (!isContinuation(byteAt(text, at))) {
        return true;
    }
    // A sequence has at most four bytes, so its lead lies at most three back. In E2 82 AC the
    // place of AC finds E2 two back with length 3, so it is inside that character. Had the
    // sequence been broken, characterAt would give length 1 and the place would count as a start.
    for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
        if (!isContinuation(byteAt(text, at - back))) {
            return characterAt(text, at - back).length <= back;
        }
    }
    return true; // three continuation bytes before it: no sequence reaches this far
}

#if defined(WRENFOLD_SEARCH_SSE2)

// Per byte of a 16-byte block: 0xFF where it is one of the anchor's bytes.
template <int Variants> __m128i equalsAny(__m128i block, const __m128i (&wanted)[4]) {
    // Anchors with fewer bytes repeat their first one in the spare slots, so comparing all
    // Variants slots adds no false hits.
    __m128i hit = _mm_cmpeq_epi8(block, wanted[0]);
    for (int i = 1; i < Variants; ++i) {
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(block, wanted[i]));
    }
    return hit;
}

#endif

} // namespace

// Decodes the character at a place, which must lie inside text. Anything malformed, cut short or
// overlong gives InvalidByte plus the one byte, with length 1, so a caller that steps by length
// always moves on and loses no byte.
Character characterAt(std::string_view text, std::size_t at) {
    const unsigned char lead = byteAt(text, at);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    unsigned char low = 0x80; // the second byte's bounds: no overlong form, no surrogate
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    const Character invalid{InvalidByte + lead, 1};
    // Checked before further bytes are read, as a sequence cut off by the end of text would
    // otherwise be read past it.
    if (length == 0 || at + length > text.size()) {
        return invalid;
    }
    const unsigned char second = byteAt(text, at + 1);
    if (second < low || second > high) {
        return invalid;
    }
    // The mask keeps the lead's payload bits: length 3 gives 0xFF >> 4 = 0x0F. For E2 82 AC the
    // code grows from 2 to 0x82 and then to 0x20AC.
    char32_t code = lead & (0xFFu >> (length + 1));
    code = (code << 6) | (second & 0x3Fu);
    for (std::size_t k = 2; k < length; ++k) {
        const unsigned char next = byteAt(text, at + k);
        if (!isContinuation(next)) {
            return invalid;
        }
        code = (code << 6) | (next & 0x3Fu);
    }
    return {code, length};
}

void appendCharacter(std::string& text, char32_t c) {
    const auto put = [&text](char32_t bits) { text += static_cast<char>(bits); };
    // The reverse of characterAt for a malformed byte: it is written back as it was, so folding a
    // text does not turn it into something else.
    if (c >= InvalidByte) {
        put(c - InvalidByte);
    } else if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

// Folds A-Z alone. Every block index stays 0 and points at the one block of zero deltas, which
// means no change. The pairs (folded, original) are added in rising order, so they need no sort.
CaseFolding::CaseFolding()
    : blockOf_((LastCodePoint >> BlockBits) + 1, 0), deltas_(std::size_t{1} << BlockBits, 0) {
    for (char32_t c = 0; c < 0x80; ++c) {
        ascii_[c] = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    }
    for (char32_t c = 'A'; c <= 'Z'; ++c) {
        changed_.emplace_back(c - 'A' + 'a', c);
    }
}

// Asks fold about every code point but the surrogates, over a million calls, so an instance is
// better shared than built for each search. A result that is no code point is ignored and the
// character stays as it is.
CaseFolding::CaseFolding(const std::function<char32_t(char32_t)>& fold)
    : blockOf_((LastCodePoint >> BlockBits) + 1, 0), deltas_(std::size_t{1} << BlockBits, 0) {
    for (char32_t c = 0; c <= LastCodePoint; ++c) {
        if (!isCodePoint(c)) {
            continue;
        }
        const char32_t folded = fold(c);
        if (c < 0x80) {
            ascii_[c] = isCodePoint(folded) ? folded : c;
        }
        if (folded != c && isCodePoint(folded)) {
            add(c, folded);
        }
    }
    // The pairs were added in the order of the originals, but preimages searches them by the
    // folded character.
    std::sort(changed_.begin(), changed_.end());
}

void CaseFolding::add(char32_t from, char32_t to) {
    changed_.emplace_back(to, from);
    // ASCII folds are held in ascii_, so they need just the pair for preimages and no delta block.
    if (from < 0x80) {
        return;
    }
    std::uint16_t& block = blockOf_[from >> BlockBits];
    // Index 0 is the shared block of zeros and must never be written to; the first change in a
    // block gives it one of its own at the end of deltas_. The reference stays valid, as it points
    // into blockOf_ and only deltas_ grows.
    if (block == 0) {
        block = static_cast<std::uint16_t>(deltas_.size() >> BlockBits);
        deltas_.resize(deltas_.size() + (std::size_t{1} << BlockBits), 0);
    }
    // Signed, as a fold may go down as well as up; U+00C4 to U+00E4 is stored as 32.
    deltas_[(std::size_t{block} << BlockBits) | (from & BlockMask)] =
        static_cast<std::int32_t>(to) - static_cast<std::int32_t>(from);
}

// With the A-Z folding, 'a' gives 'A' and 'a', while 'A' gives nothing, since no character folds
// to it.
std::vector<char32_t> CaseFolding::preimages(char32_t folded) const {
    std::vector<char32_t> result;
    if (fold(folded) == folded) {
        result.push_back(folded);
    }
    // Only the folded half of the pairs is compared, so the 0 in the searched pair plays no part.
    const auto [first, last] =
        std::equal_range(changed_.begin(), changed_.end(), std::pair<char32_t, char32_t>(folded, 0),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = first; it != last; ++it) {
        result.push_back(it->second);
    }
    std::sort(result.begin(), result.end());
    return result;
}

// A folded character may take more or fewer bytes than the original, so offsets in the result need
// not be offsets in text.
std::string foldCase(std::string_view text, const CaseFolding& folding) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char b = byteAt(text, at);
        if (b < 0x80) {
            appendCharacter(folded, folding.fold(b));
            ++at;
            continue;
        }
        const Character c = characterAt(text, at);
        appendCharacter(folded, folding.fold(c.code));
        at += c.length;
    }
    return folded;
}

// Strips spaces only, not tabs or line ends. The result is a view into answer and lives no longer
// than its bytes.
std::string_view trimBlanks(std::string_view answer) {
    const std::size_t first = answer.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = answer.find_last_not_of(' ');
    return answer.substr(first, last - first + 1);
}

// The blanks on both sides make it a search for a whole word: "cat" becomes " cat ", which is not
// found in "concatenate", nor in "cat," or at the very start of a text. A blank answer gives two
// spaces.
std::string needleFor(std::string_view answer) {
    const std::string_view word = trimBlanks(answer);
    std::string needle;
    needle.reserve(word.size() + 2);
    needle += ' ';
    needle += word;
    needle += ' ';
    return needle;
}

CaseBlindFinder::CaseBlindFinder(std::string_view needle, const CaseFolding& folding)
    : folding_(&folding) {
    // Each character of the needle folded, and the UTF-8 of every character that folds to it.
    std::vector<std::vector<std::string>> encodings;
    for (std::size_t at = 0; at < needle.size();) {
        const Character c = characterAt(needle, at);
        at += c.length;
        const char32_t folded = folding.fold(c.code);
        characters_.push_back(folded);
        appendCharacter(needle_, folded);
        std::vector<std::string>& forms = encodings.emplace_back();
        for (char32_t preimage : folding.preimages(folded)) {
            appendCharacter(forms.emplace_back(), preimage);
        }
        // forms has at least one entry, as the needle's own character folds to folded.
        std::size_t shortest = forms.front().size();
        for (const std::string& form : forms) {
            shortest = std::min(shortest, form.size());
        }
        // The fewest bytes a match can have. When a character has forms of one and three bytes, it
        // counts as one, so that no possible match is ruled out by length.
        shortest_ += shortest;
    }
    if (!encodings.empty()) {
        for (const std::string& form : encodings.front()) {
            firstBytes_[static_cast<unsigned char>(form[0])] = true;
        }
        chooseAnchors(encodings);
    }
}

// The places of the bytes that lie at the same offset in every match: those of the characters
// up to the first one whose forms differ in length. Each with the bytes the forms have there; a
// place with more than four is left out. The first place is taken when it can be, then up to
// three more, preferring places of at most two bytes that start no multi-byte character (these
// tell more apart, and cost the scan least).
void CaseBlindFinder::chooseAnchors(const std::vector<std::vector<std::string>>& encodings) {
    std::vector<Anchor> places;
    const auto addPlace = [&places](std::size_t offset, const std::vector<unsigned char>& bytes) {
        Anchor anchor;
        anchor.offset = offset;
        for (unsigned char b : bytes) {
            if (std::find(anchor.bytes.begin(), anchor.bytes.begin() + anchor.count, b) !=
                anchor.bytes.begin() + anchor.count) {
                continue;
            }
            if (anchor.count == static_cast<int>(anchor.bytes.size())) {
                // The place is dropped whole: keeping four of its bytes would make the scan miss
                // matches that have the fifth.
                return;
            }
            anchor.bytes[static_cast<std::size_t>(anchor.count++)] = b;
        }
        for (std::size_t i = static_cast<std::size_t>(anchor.count); i < anchor.bytes.size(); ++i) {
            anchor.bytes[i] = anchor.bytes[0];
        }
        places.push_back(anchor);
    };
    std::size_t offset = 0;
    for (const std::vector<std::string>& forms : encodings) {
        const std::size_t length = forms.front().size();
        if (std::any_of(forms.begin(), forms.end(),
                        [length](const std::string& form) { return form.size() != length; })) {
            // Even when the first character's forms differ in length, their first bytes all lie at
            // offset 0, so that place can still serve.
            if (offset == 0) {
                addPlace(0, [&] {
                    std::vector<unsigned char> bytes;
                    for (std::size_t b = 0; b < firstBytes_.size(); ++b) {
                        if (firstBytes_[b]) {
                            bytes.push_back(static_cast<unsigned char>(b));
                        }
                    }
                    return bytes;
                }());
            }
            // From here on the offset depends on which form the text has, so no later byte has a
            // fixed place.
            break;
        }
        for (std::size_t k = 0; k < length; ++k) {
            std::vector<unsigned char> bytes;
            for (const std::string& form : forms) {
                bytes.push_back(static_cast<unsigned char>(form[k]));
            }
            addPlace(offset + k, bytes);
        }
        offset += length;
    }
    // Returning here leaves vectorScan_ unset, as there are no anchors to scan with.
    if (places.empty()) {
        return;
    }
    // Strong: at most two bytes (the scan then compares each block twice, not four times), none
    // of which starts a multi-byte character.
    const auto strong = [](const Anchor& anchor) {
        return anchor.count <= 2 && std::all_of(anchor.bytes.begin(), anchor.bytes.end(),
                                                [](unsigned char b) { return b < 0xC0; });
    };
    std::vector<Anchor> rest(places.begin() + 1, places.end());
    // The stable partition keeps the strong places, and the others after them, in order of offset,
    // so that the picks below spread over the needle.
    std::stable_partition(rest.begin(), rest.end(), strong);
    const auto strongEnd = std::find_if_not(rest.begin(), rest.end(), strong);
    const std::size_t strongCount = static_cast<std::size_t>(strongEnd - rest.begin());
    std::vector<Anchor> chosen{places.front()};
    if (strongCount > 0) {
        // First, last and middle: of five strong places these are 0, 4 and 2. With one or two
        // strong places some picks coincide, and the check on the offset drops the repeats.
        for (std::size_t pick : {std::size_t{0}, strongCount - 1, strongCount / 2}) {
            if (std::none_of(chosen.begin(), chosen.end(),
                             [&](const Anchor& a) { return a.offset == rest[pick].offset; })) {
                chosen.push_back(rest[pick]);
            }
        }
    }
    // Runs only when there were at most two strong places, all of them chosen already, so it adds
    // weak ones, the furthest first.
    for (auto it = rest.rbegin(); it != rest.rend() && chosen.size() < 4; ++it) {
        if (std::none_of(chosen.begin(), chosen.end(),
                         [&](const Anchor& a) { return a.offset == it->offset; })) {
            chosen.push_back(*it);
        }
    }
    // With fewer than four places the last one is repeated; testing it again changes no result,
    // and the scan can always combine four. reach_ becomes the furthest offset, which bounds how
    // far the scan loads.
    for (std::size_t i = 0; i < 4; ++i) {
        anchors_[i] = chosen[std::min(i, chosen.size() - 1)];
        reach_ = std::max(reach_, anchors_[i].offset);
    }
    vectorScan_ = true;
}

// Compares folded characters, not bytes, since a match may be longer or shorter than the needle.
// The place must be the start of a character, which candidateAt checks first.
bool CaseBlindFinder::matchesAt(std::string_view text, std::size_t at) const {
    for (char32_t wanted : characters_) {
        if (at >= text.size()) {
            return false;
        }
        const unsigned char b = byteAt(text, at);
        if (b < 0x80) {
            if (folding_->fold(b) != wanted) {
                return false;
            }
            ++at;
            continue;
        }
        const Character c = characterAt(text, at);
        if (folding_->fold(c.code) != wanted) {
            return false;
        }
        at += c.length;
    }
    return true;
}

bool CaseBlindFinder::candidateAt(std::string_view text, std::size_t at) const {
    // The cheap table lookup comes first. startsCharacter keeps a needle of the stray byte A4 from
    // matching the second half of C3 A4.
    return firstBytes_[byteAt(text, at)] && startsCharacter(text, at) && matchesAt(text, at);
}

std::size_t CaseBlindFinder::findScalar(std::string_view text, std::size_t from) const {
    // A match needs at least shortest_ bytes, so later places cannot hold one. Adding on the left
    // avoids a subtraction that would wrap for a short text.
    for (std::size_t i = from; i + shortest_ <= text.size(); ++i) {
        if (candidateAt(text, i)) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::size_t CaseBlindFinder::find(std::string_view text) const {
    // An empty needle is found at the start of any text, even an empty one.
    if (characters_.empty()) {
        return 0;
    }
    if (text.size() < shortest_) {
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
        // One anchor with three or four bytes is enough to make all of them use four comparisons.
        const bool twoVariants =
            std::all_of(std::begin(anchors_), std::end(anchors_),
                        [](const Anchor& anchor) { return anchor.count <= 2; });
        const char* data = text.data();
        const std::size_t o0 = anchors_[0].offset;
        const std::size_t o1 = anchors_[1].offset;
        const std::size_t o2 = anchors_[2].offset;
        const std::size_t o3 = anchors_[3].offset;
        // Block i covers the places i..i+15; its loads reach up to i + reach_ + 15.
        const auto scan = [&](auto variants) -> std::size_t {
            constexpr int V = decltype(variants)::value;
            // Keeps every load inside text. With 40 bytes and a reach of 3, blocks start at 0 and
            // 16; at 32 the loads would need 51 bytes, so the loop ends. i is held by reference,
            // and findScalar goes on from it.
            for (; i + reach_ + 16 <= text.size(); i += 16) {
                const auto load = [&](std::size_t offset) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + offset));
                };
                const __m128i hit0 = equalsAny<V>(load(o0), wanted[0]);
                const __m128i hit1 = equalsAny<V>(load(o1), wanted[1]);
                const __m128i hit2 = equalsAny<V>(load(o2), wanted[2]);
                const __m128i hit3 = equalsAny<V>(load(o3), wanted[3]);
                // Bit j is set when all four anchors fit a match starting at i + j.
                auto mask = static_cast<unsigned>(_mm_movemask_epi8(
                    _mm_and_si128(_mm_and_si128(hit0, hit1), _mm_and_si128(hit2, hit3))));
                while (mask != 0) {
                    // The lowest bit is the earliest place, so the first match in the text is the
                    // one returned. The anchors only rule places out; candidateAt decides.
                    const auto j = static_cast<std::size_t>(std::countr_zero(mask));
                    if (candidateAt(text, i + j)) {
                        return i + j;
                    }
                    // Clears the lowest set bit: 0110 becomes 0100.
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
#ifdef WRENFOLD_BENCH_SLOWDOWN
    // The extra pass of benchmark builds runs while slowed is still alive; the pass below writes
    // its hits over again.
    if (const slowdown::Scope slowed; slowed.outer) {
        findEntries(entries, count, finder, hits);
    }
#endif
    // A negative count is taken as 0, and one above the number of entries is cut to it.
    const std::size_t inUse =
        std::min(static_cast<std::size_t>(std::max(count, std::int32_t{0})), entries.size());
    // hits only grows, so its storage can serve many searches. Entries past the returned count may
    // be left from an earlier search and must not be read as hits.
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
