#include "window/SearchForm.h"

#include "forms/ListBox.h"
#include "forms/Twips.h"
#include "storage/AppState.h"
#include "window/DiaryMainForm.h"

namespace wrenfold {

SearchForm::SearchForm() : PageListsForm(QStringLiteral("SearchForm"), 2) {
    setCaption(QStringLiteral("Entries found with this string in them"));
    setBorder(Border::FixedDialog);
    setShowInTaskbar(false);
    setClientSize(7695, 5865);
}

// Both take the row from DateList: the first click of the double-click has given both lists
// the row double-clicked.
void SearchForm::DateList_DblClick() {
    openSelectedHit();
}

void SearchForm::MemoList_DblClick() {
    openSelectedHit();
}

void SearchForm::openSelectedHit() {
    // A double-click below the rows of a short list before any row was chosen finds no row
    // selected; it opens nothing, and the current page stays as it is.
    const int row = DateList->selectedRow();
    AppState& state = appState();
    const QPointer<DiaryMainForm> main = mainWindow();
    if (row < 0 || static_cast<std::size_t>(row) >= state.SearchHits.size() || main.isNull()) {
        return;
    }
    const std::int32_t number = state.SearchHits[static_cast<std::size_t>(row)] + 1;
    if (number < 1 || number > state.EntryCount) {
        return;
    }
    state.CurrentEntry = number;
    const QPointer<SearchForm> self(this);
    main->DisplaySelectedDate();
    main->ModifyMenu(); // lets events run
    if (!self.isNull()) {
        hide();
    }
}

forms::FormSlot<SearchForm>& searchForm() {
    static forms::FormSlot<SearchForm> slot;
    return slot;
}

} // namespace wrenfold
