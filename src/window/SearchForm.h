#pragma once

#include "lifecycle/forms/Form.h"
#include "lifecycle/forms/FormSlot.h"

#include <QPointer>

namespace wrenfold::forms {
class ListBox;
} // namespace wrenfold::forms

namespace wrenfold {

// The result list of the Search command: the date (DateList, two columns) and the memo
// (MemoList) of every hit, row r of either list being hit r, that is entry SearchHits(r) + 1.
// A click in one list selects the same row in the other; a double-click in either opens the
// hit in the main window and hides the dialog. The close box discards it with its rows.
class SearchForm : public forms::Form {
    Q_OBJECT

public:
    SearchForm();

    forms::ListBox* DateList = nullptr;
    forms::ListBox* MemoList = nullptr;

private:
    void DateList_Click();
    void MemoList_Click();
    void DateList_DblClick();
    void MemoList_DblClick();
    // Opens the hit of the row selected in DateList.
    void openSelectedHit();
};

// The result list of this run.
forms::FormSlot<SearchForm>& searchForm();

} // namespace wrenfold
