// The long date form is taken of every page's date at every save: 10,000 calls for a diary of
// 10,000 pages. A first save after start reads every text afresh; later saves find them known.
// BM_IsToday: the start-up load's one look at the last page's date, on a fresh clock: in this
// locale's long form, and in another locale's (which looks among every locale's forms of today).
#include "forms/QtClock.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr int Pages = 10000;

const QLocale UnitedStates(QStringLiteral("en_US"));

std::vector<std::string> texts(const QString& format) {
    std::vector<std::string> result;
    result.reserve(Pages);
    for (int i = 0; i < Pages; ++i) {
        const QDate day = QDate(1999, 1, 1).addDays(i);
        result.push_back(UnitedStates.toString(day, format).toStdString());
    }
    return result;
}

// One iteration is a whole save: every page's date once, on a clock that knows none of them.
void saveOnFreshClock(benchmark::State& state, const std::vector<std::string>& pages) {
    for (auto _ : state) {
        state.PauseTiming();
        auto clock = std::make_unique<wrenfold::QtClock>(UnitedStates);
        state.ResumeTiming();
        for (const std::string& page : pages) {
            benchmark::DoNotOptimize(clock->longDateForm(page));
        }
        state.PauseTiming();
        clock.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pages.size()));
}

void BM_FirstSave_LongForm(benchmark::State& state) {
    saveOnFreshClock(state, texts(UnitedStates.dateFormat(QLocale::LongFormat)));
}
BENCHMARK(BM_FirstSave_LongForm)->Unit(benchmark::kMillisecond);

void BM_FirstSave_PaddedDay(benchmark::State& state) {
    saveOnFreshClock(state, texts(QStringLiteral("dddd, MMMM dd, yyyy")));
}
BENCHMARK(BM_FirstSave_PaddedDay)->Unit(benchmark::kMillisecond);

void BM_FirstSave_ShortForm(benchmark::State& state) {
    saveOnFreshClock(state, texts(QStringLiteral("M/d/yyyy")));
}
BENCHMARK(BM_FirstSave_ShortForm)->Unit(benchmark::kMillisecond);

void BM_FirstSave_NoDates(benchmark::State& state) {
    std::vector<std::string> pages;
    for (int i = 0; i < Pages; ++i) {
        pages.push_back("Page " + std::to_string(i) + " of the old diary");
    }
    saveOnFreshClock(state, pages);
}
BENCHMARK(BM_FirstSave_NoDates)->Unit(benchmark::kMillisecond);

// Later saves on the same clock.
void BM_LaterSave_LongForm(benchmark::State& state) {
    const std::vector<std::string> pages = texts(UnitedStates.dateFormat(QLocale::LongFormat));
    wrenfold::QtClock clock(UnitedStates);
    for (const std::string& page : pages) {
        benchmark::DoNotOptimize(clock.longDateForm(page));
    }
    for (auto _ : state) {
        for (const std::string& page : pages) {
            benchmark::DoNotOptimize(clock.longDateForm(page));
        }
    }
    state.SetItemsProcessed(state.iterations() * Pages);
}
BENCHMARK(BM_LaterSave_LongForm)->Unit(benchmark::kMillisecond);

// Reading alone, without the conversion from UTF-8 and without what the clock knows.
void readEach(benchmark::State& state, const QString& format) {
    std::vector<QString> pages;
    for (int i = 0; i < Pages; ++i) {
        pages.push_back(UnitedStates.toString(QDate(1999, 1, 1).addDays(i), format));
    }
    const wrenfold::QtClock clock(UnitedStates);
    for (auto _ : state) {
        for (const QString& page : pages) {
            benchmark::DoNotOptimize(clock.readDate(page));
        }
    }
    state.SetItemsProcessed(state.iterations() * Pages);
}

void BM_ReadDate_LongForm(benchmark::State& state) {
    readEach(state, UnitedStates.dateFormat(QLocale::LongFormat));
}
BENCHMARK(BM_ReadDate_LongForm)->Unit(benchmark::kMillisecond);

void BM_ReadDate_WithoutWeekday(benchmark::State& state) {
    readEach(state, QStringLiteral("MMMM d, yyyy"));
}
BENCHMARK(BM_ReadDate_WithoutWeekday)->Unit(benchmark::kMillisecond);

void BM_IsToday(benchmark::State& state) {
    const QDate today(2026, 12, 24);
    const QLocale writer = state.range(0) == 0 ? UnitedStates : QLocale(QStringLiteral("ja_JP"));
    const std::string text = writer.toString(today, QLocale::LongFormat).toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        auto clock = std::make_unique<wrenfold::QtClock>(UnitedStates);
        clock->setToday(today);
        state.ResumeTiming();
        benchmark::DoNotOptimize(clock->isToday(text));
        state.PauseTiming();
        clock.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IsToday)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LongDateToday(benchmark::State& state) {
    wrenfold::QtClock clock(UnitedStates);
    for (auto _ : state) {
        benchmark::DoNotOptimize(clock.longDateToday());
    }
}
BENCHMARK(BM_LongDateToday);

} // namespace
