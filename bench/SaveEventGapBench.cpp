// How long the window goes without handling an event while an autosave writes the diary.
//
// The program's own autosave (the timer's tick, with the preferences dialog's minutes box at 0
// so that every tick is due) saves an enciphered diary of 10,000 or 100,000 pages of about
// 2.3 KB each, every page of another day, through the machine's file system, the program's
// clock and its event pump. Meanwhile a timer of 2 ms stands for the key echo and the window
// manager's pings: it runs whenever the window's thread handles events.
// Counters:
//   max_gap_ms   the longest time without a handled event from the tick's start to its end
//                (the first and last gaps count from the start and to the end); the worst of
//                the iterations
//   save_ms      the tick's time, the fastest of the iterations
//   events       events handled during the slowest iteration's save
//   file_mb      the diary file's size
// BM_SealedSaveEventGap: the same book in the sealed form, saved with the key kept from the
// first save (the program's own key derivation parameters), the same counters.
#include "forms/Form.h"
#include "forms/Program.h"
#include "forms/QtClock.h"
#include "forms/TextBox.h"
#include "lifecycle/Closing.h"
#include "settings/PrefForm.h"
#include "storage/AppState.h"
#include "storage/DiaryFile.h"
#include "storage/DiaryFormat.h"
#include "storage/Run.h"
#include "storage/SealedDiary.h"
#include "storage/SilentStorageHost.h"
#include "system/PosixFileSystem.h"

#include "support/QuietHost.h"
#include "support/ScratchFolder.h"
#include "support/StandInMainWindow.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace wrenfold {

namespace {

using Clock_ = std::chrono::steady_clock;

using bench::QuietHost;

const std::string& folder() {
    return bench::scratchFolder("wrenfold-bench-gap");
}

// About 2.3 KB: 23 lines of 100 bytes.
std::string pageText(std::size_t n) {
    std::string page;
    for (int line = 0; line < 23; ++line) {
        page += "Entry " + std::to_string(n) + ", line " + std::to_string(line) +
                ": the quick brown fox jumps over the lazy dog, and the diary grows. ";
        page.resize(page.size() + 98 - page.size() % 100, 'x');
        page += "\r\n";
    }
    page.resize(page.size() - 2);
    return page;
}

// The enciphered diary of so many pages, one a day up to yesterday, dated in the program's
// own long date form.
std::string makeDiary(std::int64_t pages, QtClock& clock) {
    std::vector<DiaryEntry> book;
    book.reserve(static_cast<std::size_t>(pages));
    const QDate today = QDate::currentDate();
    for (std::int64_t i = 0; i < pages; ++i) {
        const QDate day = today.addDays(i - pages);
        book.push_back({pageText(static_cast<std::size_t>(i)),
                        clock.longDateForm(day.toString(Qt::ISODate).toStdString()),
                        "memo of page " + std::to_string(i + 1)});
    }
    std::string bytes;
    WriteDiary(book, true, {}, bytes);
    return bytes;
}

// The handled events: the timer notes when it runs.
struct EventLog {
    std::vector<Clock_::time_point> times;
    void note() { times.push_back(Clock_::now()); }
};

double ms(Clock_::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void saveEventGap(benchmark::State& state, bool sealing) {
    const std::int64_t pages = state.range(0);
    resetRun();
    forms::installEventPump();
    auto clock = std::make_unique<QtClock>();
    QtClock& qtClock = *clock;
    installClock(std::move(clock));
    QuietHost host;
    installStorageHost(&host);

    AppState& app = appState();
    app.UserName = "bench";
    app.DiaryPath = folder() + "/bench.dry";
    app.PrefsPath = folder() + "/bench.prf";
    app.TempPath = folder() + "/temp.tmp";
    std::filesystem::remove_all(folder() + "/backups");
    {
        const std::string bytes = makeDiary(pages, qtClock);
        state.counters["file_mb"] = static_cast<double>(bytes.size()) / 1e6;
        PosixFileSystem files;
        if (!files.replaceFileAtomically(app.DiaryPath, bytes)) {
            std::abort();
        }
    }
    app.StoredEntryCount = static_cast<std::int32_t>(pages);
    if (!LoadDiaryFile(storage(), true, app.CurrentEntry).messages.empty()) {
        std::abort();
    }
    // What the end of the start-up load takes from the cipher choice; the preferences file it
    // writes is not part of what is measured.
    app.EncipherOn = true;
    app.Changed = true;
    if (sealing) {
        // The first save below seals it, making the key that the measured saves keep.
        run().keyring.password = SecretBytes::copyOf("bench password");
        app.SealOn = true;
    }

    // The tick's main window, and the minutes box that makes every tick due.
    bench::StandInMainWindow main(ShownPage{"today's memo", pageText(0)});
    prefForm()->BackupPeriodText->setText(QStringLiteral("0"));

    EventLog log;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(2);
    QObject::connect(&timer, &QTimer::timeout, [&] { log.note(); });
    timer.start();

    // A first save keeps the day's version and fills the clock's store of dates; the next
    // saves of the day are the ones an autosave makes.
    autosaveTick(main);

    double worstGap = 0;
    double fastest = 1e30;
    std::size_t events = 0;
    for (auto _ : state) {
        // The timer runs for a while before the tick, as in a window in use.
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 20) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        log.times.clear();
        log.times.reserve(4096);
        const auto start = Clock_::now();
        autosaveTick(main);
        const auto end = Clock_::now();
        double gap = 0;
        auto last = start;
        for (const auto at : log.times) {
            gap = std::max(gap, ms(at - last));
            last = at;
        }
        gap = std::max(gap, ms(end - last));
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        fastest = std::min(fastest, ms(end - start));
        if (gap >= worstGap) {
            worstGap = gap;
            events = log.times.size();
        }
    }
    timer.stop();
    state.counters["max_gap_ms"] = worstGap;
    state.counters["save_ms"] = fastest;
    state.counters["events"] = static_cast<double>(events);
    if (sealing && !run().store.DiarySealed) {
        state.SkipWithError("the diary was not sealed");
    }

    prefForm().unload();
    installStorageHost(nullptr);
    resetRun();
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder());
}

void BM_SaveEventGap(benchmark::State& state) {
    saveEventGap(state, false);
}

void BM_SealedSaveEventGap(benchmark::State& state) {
    saveEventGap(state, true);
}

BENCHMARK(BM_SealedSaveEventGap)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SaveEventGap)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

} // namespace wrenfold
