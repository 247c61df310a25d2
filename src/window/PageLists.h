#pragma once

#include "forms/Form.h"
#include "storage/AppState.h"

#include <cstdint>
#include <span>
#include <vector>

namespace wrenfold {

namespace forms {
class ListBox;
}

// A dialog of two lists side by side with a row for each page: the dates (DateList) and the
// memos (MemoList). A click in one list selects the same row in the other; what a double-click
// in either does is the dialog's own.
class PageListsForm : public forms::Form {
    Q_OBJECT

public:
    forms::ListBox* DateList = nullptr;
    forms::ListBox* MemoList = nullptr;

    // Selecting a row in one list selects the same row in the other. Selecting from code
    // raises no Click, so the lists never bounce the row back and forth.
    void DateList_Click();
    void MemoList_Click();
    virtual void DateList_DblClick() = 0;
    virtual void MemoList_DblClick() = 0;

    // Makes DateList wide enough for a date text widestText pixels wide in each of its
    // columns. Dates that fit leave the designed layout; a longer one widens DateList, the
    // dialog growing with it as far as the screen allows and then MemoList narrowing to half
    // its width; beyond that the dates are cut.
    void fitDateColumn(int widestText);

protected:
    // The lists at their designed places, DateList in dateColumns columns, MemoList in one.
    PageListsForm(const QString& name, int dateColumns);
};

// Fills a list of dates and a list of memos, one row for each page named in pages (indices
// into the book, from 0), in that order; each list is emptied first and takes its rows in one
// insertion, and then has its first row selected. The date list and the search results both fill
// their lists this way; when the lists are a PageListsForm's, its date column is then made wide
// enough for every date.
void fillPageLists(forms::ListBox& dateList, forms::ListBox& memoList,
                   const std::vector<DiaryEntry>& entries, std::span<const std::int32_t> pages);

// The indices of the first count pages of the book: 0, 1, ... count - 1.
std::vector<std::int32_t> firstPages(std::int32_t count);

} // namespace wrenfold
