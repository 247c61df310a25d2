// The Search command on a diary of 10,001 pages of about 3 KB each (about 30 MB).
//
// BM_SearchBook: searching every page text and memo of the book for one word, against scans of
// the same bytes laid end to end in one buffer (each finding every place of the word to the end
// of the buffer), timed in the same iterations:
//   times_one_scan  the search's time over one scan of that buffer by the search's own finder
//   times_bmh_scan  the search's time over a scan that upper-cases the buffer by the code page's
//                   table in blocks and looks through each block with Boyer-Moore-Horspool
//   mb_per_s        the search's speed over the book's bytes
// Words: 0 "zeppelin" on no page, 1 "thee" on no page (but "the", "then", "they", "that" are
// everywhere, so many places pass the first look), 2 "lighthouse" on 100 of the pages.
//
// BM_SearchEndToEnd: the real main window and result list on Qt's offscreen platform, a book of
// 10,000 pages with "lighthouse" on 100 of them: from Enter in the input box to the result list
// painted with its 100 rows.
#include "lifecycle/forms/ListBox.h"
#include "storage/AppState.h"
#include "storage/PageSearch.h"
#include "storage/Run.h"
#include "window/DiaryMainForm.h"
#include "window/SearchCase.h"
#include "window/SearchForm.h"

#include <QApplication>
#include <QEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace wrenfold {
namespace {

using Clock_ = std::chrono::steady_clock;

constexpr int BookPages = 10001;
constexpr std::size_t PageBytes = 3000;
constexpr int PagesWithTheWord = 100;
constexpr const char* PresentWord = "lighthouse";

const char* const Words[] = {
    "the",
    "morning",
    "was",
    "grey",
    "and",
    "garden",
    "wet",
    "after",
    "rain",
    "we",
    "walked",
    "to",
    "harbour",
    "talked",
    "about",
    "summer",
    "letters",
    "from",
    "home",
    "arrived",
    "late",
    "again",
    "tonight",
    "that",
    "then",
    "they",
    "there",
    "three",
    "caf\xE9",
    "\xE9t\xE9",
    "na\xEFve",
    "Gr\xF6\xDF"
    "e",
    "Anna",
    "Tom",
    "I",
    "said",
    "it",
    "is",
    "a",
    "long",
    "day",
    "of",
    "work",
    "sea",
};

std::string pageText(std::mt19937& random) {
    std::string text;
    text.reserve(PageBytes + 100);
    int inLine = 0;
    while (text.size() < PageBytes) {
        text += Words[random() % std::size(Words)];
        if (++inLine >= 12) {
            text += "\r\n";
            inLine = 0;
        } else {
            text += ' ';
        }
    }
    text.pop_back();
    return text;
}

// The book, with the present word in the middle of every hundredth page's text.
std::vector<DiaryEntry> makeBook(int pages) {
    std::mt19937 random(20240305);
    std::vector<DiaryEntry> book(static_cast<std::size_t>(pages));
    int withWord = 0;
    for (int i = 0; i < pages; ++i) {
        DiaryEntry& entry = book[static_cast<std::size_t>(i)];
        entry.PageText = pageText(random);
        entry.DateText = "Tuesday, 5 March 2024 #" + std::to_string(i + 1);
        entry.Memo = std::string(Words[random() % std::size(Words)]) + " and " +
                     Words[random() % std::size(Words)];
        if (i % (pages / PagesWithTheWord) == 50 && withWord < PagesWithTheWord) {
            const std::size_t blank = entry.PageText.find(' ', entry.PageText.size() / 2);
            entry.PageText.insert(blank, std::string(" ") + PresentWord);
            ++withWord;
        }
    }
    return book;
}

const std::vector<DiaryEntry>& book() {
    static const std::vector<DiaryEntry> entries = makeBook(BookPages);
    return entries;
}

// The same bytes end to end: every page text, then its memo.
const std::string& bookBytes() {
    static const std::string bytes = [] {
        std::string all;
        for (const DiaryEntry& entry : book()) {
            all += entry.PageText;
            all += entry.Memo;
        }
        return all;
    }();
    return bytes;
}

// A case-blind scan of its own: the text upper-cased by the table in blocks (each keeping the
// last needle-size - 1 bytes of the one before), each block looked through with
// Boyer-Moore-Horspool for the upper-cased needle.
class BlockScan {
public:
    BlockScan(const std::string& needle, const search::CaseTable& table)
        : table_(table), needle_(upper(needle)), searcher_(needle_.begin(), needle_.end()) {}

    // The number of places where the needle occurs.
    std::size_t count(std::string_view text) const {
        constexpr std::size_t Block = 64 * 1024;
        const std::size_t keep = needle_.size() - 1;
        std::string buffer;
        buffer.reserve(Block + keep);
        std::size_t at = 0;
        std::size_t found = 0;
        while (at < text.size()) {
            const std::size_t take = std::min(Block, text.size() - at);
            if (buffer.size() > keep) {
                buffer.erase(0, buffer.size() - keep);
            }
            for (std::size_t i = 0; i < take; ++i) {
                buffer += static_cast<char>(table_[static_cast<unsigned char>(text[at + i])]);
            }
            // A place wholly inside the kept bytes is too short to be a match: none counts twice.
            auto from = buffer.cbegin();
            while (true) {
                from = std::search(from, buffer.cend(), searcher_);
                if (from == buffer.cend()) {
                    break;
                }
                ++found;
                ++from;
            }
            at += take;
        }
        return found;
    }

private:
    std::string upper(const std::string& text) const {
        std::string result;
        for (char c : text) {
            result += static_cast<char>(table_[static_cast<unsigned char>(c)]);
        }
        return result;
    }

    search::CaseTable table_;
    std::string needle_;
    std::boyer_moore_horspool_searcher<std::string::const_iterator> searcher_;
};

// One scan of all the bytes with the search's own finder: every place where the needle occurs.
std::size_t countAll(const search::CaseBlindFinder& finder, std::string_view text) {
    std::size_t found = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t place = finder.find(text.substr(at));
        if (place == std::string_view::npos) {
            break;
        }
        ++found;
        at += place + 1;
    }
    return found;
}

const char* const Needles[] = {"zeppelin", "thee", PresentWord};

double seconds(Clock_::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_SearchBook(benchmark::State& state) {
    const std::string word = Needles[state.range(0)];
    const search::CaseTable& table = codePageCaseTable();
    const search::CaseBlindFinder finder(search::needleFor(word), table);
    const BlockScan blockScan(search::needleFor(word), table);
    const std::vector<DiaryEntry>& entries = book();
    const std::string& bytes = bookBytes();
    std::vector<std::int32_t> hits(AppState::ClassicTableSize, 0);

    double searchTime = 0;
    double scanTime = 0;
    double blockTime = 0;
    std::int32_t found = 0;
    for (auto _ : state) {
        const auto start = Clock_::now();
        found = search::findEntries(entries, BookPages, finder, hits);
        const auto searched = Clock_::now();
        benchmark::DoNotOptimize(countAll(finder, bytes));
        const auto scanned = Clock_::now();
        benchmark::DoNotOptimize(blockScan.count(bytes));
        const auto blocked = Clock_::now();
        benchmark::DoNotOptimize(hits.data());
        searchTime += seconds(searched - start);
        scanTime += seconds(scanned - searched);
        blockTime += seconds(blocked - scanned);
        state.SetIterationTime(seconds(searched - start));
    }
    state.counters["hits"] = found;
    state.counters["times_one_scan"] = searchTime / scanTime;
    state.counters["times_bmh_scan"] = searchTime / blockTime;
    state.counters["mb_per_s"] = static_cast<double>(bytes.size()) *
                                 static_cast<double>(state.iterations()) / searchTime / 1e6;
    state.counters["book_mb"] = static_cast<double>(bytes.size()) / 1e6;
    state.SetLabel(word);
}
BENCHMARK(BM_SearchBook)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// ---- End to end, on the real widgets ----

// Runs action once the input box is shown.
void whenInputBoxShown(std::function<void(QInputDialog*)> action) {
    auto* poll = new QTimer;
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QInputDialog*>(top); box != nullptr && box->isVisible()) {
                poll->stop();
                poll->deleteLater();
                action(box);
                return;
            }
        }
    });
    poll->start();
}

// Notes the first paint of the result list's dates once armed, and then hides the list.
class FirstPaint : public QObject {
public:
    bool armed = false;
    Clock_::time_point painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (armed && event->type() == QEvent::Paint) {
            armed = false;
            painted = Clock_::now();
            QTimer::singleShot(0, [] { searchForm()->hide(); });
        }
        return QObject::eventFilter(watched, event);
    }
};

void BM_SearchEndToEnd(benchmark::State& state) {
    constexpr int Pages = 10000;
    resetRun();
    AppState& app = appState();
    app.UserName = "anna";
    app.Entries = makeBook(Pages);
    app.Entries.resize(AppState::ClassicTableSize);
    app.EntryCount = Pages;
    app.CurrentEntry = Pages;

    auto* main = new DiaryMainForm();
    main->DisplaySelectedDate();
    main->show();
    QCoreApplication::processEvents();

    FirstPaint paint;
    Clock_::time_point entered;
    int rows = 0;
    for (auto _ : state) {
        whenInputBoxShown([&](QInputDialog* box) {
            auto* edit = box->findChild<QLineEdit*>();
            edit->setText(QString::fromLatin1(PresentWord));
            paint.armed = true;
            entered = Clock_::now();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier,
                              QStringLiteral("\r"));
            QCoreApplication::sendEvent(edit, &release);
        });
        // The result list is made here, hidden and empty, as the first search would make it.
        if (!searchForm().isLoaded()) {
            searchForm()->DateList->viewport()->installEventFilter(&paint);
        }
        main->MnuSearch_Click();
        state.SetIterationTime(seconds(paint.painted - entered));
        rows = searchForm()->DateList->count();
    }
    state.counters["rows"] = rows;
    searchForm().unload();
    delete main;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    resetRun();
}
BENCHMARK(BM_SearchEndToEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace wrenfold
