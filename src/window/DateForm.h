#pragma once

#include "forms/FormSlot.h"
#include "window/PageLists.h"

namespace wrenfold {

// The date list: every page of the diary by its date (DateList) and its memo (MemoList), row r
// of either list being entry number r + 1. A double-click in either list opens that page.
//
// Go to Date fills the lists, shows the dialog and waits until it is hidden: a double-click
// hides it and leaves its rows; the close box unloads it, leaving CurrentEntry as it was.
class DateForm : public PageListsForm {
    Q_OBJECT

public:
    DateForm();

    // On creation: enables the main window; the dialog stays hidden.
    void Load() override;
    // The close box: enables the main window, hides the dialog and destroys it.
    void Unload() override;

    // Opens the page of the selected row. Below the last row, with no row selected, a
    // double-click does nothing and the dialog stays open.
    void DateList_DblClick() override;
    void MemoList_DblClick() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyBackground();
    // Makes the entry of that row the current one; false (and nothing changed) when the row is
    // not an entry of the book.
    static bool chooseRow(int row);
};

// The date list of this run.
forms::FormSlot<DateForm>& dateForm();

} // namespace wrenfold
