/*
 * Merges two books by giving each page a sortable key and joining both sides in one ordered map,
 * whose order becomes that of the result. A page found on both sides goes through a text, a memo
 * and a date merge, each given the base page's field, or null when no base page has that key. The
 * maps hold pointers and the versions hold references into the caller's books, so those must stay
 * unchanged until the merge returns.
 */
#include "storage/DiaryMerge.h"

#include "storage/LineMerge.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>

namespace wrenfold::merging {

namespace {

using linemerge::Lines;

// Where a page stands: its kind (0: a date that cannot be read, 1: a date, 2: today), the
// date or the text as written, and how many pages of the same book came before it with the
// same date.
using Key = std::tuple<int, std::string, std::size_t>;

// The kind leads the key, so map order puts unreadable dates first and today last. The count is 0
// here; pagesByKey fills it in.
Key keyOf(const DiaryEntry& page, const Options& options) {
    std::optional<std::string> iso;
    if (options.isoDateOf && !page.DateText.empty()) {
        iso = options.isoDateOf(page.DateText);
    }
    if (!iso) {
        return {0, page.DateText, 0};
    }
    return {options.today && *iso == *options.today ? 2 : 1, *iso, 0};
}

std::map<Key, const DiaryEntry*> pagesByKey(std::span<const DiaryEntry> pages,
                                            const Options& options) {
    std::map<Key, const DiaryEntry*> byKey;
    std::map<std::pair<int, std::string>, std::size_t> seen;
    for (const DiaryEntry& page : pages) {
        Key key = keyOf(page, options);
        // Numbering repeats keeps every key unique, so emplace drops no page: two pages of
        // 2024-05-01 get the counts 0 and 1.
        std::get<2>(key) = seen[{std::get<0>(key), std::get<1>(key)}]++;
        byKey.emplace(std::move(key), &page);
    }
    return byKey;
}

// A side's version of one field, with the side it came from.
struct Version {
    const std::string& text;
    const Side& side;
};

// The two versions in their fixed order: the earlier time, then the name, then the text.
std::pair<Version, Version> ordered(Version a, Version b) {
    const auto rank = [](const Version& v) { return std::tie(v.side.when, v.side.name, v.text); };
    // Both callers arrive here only with differing texts, so the text settles a tie in time and
    // name, and swapping left and right gives the same pair.
    return rank(b) < rank(a) ? std::pair{b, a} : std::pair{a, b};
}

struct Field {
    std::string text;
    bool twoVersions = false;
};

Field mergeText(const std::string* base, Version left, Version right) {
    if (left.text == right.text || (base && right.text == *base)) {
        return {left.text};
    }
    if (base && left.text == *base) {
        return {right.text};
    }
    const Lines mine = linemerge::splitLines(left.text);
    const Lines theirs = linemerge::splitLines(right.text);
    // A page that already keeps two versions, one of them the other side's text, holds it.
    const auto keepsBoth = [](const Lines& lines) {
        return std::find(lines.begin(), lines.end(), versionsEndMarker()) != lines.end();
    };
    // Tested before the line merge, so that a page with markers, merged again with a text it
    // already holds, comes back as it is and gains no second set of markers.
    if (keepsBoth(mine) && linemerge::isSubsequence(theirs, mine)) {
        return {left.text};
    }
    if (keepsBoth(theirs) && linemerge::isSubsequence(mine, theirs)) {
        return {right.text};
    }
    if (base) {
        const Lines was = linemerge::splitLines(*base);
        const bool leftHolds = linemerge::holdsChanges(was, mine, theirs);
        const bool rightHolds = linemerge::holdsChanges(was, theirs, mine);
        // If both sides or neither hold the other's changes, this test cannot choose, and the line
        // merge decides.
        if (leftHolds != rightHolds) {
            return {leftHolds ? left.text : right.text};
        }
        if (const auto merged = linemerge::merge3(was, mine, theirs)) {
            return {linemerge::joinLines(*merged)};
        }
    }
    // An empty page holds nothing to keep.
    if (left.text.empty() || linemerge::isSubsequence(mine, theirs)) {
        return {right.text};
    }
    if (right.text.empty() || linemerge::isSubsequence(theirs, mine)) {
        return {left.text};
    }
    const auto [first, second] = ordered(left, right);
    Lines kept{versionMarker(first.side.name, first.side.when)};
    const Lines firstLines = linemerge::splitLines(first.text);
    kept.insert(kept.end(), firstLines.begin(), firstLines.end());
    kept.push_back(versionMarker(second.side.name, second.side.when));
    const Lines secondLines = linemerge::splitLines(second.text);
    kept.insert(kept.end(), secondLines.begin(), secondLines.end());
    kept.push_back(versionsEndMarker());
    return {linemerge::joinLines(kept), true};
}

Field mergeMemo(const std::string* base, Version left, Version right) {
    if (left.text == right.text || (base && right.text == *base)) {
        return {left.text};
    }
    if (base && left.text == *base) {
        return {right.text};
    }
    // Memos are compared as substrings, not lines: "rain" gives way to "rain, cold", and an empty
    // memo, which is found in every text, gives way to the other.
    if (right.text.find(left.text) != std::string::npos) {
        return {right.text};
    }
    if (left.text.find(right.text) != std::string::npos) {
        return {left.text};
    }
    const auto [first, second] = ordered(left, right);
    return {first.text + " / " + second.text, true};
}

std::string mergeDate(const std::string* base, const std::string& left, const std::string& right) {
    if (base && left == *base) {
        return right;
    }
    if (base && right == *base) {
        return left;
    }
    // The smaller text is the same whichever side is left: "1 May 2024" wins over "May 1, 2024".
    return std::min(left, right);
}

} // namespace

std::string versionMarker(const std::string& name, const std::string& when) {
    std::string marker = "======== Kept from " + (name.empty() ? std::string("elsewhere") : name);
    if (!when.empty()) {
        marker += ", changed " + when;
    }
    return marker + " ========";
}

// mergeText looks for this exact line to recognise a page with two versions; with other wording,
// pages already marked would no longer be recognised.
std::string versionsEndMarker() {
    return "======== End of the two kept versions ========";
}

Result mergeBooks(std::optional<std::span<const DiaryEntry>> base, const Side& left,
                  const Side& right, const Options& options) {
    const auto basePages = base ? pagesByKey(*base, options) : std::map<Key, const DiaryEntry*>{};
    const auto leftPages = pagesByKey(left.pages, options);
    const auto rightPages = pagesByKey(right.pages, options);

    std::map<Key, std::pair<const DiaryEntry*, const DiaryEntry*>> both;
    for (const auto& [key, page] : leftPages) {
        // A new map value starts as two null pointers, so a side without the page stays null.
        both[key].first = page;
    }
    for (const auto& [key, page] : rightPages) {
        both[key].second = page;
    }

    Result result;
    result.pages.reserve(both.size());
    for (const auto& [key, pair] : both) {
        const auto [mine, theirs] = pair;
        // The base is not asked here: a page that one side dropped returns and counts as added.
        if (!mine || !theirs) {
            result.pages.push_back(mine ? *mine : *theirs);
            ++result.added;
            continue;
        }
        const auto found = basePages.find(key);
        const DiaryEntry* was = found == basePages.end() ? nullptr : found->second;
        const Field text = mergeText(was ? &was->PageText : nullptr, {mine->PageText, left},
                                     {theirs->PageText, right});
        const Field memo =
            mergeMemo(was ? &was->Memo : nullptr, {mine->Memo, left}, {theirs->Memo, right});
        DiaryEntry page{text.text,
                        mergeDate(was ? &was->DateText : nullptr, mine->DateText, theirs->DateText),
                        memo.text};
        if (text.twoVersions || memo.twoVersions) {
            // The index is the size before the push below, so this has to come first.
            result.toLookAt.push_back(result.pages.size());
        } else if (page.PageText != mine->PageText && page.PageText != theirs->PageText) {
            // Only the text decides this count; a memo or date that was merged alone does not
            // raise it.
            ++result.combined;
        }
        result.pages.push_back(std::move(page));
    }
    return result;
}

} // namespace wrenfold::merging
