/*
 * Stores the shown page in the last entry and trims line ends, with EntryCount, not the vector's
 * size, marking the last entry in use.
 */
#include "storage/EntryBook.h"

#include "storage/AppState.h"
#include "system/Clock.h"

#include <algorithm>

namespace wrenfold {

void SaveLastEntry(StorageContext& context, const ShownPage& shown) {
    AppState& state = context.state;
    if (state.EntryCount <= 0) {
        return;
    }
    const auto index = static_cast<std::size_t>(state.EntryCount - 1);
    if (state.Entries.size() <= index) {
        state.Entries.resize(index + 1);
    }
    DiaryEntry& entry = state.Entries[index];
    entry.Memo = shown.memo;
    entry.PageText = shown.page;
    entry.DateText = context.clock.longDateToday();
}

void RemoveTrailingCRLFs(AppState& state) {
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
    // number.
    const std::size_t count =
        std::min(state.Entries.size(), static_cast<std::size_t>(std::max(state.EntryCount, 0)));
    for (std::size_t i = 0; i < count; ++i) {
        std::string& page = state.Entries[i].PageText;
        const std::size_t last = page.find_last_not_of("\r\n");
        // "ab\r\n" has its last kept character at 1 and shrinks to 2; a page of line breaks alone
        // becomes empty.
        page.resize(last == std::string::npos ? 0 : last + 1);
    }
}

} // namespace wrenfold
