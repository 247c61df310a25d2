#pragma once

#include "storage/AppState.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The merge of two books of the same diary, page by page, against the book both came from.
//
// Pages are matched by their date as the program reads it (the ISO form of DateText, handed in
// by the caller); a page whose date cannot be read is matched by its date text as written. Two
// pages of one book with the same date are matched in the order they stand (the first with the
// first). For each date:
// - both sides alike, or one side as in the base: the other side's page;
// - only one side has the page: that page (a merge never removes a page);
// - both changed: the text and the memo each merged three ways. For the text, in this order:
//   a side that already holds the other's changes (its two kept versions, or every line the
//   other added, matched through the other's text) is taken; else the line merge against the
//   base page where it is clean; else a side whose lines all stand, in order, in the other's
//   text (or an empty text) gives way to it; else both texts are kept one after the other, each
//   under a marker line naming the side and its time, and the page is one to look at. With no
//   base page there is no line merge, and a side's text alone is kept only where it holds
//   every line of the other's. A memo is one line: two changed memos that neither holds become
//   one, "first / second", and the page is one to look at.
//   Two date texts that read as the same date keep the changed one, or the smaller.
//
// The result does not depend on which book is left: two versions are kept in a fixed order,
// the side with the earlier time first (times compare as text: give them as ISO 8601), then
// by name, then by text. Merging the result with either book again, against the same base,
// gives the result back. Pages stand in date order: pages whose date cannot be read first (by
// their date text), then by date, and today's page last.
namespace wrenfold::merging {

// The ISO 8601 form (yyyy-mm-dd) of a page's date as written, or nothing where it cannot be read.
using IsoDateOf = std::function<std::optional<std::string>(const std::string& dateText)>;

// One of the two books merged, with where it came from (e.g. the machine's name) and when it
// was last changed; both are shown in the marker lines.
struct Side {
    std::span<const DiaryEntry> pages;
    std::string name;
    std::string when;
};

struct Options {
    IsoDateOf isoDateOf;              // none: no date can be read
    std::optional<std::string> today; // today's ISO date; its page stays the last page
};

struct Result {
    std::vector<DiaryEntry> pages;
    // Indices into pages of the pages that hold two versions (of the text or of the memo).
    std::vector<std::size_t> toLookAt;
    std::size_t added = 0;    // pages that only one side had
    std::size_t combined = 0; // pages both sides changed, merged without a marker
};

// The merge of left and right against base; no base (an import, or a base that cannot be
// opened) is an empty base: every page that differs then keeps both texts.
Result mergeBooks(std::optional<std::span<const DiaryEntry>> base, const Side& left,
                  const Side& right, const Options& options);

// The marker line above a kept version of a page's text.
std::string versionMarker(const std::string& name, const std::string& when);
// The marker line below the two kept versions.
std::string versionsEndMarker();

} // namespace wrenfold::merging
