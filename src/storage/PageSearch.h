#pragma once

#include "storage/AppState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Finding the pages that hold a word: a case-blind plain substring search over the page texts
// and memos of the entry book. Texts are 8-bit text in the files' code page; one byte table
// upper-cases the needle and the texts alike, and upper-cased bytes are compared by their codes.
namespace wrenfold::search {

// Each byte's upper-case byte in the files' code page.
using CaseTable = std::array<unsigned char, 256>;

// Upper-cases a to z and leaves every other byte alone (what all code pages agree on).
CaseTable asciiCaseTable();

// The answer without its leading and trailing blanks (only the blank character is removed).
std::string_view trimBlanks(std::string_view answer);
// The needle for an answer: one blank, the trimmed answer, one blank.
std::string needleFor(std::string_view answer);

// One needle, ready to be looked for in many texts.
//
// The scan looks at four bytes of each place, 16 places at a time: the needle's first and last
// bytes and its first and last non-blank ones, each against every byte that upper-cases to it.
// Only the places that pass all four are compared in full.
class CaseBlindFinder {
public:
    // The table is copied; the needle may be given in any case.
    CaseBlindFinder(std::string_view needle, const CaseTable& upper);

    // The first place (from 0) in text where the needle occurs, or std::string_view::npos.
    // An empty needle occurs at 0.
    std::size_t find(std::string_view text) const;
    bool foundIn(std::string_view text) const { return find(text) != std::string_view::npos; }

    // The needle upper-cased.
    const std::string& needle() const { return needle_; }

private:
    // A place of the needle and every byte that upper-cases to the needle's byte there.
    struct Anchor {
        std::size_t offset = 0;
        std::array<unsigned char, 4> bytes{}; // unused members repeat the first
        int count = 0;                        // how many bytes upper-case to it (1 or more)
    };

    Anchor anchorAt(std::size_t offset) const;
    bool matchesAt(const char* place) const;
    std::size_t findScalar(std::string_view text, std::size_t from) const;

    CaseTable upper_;
    std::string needle_;
    Anchor anchors_[4];
    bool vectorScan_ = false; // every anchor has at most four preimages
};

// Puts the table indices (from 0, ascending) of the entries among the first count whose page
// text or memo holds the needle into hits[0..n-1] and gives n; an entry that holds it in both
// counts once. hits grows when it is shorter than count; its elements from n on keep their
// values. A count beyond the table is taken as the table's size (nothing is there to search).
std::int32_t findEntries(const std::vector<DiaryEntry>& entries, std::int32_t count,
                         const CaseBlindFinder& finder, std::vector<std::int32_t>& hits);

} // namespace wrenfold::search
