#pragma once

#include "forms/FormSlot.h"
#include "window/PageLists.h"

namespace wrenfold {

// The result list of the Search command: the date (DateList, two columns) and the memo
// (MemoList) of every hit, row r of either list being hit r, that is entry SearchHits(r) + 1.
// A click in one list selects the same row in the other; a double-click in either opens the
// hit in the main window and hides the dialog. The close box discards it with its rows.
class SearchForm : public PageListsForm {
    Q_OBJECT

public:
    SearchForm();

    void DateList_DblClick() override;
    void MemoList_DblClick() override;

private:
    // Opens the hit of the row selected in DateList.
    void openSelectedHit();
};

// The result list of this run.
forms::FormSlot<SearchForm>& searchForm();

} // namespace wrenfold
