/*
 * Merges two changed versions of a text line by line against the base they share. commonLines
 * pairs equal lines of two texts, matchesOf turns the pairs into a table with an entry for each
 * base line, and the inner merge3 walks base from one line kept on both sides to the next,
 * settling the stretch between. The outer merge3 and holdsChanges feed that same walk with
 * differently built tables. Texts too large to compare come back as an empty optional, and so does
 * a conflict, so a caller of merge3 cannot tell the two apart.
 */
#include "storage/LineMerge.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace wrenfold::linemerge {

namespace {

using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;
constexpr std::size_t None = static_cast<std::size_t>(-1);

// For each line of base, the index of the line of other it is matched with, or None.
std::optional<std::vector<std::size_t>> matchesOf(const Lines& base, const Lines& other) {
    const auto pairs = commonLines(base, other);
    if (!pairs) {
        return std::nullopt;
    }
    // The pairs rise in both indexes, so the entries other than None rise too; the merge relies on
    // this when it cuts its slices.
    std::vector<std::size_t> match(base.size(), None);
    for (const auto& [b, o] : *pairs) {
        match[b] = o;
    }
    return match;
}

// The lines from..to-1; from must not exceed to, nor to the number of lines.
Lines slice(const Lines& lines, std::size_t from, std::size_t to) {
    return Lines(lines.begin() + static_cast<std::ptrdiff_t>(from),
                 lines.begin() + static_cast<std::ptrdiff_t>(to));
}

} // namespace

// "a\r\nb\r\n" is cut at 1 and 4, and the rest from 6 is the empty last line.
Lines splitLines(std::string_view text) {
    Lines lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
}

std::string joinLines(const Lines& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += "\r\n";
        }
        text += lines[i];
    }
    return text;
}

bool isSubsequence(const Lines& part, const Lines& whole) {
    std::size_t next = 0;
    for (const std::string& line : whole) {
        // Taking the earliest equal line leaves the most of whole for the rest of part, so no
        // search back is needed. An empty part fits any whole.
        if (next < part.size() && part[next] == line) {
            ++next;
        }
    }
    return next == part.size();
}

std::optional<Pairs> commonLines(const Lines& a, const Lines& b) {
    Pairs pairs;
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) {
        pairs.emplace_back(head, head);
        ++head;
    }
    // Counting stops short of the head so that no line is paired twice: with a = {x} and b = {x,
    // x} the head takes a's line and tail stays 0.
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
        ++tail;
    }
    const std::size_t n = a.size() - head - tail;
    const std::size_t m = b.size() - head - tail;
    if (n > 0 && m > 0) {
        // Divides rather than multiplies so that a huge n times m cannot overflow; m is above 0
        // here.
        if (n > MaxCompareCells / m) {
            return std::nullopt;
        }
        // length[i][j]: the longest common sequence of a's middle from i and b's middle from j.
        const std::size_t width = m + 1;
        // The extra last row and column stay 0, the length when one side has run out. Each cell
        // needs those below and to the right, so the table is filled from its end.
        std::vector<std::uint32_t> length((n + 1) * width, 0);
        for (std::size_t i = n; i-- > 0;) {
            for (std::size_t j = m; j-- > 0;) {
                std::uint32_t& cell = length[i * width + j];
                if (a[head + i] == b[head + j]) {
                    cell = length[(i + 1) * width + j + 1] + 1;
                } else {
                    cell = std::max(length[(i + 1) * width + j], length[i * width + j + 1]);
                }
            }
        }
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < n && j < m) {
            if (a[head + i] == b[head + j] &&
                length[i * width + j] == length[(i + 1) * width + j + 1] + 1) {
                pairs.emplace_back(head + i, head + j);
                ++i;
                ++j;
            } else if (length[(i + 1) * width + j] >= length[i * width + j + 1]) {
                // On a tie the line of a is skipped, a fixed choice that keeps the pairs
                // repeatable: {x, y} against {y, x} always gives the pair (1, 0).
                ++i;
            } else {
                ++j;
            }
        }
    }
    for (std::size_t k = 0; k < tail; ++k) {
        pairs.emplace_back(a.size() - tail + k, b.size() - tail + k);
    }
    return pairs;
}

namespace {

// The merge of left and right against base, with the lines of base matched to theirs.
std::optional<Lines> merge3(const Lines& base, const Lines& left, const Lines& right,
                            const std::optional<std::vector<std::size_t>>& toLeft,
                            const std::optional<std::vector<std::size_t>>& toRight) {
    if (!toLeft || !toRight) {
        return std::nullopt;
    }
    Lines merged;
    std::size_t o = 0;
    std::size_t l = 0;
    std::size_t r = 0;
    while (true) {
        // The next line of base that both sides kept: the end of the stretch that starts here.
        std::size_t stable = o;
        while (stable < base.size() && ((*toLeft)[stable] == None || (*toRight)[stable] == None)) {
            ++stable;
        }
        // After the last line kept by both, the stretch runs to the end of each side.
        const std::size_t leftEnd = stable < base.size() ? (*toLeft)[stable] : left.size();
        const std::size_t rightEnd = stable < base.size() ? (*toRight)[stable] : right.size();
        const Lines was = slice(base, o, stable);
        const Lines mine = slice(left, l, leftEnd);
        const Lines theirs = slice(right, r, rightEnd);
        // An unchanged left yields to right, which also covers a stretch nobody changed. Base
        // a,b,c with left a,X,c and right a,b,c,d takes X for b and then d at the end.
        if (mine == was) {
            merged.insert(merged.end(), theirs.begin(), theirs.end());
        } else if (theirs == was || mine == theirs) {
            merged.insert(merged.end(), mine.begin(), mine.end());
        } else {
            return std::nullopt;
        }
        if (stable == base.size()) {
            return merged;
        }
        merged.push_back(base[stable]);
        // Steps over the kept line in all three texts, as it has just been pushed once.
        o = stable + 1;
        l = leftEnd + 1;
        r = rightEnd + 1;
    }
}

} // namespace

std::optional<Lines> merge3(const Lines& base, const Lines& left, const Lines& right) {
    return merge3(base, left, right, matchesOf(base, left), matchesOf(base, right));
}

bool holdsChanges(const Lines& base, const Lines& holder, const Lines& other) {
    const auto toOther = matchesOf(base, other);
    const auto otherToHolder = matchesOf(other, holder);
    if (!toOther || !otherToHolder) {
        return false;
    }
    std::vector<std::size_t> toHolder(base.size(), None);
    for (std::size_t i = 0; i < base.size(); ++i) {
        if ((*toOther)[i] != None) {
            // Both steps must match, or the base line counts as not kept by holder.
            toHolder[i] = (*otherToHolder)[(*toOther)[i]];
        }
    }
    // A conflict gives an empty optional, which never equals holder, so the answer is then false.
    return merge3(base, other, holder, toOther, toHolder) == holder;
}

} // namespace wrenfold::linemerge
