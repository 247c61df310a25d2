// The list box with a diary's worth of rows: filling it one row at a time (as the date list
// does) and at once, and what a repaint and a scroll cost once it is full.
#include "forms/ListBox.h"

#include <QApplication>
#include <QScrollBar>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using wrenfold::forms::ListBox;

constexpr int Rows = 10001;

std::vector<std::string> dates(int count) {
    std::vector<std::string> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        rows.push_back("Saturday, 20 December 2026 #" + std::to_string(i));
    }
    return rows;
}

// A shown window with one list of the date list's size (161 x 392 pixels).
struct Shown {
    explicit Shown(int columns) : window(std::make_unique<QWidget>()) {
        window->resize(400, 420);
        list = new ListBox(window.get());
        list->setGeometry(0, 0, 161, 392);
        list->setColumns(columns);
        window->show();
        QCoreApplication::processEvents();
    }
    // Lets the list lay its rows out, as the event loop does.
    void settle() const {
        (void)list->visualRect(list->model()->index(list->count() - 1, 0));
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    ListBox* list = nullptr;
};

void BM_FillRowByRow(benchmark::State& state) {
    Shown shown(static_cast<int>(state.range(0)));
    const std::vector<std::string> rows = dates(Rows);
    for (auto _ : state) {
        shown.list->clear();
        for (const std::string& row : rows) {
            shown.list->addItem(row);
        }
        shown.settle();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_FillRowByRow)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_FillAtOnce(benchmark::State& state) {
    Shown shown(static_cast<int>(state.range(0)));
    const std::vector<std::string> rows = dates(Rows);
    for (auto _ : state) {
        shown.list->clear();
        shown.list->addItems(rows);
        shown.settle();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_FillAtOnce)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A full repaint; its cost should not grow with the number of rows.
void BM_Repaint(benchmark::State& state) {
    Shown shown(static_cast<int>(state.range(0)));
    shown.list->addItems(dates(static_cast<int>(state.range(1))));
    shown.settle();
    for (auto _ : state) {
        shown.list->viewport()->repaint();
    }
}
BENCHMARK(BM_Repaint)
    ->Args({1, 100})
    ->Args({1, Rows})
    ->Args({2, 100})
    ->Args({2, Rows})
    ->Unit(benchmark::kMicrosecond);

// One step of the scroll bar and the repaint it brings.
void BM_ScrollStep(benchmark::State& state) {
    Shown shown(static_cast<int>(state.range(0)));
    shown.list->addItems(dates(Rows));
    shown.settle();
    QScrollBar* bar = shown.list->columns() == 2 ? shown.list->horizontalScrollBar()
                                                 : shown.list->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = value + 1 > bar->maximum() ? 0 : value + 1;
        bar->setValue(value);
        shown.list->viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollStep)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Selecting a far row from code, as a mirrored list does, with the scroll it brings.
void BM_SelectFarRow(benchmark::State& state) {
    Shown shown(static_cast<int>(state.range(0)));
    shown.list->addItems(dates(Rows));
    shown.settle();
    int row = 0;
    for (auto _ : state) {
        row = (row + 4999) % Rows;
        shown.list->setSelectedRow(row);
        shown.list->viewport()->repaint();
    }
}
BENCHMARK(BM_SelectFarRow)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
