#pragma once

#include "storage/AppState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Finding the pages that hold a word: a case-blind plain substring search over the page texts
// and memos of the entry book. Texts are UTF-8; case is ignored by folding every character of
// the needle and of the texts with one case folding (one character to one character) and
// comparing the folded characters by their codes. A byte that is not part of well-formed UTF-8
// is a character of its own, which folds to itself and equals only the same byte.
namespace wrenfold::search {

// The characters of a text as the search sees them: code points, and each byte that is not part
// of well-formed UTF-8 as InvalidByte plus its value.
constexpr char32_t InvalidByte = 0x110000;

struct Character {
    char32_t code = 0;
    std::size_t length = 0; // bytes in the text
};

// The character that starts at text[at] (at < text.size()).
Character characterAt(std::string_view text, std::size_t at);
// Appends the UTF-8 of c (the byte itself for an invalid byte).
void appendCharacter(std::string& text, char32_t c);

// A case folding: each code point's folded code point, and the other way round.
class CaseFolding {
public:
    // Folds A to Z to a to z and leaves every other character alone.
    CaseFolding();
    // fold gives the folding of each code point (it is asked once for each); a result that is no
    // code point leaves the code point alone.
    explicit CaseFolding(const std::function<char32_t(char32_t)>& fold);

    char32_t fold(char32_t c) const {
        if (c < 0x80) {
            return ascii_[c];
        }
        if (c >= InvalidByte) {
            return c;
        }
        const std::size_t block = blockOf_[c >> BlockBits];
        const std::int32_t delta = deltas_[(block << BlockBits) | (c & BlockMask)];
        return static_cast<char32_t>(static_cast<std::int32_t>(c) + delta);
    }

    // Every character that folds to folded, in ascending order.
    std::vector<char32_t> preimages(char32_t folded) const;

private:
    static constexpr unsigned BlockBits = 8;
    static constexpr char32_t BlockMask = (char32_t{1} << BlockBits) - 1;

    void add(char32_t from, char32_t to);

    std::array<char32_t, 0x80> ascii_{};
    std::vector<std::uint16_t> blockOf_;                 // per block of code points
    std::vector<std::int32_t> deltas_;                   // block 0 changes nothing
    std::vector<std::pair<char32_t, char32_t>> changed_; // (folded, code point), sorted
};

// text with every character folded.
std::string foldCase(std::string_view text, const CaseFolding& folding);

// The answer without its leading and trailing blanks (only the blank character is removed).
std::string_view trimBlanks(std::string_view answer);
// The needle for an answer: one blank, the trimmed answer, one blank.
std::string needleFor(std::string_view answer);

// One needle, ready to be looked for in many texts.
//
// A match starts where a character of the text starts, and its characters fold to the needle's
// one by one; since a character and its folding may differ in length (the Kelvin sign is three
// bytes, its folding 'k' one), a match may be longer or shorter than the needle.
//
// The scan looks at up to four bytes of each place, 16 places at a time: bytes at the start of
// the needle whose place is the same in every match (the characters before them have one length
// in every case), each against every byte that a character folding to the needle's has there.
// Only the places that pass are compared in full, character by character, ASCII bytes without
// decoding.
class CaseBlindFinder {
public:
    // The needle may be given in any case. The folding must outlive the finder.
    CaseBlindFinder(std::string_view needle, const CaseFolding& folding);

    // The first place (from 0) in text where the needle occurs, or std::string_view::npos.
    // An empty needle occurs at 0.
    std::size_t find(std::string_view text) const;
    bool foundIn(std::string_view text) const { return find(text) != std::string_view::npos; }

    // The needle folded.
    const std::string& needle() const { return needle_; }

private:
    // A place of the needle and every byte that a match may have there.
    struct Anchor {
        std::size_t offset = 0;
        std::array<unsigned char, 4> bytes{}; // unused members repeat the first
        int count = 0;
    };

    void chooseAnchors(const std::vector<std::vector<std::string>>& encodings);
    bool matchesAt(std::string_view text, std::size_t at) const;
    bool candidateAt(std::string_view text, std::size_t at) const;
    std::size_t findScalar(std::string_view text, std::size_t from) const;

    const CaseFolding* folding_;
    std::string needle_;
    std::vector<char32_t> characters_; // folded
    std::size_t shortest_ = 0;         // bytes of the shortest possible match
    std::array<bool, 256> firstBytes_{};
    Anchor anchors_[4];
    std::size_t reach_ = 0;   // the largest anchor offset
    bool vectorScan_ = false; // anchors were found, each with at most four bytes
};

// Puts the table indices (from 0, ascending) of the entries among the first count whose page
// text or memo holds the needle into hits[0..n-1] and gives n; an entry that holds it in both
// counts once. hits grows when it is shorter than count; its elements from n on keep their
// values. A count beyond the table is taken as the table's size (nothing is there to search).
std::int32_t findEntries(const std::vector<DiaryEntry>& entries, std::int32_t count,
                         const CaseBlindFinder& finder, std::vector<std::int32_t>& hits);

} // namespace wrenfold::search
