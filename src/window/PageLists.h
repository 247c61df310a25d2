#pragma once

#include "storage/AppState.h"

#include <cstdint>
#include <span>
#include <vector>

namespace wrenfold {

namespace forms {
class ListBox;
}

// Fills a list of dates and a list of memos, one row for each page named in pages (indices
// into the book, from 0), in that order; each list is emptied first and takes its rows in one
// insertion. The date list and the search results both fill their lists this way.
void fillPageLists(forms::ListBox& dateList, forms::ListBox& memoList,
                   const std::vector<DiaryEntry>& entries, std::span<const std::int32_t> pages);

// The indices of the first count pages of the book: 0, 1, ... count - 1.
std::vector<std::int32_t> firstPages(std::int32_t count);

} // namespace wrenfold
