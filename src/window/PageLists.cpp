#include "window/PageLists.h"

#include "lifecycle/forms/ListBox.h"
#include "lifecycle/forms/TextCodec.h"

#include <QStringList>

#include <numeric>

namespace wrenfold {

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
