#include "window/PageLists.h"

#include "lifecycle/forms/ListBox.h"
#include "lifecycle/forms/TextCodec.h"
#include "lifecycle/forms/Twips.h"

#include <QStringList>

#include <numeric>

namespace wrenfold {

namespace {

forms::ListBox* listBox(QWidget* form, const QString& name, forms::Bounds bounds, int columns) {
    auto* list = new forms::ListBox(form);
    list->setObjectName(name);
    forms::place(*list, bounds);
    list->setColumns(columns);
    return list;
}

} // namespace

PageListsForm::PageListsForm(const QString& name, int dateColumns) : forms::Form(name) {
    DateList = listBox(this, QStringLiteral("DateList"), {0, 0, 2415, 5880}, dateColumns);
    MemoList = listBox(this, QStringLiteral("MemoList"), {2400, 0, 5295, 5880}, 1);
    connect(DateList, &forms::ListBox::Click, this, [this] { DateList_Click(); });
    connect(MemoList, &forms::ListBox::Click, this, [this] { MemoList_Click(); });
    connect(DateList, &forms::ListBox::DblClick, this, [this] { DateList_DblClick(); });
    connect(MemoList, &forms::ListBox::DblClick, this, [this] { MemoList_DblClick(); });
}

void PageListsForm::DateList_Click() {
    MemoList->setSelectedRow(DateList->selectedRow());
}

void PageListsForm::MemoList_Click() {
    DateList->setSelectedRow(MemoList->selectedRow());
}

void fillPageLists(forms::ListBox& dateList, forms::ListBox& memoList,
                   const std::vector<DiaryEntry>& entries, std::span<const std::int32_t> pages) {
    QStringList dates;
    QStringList memos;
    dates.reserve(static_cast<qsizetype>(pages.size()));
    memos.reserve(static_cast<qsizetype>(pages.size()));
    for (const std::int32_t page : pages) {
        if (page < 0 || static_cast<std::size_t>(page) >= entries.size()) {
            continue;
        }
        const DiaryEntry& entry = entries[static_cast<std::size_t>(page)];
        dates.append(codec::toUnicode(entry.DateText));
        memos.append(codec::toUnicode(entry.Memo));
    }
    dateList.clear();
    memoList.clear();
    dateList.addUnicodeItems(dates);
    memoList.addUnicodeItems(memos);
}

std::vector<std::int32_t> firstPages(std::int32_t count) {
    std::vector<std::int32_t> pages(static_cast<std::size_t>(std::max(count, 0)));
    std::iota(pages.begin(), pages.end(), 0);
    return pages;
}

} // namespace wrenfold
