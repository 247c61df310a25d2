#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Three-way merge of texts line by line: the two changed versions of a text against the version
// both came from. Lines are parted by CR LF, as the diary's pages are.
namespace wrenfold::linemerge {

using Lines = std::vector<std::string>;

// The lines of a text, parted at each CR LF (a lone CR or LF stays inside its line). Every
// text has a line: the empty text is one empty line, and a text that ends in CR LF has an empty
// last line. joinLines undoes it (and joins no lines as the empty text).
Lines splitLines(std::string_view text);
std::string joinLines(const Lines& lines);

// Whether every line of part is in whole, in the same order (whole may hold more lines between).
bool isSubsequence(const Lines& part, const Lines& whole);

// Above this many cells of the comparison table (lines of the one times lines of the other,
// after the lines the two have in common at the start and at the end) texts are not compared
// line by line, and a merge of them is not clean: the caller keeps both.
inline constexpr std::size_t MaxCompareCells = std::size_t{4} << 20;

// The pairs (index in a, index in b) of a longest common sequence of lines of a and b, in
// order; the same pairs every time for the same two texts. Nothing when too large to compare.
std::optional<std::vector<std::pair<std::size_t, std::size_t>>> commonLines(const Lines& a,
                                                                            const Lines& b);

// The merge of left and right against base: each stretch changed on one side only takes that
// side's lines, a stretch changed the same way on both takes them once. Nothing when both
// sides changed the same stretch differently (or the texts are too large to compare). The
// result does not depend on which side is left.
std::optional<Lines> merge3(const Lines& base, const Lines& left, const Lines& right);

// Whether holder already holds every change other made to base: the merge of other and holder
// is holder when the lines of base are matched to holder's through other's. A text merged from
// other and a third holds other so, which merge3 does not always see where lines repeat (it
// matches base to holder directly).
bool holdsChanges(const Lines& base, const Lines& holder, const Lines& other);

} // namespace wrenfold::linemerge
