#include "window/PageLists.h"

#include "forms/ListBox.h"
#include "forms/Twips.h"

#include <QFontMetrics>
#include <QSet>
#include <QStringList>
#include <QStyle>

#include <algorithm>
#include <numeric>

namespace wrenfold {

namespace {

// The designed layout, in twips: the dialog's client width and the two lists side by side,
// overlapping by one pixel.
constexpr int ClientWidth = 7695;
constexpr forms::Bounds DateBounds{0, 0, 2415, 5880};
constexpr forms::Bounds MemoBounds{2400, 0, 5295, 5880};

forms::ListBox* listBox(QWidget* form, const QString& name, forms::Bounds bounds, int columns) {
    auto* list = new forms::ListBox(form);
    list->setObjectName(name);
    forms::place(*list, bounds);
    list->setColumns(columns);
    return list;
}

} // namespace

PageListsForm::PageListsForm(const QString& name, int dateColumns) : forms::Form(name) {
    DateList = listBox(this, QStringLiteral("DateList"), DateBounds, dateColumns);
    MemoList = listBox(this, QStringLiteral("MemoList"), MemoBounds, 1);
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

namespace {

// The widest of a run of texts, as a font sets them. Every digit 0 to 9 is taken as the font's
// widest digit, so texts that differ only in their digits (the dates of one month, or of the
// same day in other years) are measured once, and no text is found narrower than it is.
class WidestText {
public:
    explicit WidestText(const QFont& font) : metrics_(font) {
        int widest = -1;
        for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
            if (const int width = metrics_.horizontalAdvance(QChar(digit)); width > widest) {
                widest = width;
                widestDigit_ = QChar(digit);
            }
        }
    }

    void add(const QString& text) {
        QString shape = text;
        for (QChar& c : shape) {
            if (c >= u'0' && c <= u'9') {
                c = widestDigit_;
            }
        }
        if (!shapes_.contains(shape)) {
            widest_ = std::max(widest_, metrics_.horizontalAdvance(shape));
            shapes_.insert(std::move(shape));
        }
    }

    int widest() const { return widest_; }

private:
    QFontMetrics metrics_;
    QChar widestDigit_ = u'0';
    QSet<QString> shapes_;
    int widest_ = 0;
};

// The width of DateList that shows a text widestText pixels wide whole in each column.
int dateListWidthFor(const forms::ListBox& list, int widestText) {
    // An item view draws its text this far inside the row on either side.
    const int textMargin =
        list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    int width = list.columns() * (widestText + 2 * textMargin) + 2 * list.frameWidth();
    if (list.columns() == 1 && list.count() > 0) {
        // A list that scrolls up and down loses the scroll bar's width to it.
        const int rows = list.count() * list.sizeHintForRow(0);
        if (rows > list.height() - 2 * list.frameWidth()) {
            width += list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
        }
    }
    return width;
}

} // namespace

void PageListsForm::fitDateColumn(int widestText) {
    using forms::pixelsToTwips;
    using forms::twipsToPixels;
    const int designedDate = twipsToPixels(DateBounds.width);
    const int designedMemo = twipsToPixels(MemoBounds.width);
    const int designedClient = twipsToPixels(ClientWidth);
    const int extra = std::max(0, dateListWidthFor(*DateList, widestText) - designedDate);
    // The dialog grows first, so the memos keep their width, as far as the screen has room.
    const int frame = twipsToPixels(outerWidth() - clientWidth());
    const int room = twipsToPixels(forms::screenWidth()) - frame - designedClient;
    const int grow = std::clamp(extra, 0, std::max(room, 0));
    const int narrow = std::min(extra - grow, designedMemo / 2);

    setClientSize(pixelsToTwips(designedClient + grow), clientHeight());
    forms::Bounds date = DateBounds;
    date.width = pixelsToTwips(designedDate + grow + narrow);
    forms::Bounds memo = MemoBounds;
    memo.left = pixelsToTwips(twipsToPixels(MemoBounds.left) + grow + narrow);
    memo.width = pixelsToTwips(designedMemo - narrow);
    forms::place(*DateList, date);
    forms::place(*MemoList, memo);
}

void fillPageLists(forms::ListBox& dateList, forms::ListBox& memoList,
                   const std::vector<DiaryEntry>& entries, std::span<const std::int32_t> pages) {
    WidestText widestDate(dateList.font());
    QStringList dates;
    QStringList memos;
    dates.reserve(static_cast<qsizetype>(pages.size()));
    memos.reserve(static_cast<qsizetype>(pages.size()));
    for (const std::int32_t page : pages) {
        if (page < 0 || static_cast<std::size_t>(page) >= entries.size()) {
            continue;
        }
        const DiaryEntry& entry = entries[static_cast<std::size_t>(page)];
        dates.append(QString::fromStdString(entry.DateText));
        widestDate.add(dates.back());
        memos.append(QString::fromStdString(entry.Memo));
    }
    dateList.clear();
    memoList.clear();
    dateList.addUnicodeItems(dates);
    memoList.addUnicodeItems(memos);
    // The first row is selected as the lists open: Enter opens it at once, an arrow moves on.
    dateList.setSelectedRow(dates.isEmpty() ? -1 : 0);
    memoList.setSelectedRow(memos.isEmpty() ? -1 : 0);
    auto* form = qobject_cast<PageListsForm*>(dateList.parentWidget());
    if (form != nullptr && form->DateList == &dateList && form->MemoList == &memoList) {
        form->fitDateColumn(widestDate.widest());
    }
}

std::vector<std::int32_t> firstPages(std::int32_t count) {
    std::vector<std::int32_t> pages(static_cast<std::size_t>(std::max(count, 0)));
    std::iota(pages.begin(), pages.end(), 0);
    return pages;
}

} // namespace wrenfold
