// The Search command on a diary of 10,001 pages of about 3 KB each (about 30 MB).
//
// BM_SearchBook: searching every page text and memo of the book for one word, against scans of
// the same bytes laid end to end in one buffer (each finding every place of the word to the end
// of the buffer), timed in the same iterations:
//   times_scan      the search's time over one case-blind scan done the well-known fast way: the
//                   buffer folded beforehand by this benchmark's own plain folding (plainFold
//                   below, no code of the program's), then a plain byte search for the needle
//                   folded alike, which knows nothing of case: the faster of glibc's memmem and
//                   std::boyer_moore_horspool_searcher
//   times_own_scan  the search's time over one scan of the buffer by the search's own finder
//   mb_per_s        the search's speed over the book's bytes
// Books (mixed): 0 Latin text (ASCII with a few accented words), 1 mixed text (every fifth page in
// Cyrillic or Greek, alternately). Words (word): 0 "zeppelin" on no page, 1 "thee" on no page (but
// "the", "then", "they", "that" are everywhere, so many places pass the first look),
// 2 "lighthouse" on 100 of the pages; in the mixed book also 3 "МАЯК" (on 100 Cyrillic pages as
// "маяк") and 4 "ΦΑΡΟΣ" (on 100 Greek pages as "φαρος", with its final sigma).
//
// BM_SearchEndToEnd: the real main window and result list on Qt's offscreen platform, a book of
// 10,000 pages with "lighthouse" on 100 of them: from Enter in the input box to the result list
// painted with its 100 rows.
#include "forms/ListBox.h"
#include "forms/QtClock.h"
#include "storage/AppState.h"
#include "storage/PageSearch.h"
#include "storage/Run.h"
#include "window/DiaryMainForm.h"
#include "window/SearchCase.h"
#include "window/SearchForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace wrenfold {
namespace {

using Clock_ = std::chrono::steady_clock;

constexpr int BookPages = 10001;
constexpr std::size_t PageBytes = 3000;
constexpr int PagesWithTheWord = 100;
constexpr const char* PresentWord = "lighthouse";

const char* const LatinWords[] = {
    "the",   "morning", "was",  "grey",    "and",     "garden", "wet",    "after",   "rain",
    "we",    "walked",  "to",   "harbour", "talked",  "about",  "summer", "letters", "from",
    "home",  "arrived", "late", "again",   "tonight", "that",   "then",   "they",    "there",
    "three", "café",    "été",  "naïve",   "Größe",   "Anna",   "Tom",    "I",       "said",
    "it",    "is",      "a",    "long",    "day",     "of",     "work",   "sea",
};

const char* const CyrillicWords[] = {
    "утро", "было", "серым",  "и",      "сад",      "мокрым", "после",  "дождя",
    "мы",   "шли",  "к",      "гавани", "говорили", "о",      "лете",   "письма",
    "из",   "дома", "пришли", "поздно", "снова",    "Анна",   "Том",    "сказал",
    "что",  "день", "долгий", "работы", "море",     "ВЕТЕР",  "Москва", "ночью",
};

const char* const GreekWords[] = {
    "το",   "πρωι",      "ηταν",     "γκριζο", "και",      "ο",     "κηπος",  "βρεγμενος",
    "μετα", "τη",        "βροχη",    "εμεις",  "πηγαμε",   "στο",   "λιμανι", "μιλησαμε",
    "για",  "καλοκαιρι", "γραμματα", "απο",    "σπιτι",    "αργα",  "παλι",   "Αννα",
    "ειπε", "μερα",      "θαλασσα",  "ΑΝΕΜΟΣ", "δουλειας", "νυχτα",
};

enum class Script { Latin, Cyrillic, Greek };

std::span<const char* const> wordsOf(Script script) {
    switch (script) {
    case Script::Cyrillic:
        return CyrillicWords;
    case Script::Greek:
        return GreekWords;
    case Script::Latin:
        break;
    }
    return LatinWords;
}

std::string pageText(std::mt19937& random, std::span<const char* const> words) {
    std::string text;
    text.reserve(PageBytes + 100);
    int inLine = 0;
    while (text.size() < PageBytes) {
        text += words[random() % words.size()];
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

void insertWord(std::string& text, const std::string& word) {
    const std::size_t blank = text.find(' ', text.size() / 2);
    text.insert(blank, " " + word);
}

// The book, with the present word in the middle of every hundredth page's text. In the mixed
// book every fifth page is Cyrillic or Greek, and every tenth of those holds the script's word.
std::vector<DiaryEntry> makeBook(int pages, bool mixed = false) {
    std::mt19937 random(20240305);
    std::vector<DiaryEntry> book(static_cast<std::size_t>(pages));
    int withWord = 0;
    for (int i = 0; i < pages; ++i) {
        DiaryEntry& entry = book[static_cast<std::size_t>(i)];
        Script script = Script::Latin;
        if (mixed && i % 5 == 2) {
            script = i % 10 == 2 ? Script::Cyrillic : Script::Greek;
        }
        const std::span<const char* const> words = wordsOf(script);
        entry.PageText = pageText(random, words);
        entry.DateText = "Tuesday, 5 March 2024 #" + std::to_string(i + 1);
        entry.Memo =
            std::string(words[random() % words.size()]) + " " + words[random() % words.size()];
        if (i % (pages / PagesWithTheWord) == 50 && withWord < PagesWithTheWord) {
            insertWord(entry.PageText, PresentWord);
            ++withWord;
        }
        if (script == Script::Cyrillic && i % 100 == 2) {
            insertWord(entry.PageText, "маяк");
        } else if (script == Script::Greek && i % 100 == 7) {
            insertWord(entry.PageText, "φαρος");
        }
    }
    return book;
}

const std::vector<DiaryEntry>& book(bool mixed) {
    static const std::vector<DiaryEntry> latin = makeBook(BookPages);
    static const std::vector<DiaryEntry> mixedBook = makeBook(BookPages, true);
    return mixed ? mixedBook : latin;
}

// The same bytes end to end: every page text, then its memo.
std::string bytesOf(const std::vector<DiaryEntry>& entries) {
    std::string all;
    for (const DiaryEntry& entry : entries) {
        all += entry.PageText;
        all += entry.Memo;
    }
    return all;
}

// The text in lower case, the plain way and byte for byte the same length: ASCII capitals,
// and the capitals of Latin-1, Greek and Cyrillic in two-byte UTF-8 (the final sigma as sigma).
std::string plainFold(std::string_view text) {
    std::string folded(text);
    for (std::size_t i = 0; i < folded.size(); ++i) {
        const auto c = static_cast<unsigned char>(folded[i]);
        if (c >= 'A' && c <= 'Z') {
            folded[i] = static_cast<char>(c + 32);
        } else if (c >= 0xC0 && c < 0xE0 && i + 1 < folded.size()) {
            unsigned code =
                ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(folded[i + 1]) & 0x3Fu);
            if ((code >= 0xC0 && code <= 0xDE && code != 0xD7) ||
                (code >= 0x391 && code <= 0x3A9) || (code >= 0x410 && code <= 0x42F)) {
                code += 0x20;
            } else if (code >= 0x400 && code <= 0x40F) {
                code += 0x50;
            } else if (code == 0x3C2) {
                code = 0x3C3;
            }
            folded[i] = static_cast<char>(0xC0 | (code >> 6));
            folded[i + 1] = static_cast<char>(0x80 | (code & 0x3F));
            ++i;
        }
    }
    return folded;
}

// The number of places of needle in bytes, by memmem.
std::size_t countBytes(std::string_view bytes, std::string_view needle) {
    std::size_t found = 0;
    const char* at = bytes.data();
    const char* const end = bytes.data() + bytes.size();
    while (true) {
        const void* place =
            memmem(at, static_cast<std::size_t>(end - at), needle.data(), needle.size());
        if (place == nullptr) {
            return found;
        }
        ++found;
        at = static_cast<const char*>(place) + 1;
    }
}

// The number of places of needle in bytes, by Boyer-Moore-Horspool.
std::size_t countHorspool(std::string_view bytes, std::string_view needle) {
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    std::size_t found = 0;
    auto at = bytes.begin();
    while (true) {
        const auto place = std::search(at, bytes.end(), searcher);
        if (place == bytes.end()) {
            return found;
        }
        ++found;
        at = place + 1;
    }
}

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

const char* const Needles[] = {"zeppelin", "thee", PresentWord, "МАЯК", "ΦΑΡΟΣ"};

double seconds(Clock_::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_SearchBook(benchmark::State& state) {
    const bool mixed = state.range(0) == 1;
    const std::string word = Needles[state.range(1)];
    const search::CaseFolding& folding = unicodeCaseFolding();
    const search::CaseBlindFinder finder(search::needleFor(word), folding);
    const std::vector<DiaryEntry>& entries = book(mixed);
    const std::string bytes = bytesOf(entries);
    const std::string folded = plainFold(bytes);
    const std::string foldedNeedle = plainFold(word);
    std::vector<std::int32_t> hits(AppState::ClassicTableSize, 0);

    double searchTime = 0;
    double memmemTime = 0;
    double horspoolTime = 0;
    double ownTime = 0;
    std::int32_t found = 0;
    for (auto _ : state) {
        const auto start = Clock_::now();
        found = search::findEntries(entries, BookPages, finder, hits);
        const auto searched = Clock_::now();
        benchmark::DoNotOptimize(countBytes(folded, foldedNeedle));
        const auto memmemDone = Clock_::now();
        benchmark::DoNotOptimize(countHorspool(folded, foldedNeedle));
        const auto horspoolDone = Clock_::now();
        benchmark::DoNotOptimize(countAll(finder, bytes));
        const auto owned = Clock_::now();
        benchmark::DoNotOptimize(hits.data());
        searchTime += seconds(searched - start);
        memmemTime += seconds(memmemDone - searched);
        horspoolTime += seconds(horspoolDone - memmemDone);
        ownTime += seconds(owned - horspoolDone);
        state.SetIterationTime(seconds(searched - start));
    }
    state.counters["hits"] = found;
    state.counters["times_scan"] = searchTime / std::min(memmemTime, horspoolTime);
    state.counters["times_own_scan"] = searchTime / ownTime;
    state.counters["mb_per_s"] = static_cast<double>(bytes.size()) *
                                 static_cast<double>(state.iterations()) / searchTime / 1e6;
    state.counters["book_mb"] = static_cast<double>(bytes.size()) / 1e6;
    state.SetLabel((mixed ? "mixed " : "latin ") + word);
}
BENCHMARK(BM_SearchBook)
    ->ArgNames({"mixed", "word"})
    ->ArgsProduct({{0}, {0, 1, 2}})
    ->ArgsProduct({{1}, {0, 1, 2, 3, 4}})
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
    installClock(std::make_unique<QtClock>());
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

// An empty frameless window of the result list's size with two empty lists (the dates and the
// memos), shown until the first paint of the first list.
double emptyListFirstPaint(const QSize& size) {
    auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    window->resize(size);
    auto* dates = new QListWidget(window.get());
    auto* memos = new QListWidget(window.get());
    dates->setGeometry(0, 0, size.width() / 2, size.height());
    memos->setGeometry(size.width() / 2, 0, size.width() - size.width() / 2, size.height());
    FirstPaint paint;
    dates->viewport()->installEventFilter(&paint);
    paint.armed = true;
    const auto start = Clock_::now();
    window->show();
    QElapsedTimer waited;
    waited.start();
    while (paint.armed) {
        if (waited.elapsed() > 60000) {
            std::abort();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double time = seconds(paint.painted - start);
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return time;
}

// BM_RareWordToResultsOnX, on an X server (QT_QPA_PLATFORM=xcb; scripts/bench.sh runs this
// program a second time on Xvfb, without a window manager): the same search as
// BM_SearchEndToEnd, a rare word (on 100 of 10,000 pages), from Enter in the input box to the
// result list painted, against the plain way of the same: the book's bytes end to end, folded
// beforehand, scanned for the folded word (the faster of memmem and Boyer-Moore-Horspool), and
// an empty window with two empty lists of the result list's size shown there until its first
// paint. Each is timed in every iteration, the fastest of each kept. Counters:
//   seconds          Enter to the result list painted (the fastest)
//   limit_seconds    scan_ms + empty_list_ms
//   ratio_to_limit   seconds / limit_seconds
void BM_RareWordToResultsOnX(benchmark::State& state) {
    constexpr int Pages = 10000;
    resetRun();
    installClock(std::make_unique<QtClock>());
    AppState& app = appState();
    app.UserName = "anna";
    app.Entries = makeBook(Pages);
    const std::string folded = plainFold(bytesOf(app.Entries));
    const std::string needle = plainFold(PresentWord);
    app.Entries.resize(AppState::ClassicTableSize);
    app.EntryCount = Pages;
    app.CurrentEntry = Pages;

    auto* main = new DiaryMainForm();
    main->DisplaySelectedDate();
    main->show();
    QCoreApplication::processEvents();

    FirstPaint paint;
    double best = 1e30;
    double scan = 1e30;
    double empty = 1e30;
    int rows = 0;
    bool warmed = false;
    for (auto _ : state) {
        for (bool again = !warmed; true; again = false) {
            Clock_::time_point entered;
            whenInputBoxShown([&](QInputDialog* box) {
                auto* edit = box->findChild<QLineEdit*>();
                edit->setText(QString::fromLatin1(PresentWord));
                paint.armed = true;
                entered = Clock_::now();
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                                QStringLiteral("\r"));
                QCoreApplication::sendEvent(edit, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier,
                                  QStringLiteral("\r"));
                QCoreApplication::sendEvent(edit, &release);
            });
            if (!searchForm().isLoaded()) {
                searchForm()->DateList->viewport()->installEventFilter(&paint);
            }
            main->MnuSearch_Click();
            const double time = seconds(paint.painted - entered);
            const auto scanned = Clock_::now();
            const std::size_t places = countBytes(folded, needle);
            const auto memmemDone = Clock_::now();
            benchmark::DoNotOptimize(countHorspool(folded, needle));
            const double scanTime =
                std::min(seconds(memmemDone - scanned), seconds(Clock_::now() - memmemDone));
            const double emptyTime = emptyListFirstPaint(searchForm()->size());
            rows = searchForm()->DateList->count();
            if (places != PagesWithTheWord || rows != PagesWithTheWord) {
                std::abort();
            }
            warmed = true;
            if (!again) {
                state.SetIterationTime(time);
                best = std::min(best, time);
                scan = std::min(scan, scanTime);
                empty = std::min(empty, emptyTime);
                break;
            }
        }
    }
    state.counters["rows"] = rows;
    state.counters["seconds"] = best;
    state.counters["scan_ms"] = scan * 1000;
    state.counters["empty_list_ms"] = empty * 1000;
    state.counters["limit_seconds"] = scan + empty;
    state.counters["ratio_to_limit"] = best / (scan + empty);
    searchForm().unload();
    delete main;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    resetRun();
}

const bool registeredOnX = [] {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && std::string(platform) == "xcb") {
        benchmark::RegisterBenchmark("BM_RareWordToResultsOnX", BM_RareWordToResultsOnX)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
    }
    return true;
}();

} // namespace
} // namespace wrenfold
