// The Search command: every page that holds a word, listed by date and memo.
#include "forms/InputBox.h"
#include "forms/ListBox.h"
#include "forms/MessageBox.h"
#include "forms/ModalWait.h"
#include "storage/AppState.h"
#include "storage/EntryBook.h"
#include "storage/PageSearch.h"
#include "storage/Run.h"
#include "window/DiaryMainForm.h"
#include "window/PageLists.h"
#include "window/SearchCase.h"
#include "window/SearchForm.h"

#include <QPointer>

#include <string>
#include <vector>

namespace wrenfold {

namespace {

// A lone CR breaks the prompt's line.
const QString SearchPrompt =
    QStringLiteral("Word or name to search for?\r(Search will ignore partial word matches.)");

} // namespace

// Today's page is searched as the window shows it: it is taken into the book first, as any
// turn of the page takes it, which writes nothing to the diary file and leaves Changed as it is.
void DiaryMainForm::MnuSearch_Click() {
    AppState& state = appState();
    const QString title = forms::MessageTitle(state.UserName);
    const QString answer = forms::inputBox(SearchPrompt, title);
    if (answer.isEmpty()) {
        return; // empty, or cancelled
    }
    // After the answer: the input box lets events run, and a key may have reached the page.
    if (showsTodaysPage()) {
        SaveLastEntry(storage(), shownPage());
    }
    const std::string typed = answer.toStdString(); // UTF-8
    const search::CaseBlindFinder finder(search::needleFor(typed), unicodeCaseFolding());
    const std::int32_t hits =
        search::findEntries(state.Entries, state.EntryCount, finder, state.SearchHits);
    if (hits == 0) {
        forms::msgBox(QStringLiteral("Didn't find any entries with '") +
                          QString::fromStdString(std::string(search::trimBlanks(typed))) +
                          QStringLiteral("' in them."),
                      forms::msg::OkCancel, title);
        return;
    }

    setEnabled(false);
    const QPointer<SearchForm> form = searchForm().get();
    fillPageLists(*form->DateList, *form->MemoList, state.Entries,
                  std::span(state.SearchHits).first(static_cast<std::size_t>(hits)));

    forms::CenterForm(*form);
    if (!form.isNull()) {
        form->show();
    }
    forms::waitUntilHidden(form.data());
    setEnabled(true);
    show();
}

} // namespace wrenfold
