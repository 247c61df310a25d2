// The date list of a full book (10,001 pages) on the offscreen screen.
//
// BM_OpenDateList: Go to Date from today's page, as the menu runs it: today's page taken in,
//   both lists emptied and filled, the dialog centred, shown and painted, then hidden (as a
//   double-click hides it) and the page shown again. Arg 0: the dialog is there, hidden, from
//   an earlier use; Arg 1: it was closed with its close box and is created afresh.
// BM_ScrollStep: one step of a list's scroll bar and the repaint it brings, in the open dialog
//   (Arg 0 DateList, Arg 1 MemoList).
// BM_Repaint: a full repaint of both lists with 100 and with 10,001 rows; it should not grow
//   with the rows (nothing is rebuilt per paint).
#include "forms/ListBox.h"
#include "forms/QtClock.h"
#include "storage/AppState.h"
#include "storage/Run.h"
#include "storage/SilentStorageHost.h"
#include "storage/StorageHost.h"
#include "window/DateForm.h"
#include "window/DiaryMainForm.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace wrenfold {
namespace {

constexpr int Pages = AppState::ClassicTableSize;

// Hides the date list once it has painted, as a double-click would; once for each watch().
class HideWhenPainted : public QObject {
public:
    void watch(DateForm& dialog) {
        dialog.MemoList->viewport()->installEventFilter(this);
        dialog_ = &dialog;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && dialog_ != nullptr) {
            QPointer<DateForm> dialog = dialog_;
            dialog_ = nullptr;
            QTimer::singleShot(0, this, [dialog] {
                if (dialog) {
                    dialog->hide();
                }
            });
        }
        return false;
    }

private:
    QPointer<DateForm> dialog_;
};

// The main window shown on a book of count pages, today's page last and shown.
struct Book {
    explicit Book(int count) {
        resetRun();
        appState().UserName = "anna";
        auto clock = std::make_unique<QtClock>(QLocale(QLocale::English, QLocale::UnitedKingdom));
        clock->setToday(QDate(2026, 12, 20));
        installClock(std::move(clock));
        main = std::make_unique<DiaryMainForm>();
        host = std::make_unique<SilentStorageHost>();
        installStorageHost(host.get());
        AppState& state = appState();
        QDate day(1999, 6, 1);
        for (int i = 0; i < count; ++i, day = day.addDays(1)) {
            DiaryEntry& entry = state.Entries[static_cast<std::size_t>(i)];
            entry.DateText =
                QLocale(QLocale::English).toString(day, "dddd, d MMMM yyyy").toStdString();
            entry.Memo = "Memo of page " + std::to_string(i + 1) + ": a walk by the river";
            entry.PageText = "A line of the page.\r\nAnother line.";
        }
        state.EntryCount = count;
        state.CurrentEntry = count;
        main->DisplaySelectedDate();
        main->show();
        QCoreApplication::processEvents();
    }
    ~Book() {
        dateForm().unload();
        installStorageHost(nullptr);
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        resetRun();
    }

    // Go to Date, ended by the watcher once the dialog has painted.
    void openDateList() {
        appState().CurrentEntry = appState().EntryCount;
        watcher.watch(*dateForm());
        main->MnuGotoDate_Click();
    }

    // The dialog shown with its rows, outside a modal wait.
    DateForm& shownDialog() {
        openDateList();
        DateForm& dialog = *dateForm();
        dialog.show();
        QCoreApplication::processEvents();
        return dialog;
    }

    std::unique_ptr<DiaryMainForm> main;
    std::unique_ptr<SilentStorageHost> host;
    HideWhenPainted watcher;
};

void BM_OpenDateList(benchmark::State& state) {
    Book book(Pages);
    const bool fresh = state.range(0) == 1;
    book.openDateList(); // the first opening creates the dialog
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            dateForm().unload();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            state.ResumeTiming();
        }
        book.openDateList();
    }
    if (dateForm()->DateList->count() != Pages || dateForm()->MemoList->count() != Pages) {
        state.SkipWithError("the lists do not hold every page");
    }
    state.SetItemsProcessed(state.iterations() * Pages);
}
BENCHMARK(BM_OpenDateList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ScrollStep(benchmark::State& state) {
    Book book(Pages);
    DateForm& dialog = book.shownDialog();
    forms::ListBox* list = state.range(0) == 0 ? dialog.DateList : dialog.MemoList;
    QScrollBar* bar = list->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = value + 1 > bar->maximum() ? 0 : value + 1;
        bar->setValue(value);
        list->viewport()->repaint();
    }
    state.counters["steps"] = bar->maximum();
}
BENCHMARK(BM_ScrollStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Repaint(benchmark::State& state) {
    Book book(static_cast<int>(state.range(0)));
    DateForm& dialog = book.shownDialog();
    for (auto _ : state) {
        dialog.DateList->viewport()->repaint();
        dialog.MemoList->viewport()->repaint();
    }
}
BENCHMARK(BM_Repaint)->Arg(100)->Arg(Pages)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace wrenfold
