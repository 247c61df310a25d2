// Loading and saving the diary file, against reading and writing the same bytes plainly.
//
// Diaries of 1,000 and 10,001 pages of about 3 KB each (30 lines), plain and enciphered, in
// Latin letters alone (the classic form, in the code page) or with every fifth page in Cyrillic
// and Greek (the same form in UTF-8, with the byte order mark).
// Counters:
//   times_read_lines   the load's time over reading the same file plainly (read(2)), splitting
//                      its lines and, when enciphered, deciphering each one character at a
//                      time (support/PlainReference.h: no code of the program's)
//   times_write_flush  the save's time over writing the same bytes plainly to a new file,
//                      flushing it, renaming it over the old one and flushing the folder, once
//   times_1000_pages   this size's time over the 1,000-page diary's (linear: about 10 at 10,001
//                      pages, 1 at 1,000); both warmed and timed alike, in turn in each iteration
//   book_per_file_byte the heap the loaded book holds, over the file's size
//   max_pump_gap_ms    the longest time between two runs of the event handler during a load
// BM_BuildBytes shows how much of a save is the building of the file's bytes.
// BM_DayBackup: the first save of a day, which keeps the diary file as it was in the backups
// folder, by a hard link (linked 1) or, where links fail, by a copy (linked 0):
//   extra_ms           the first save's time over a later save's the same day
//   extra_copies       that, in writings of the file's bytes (with a flush)
//   keep_ms            keeping the version alone (linking or copying, and thinning)
//   keep_copies        that, in writings of the file's bytes
#include "storage/AppState.h"
#include "storage/Backups.h"
#include "storage/DiaryFile.h"
#include "storage/DiaryFormat.h"
#include "storage/SilentStorageHost.h"
#include "storage/StorageHost.h"
#include "system/Clock.h"
#include "system/EventPump.h"
#include "system/ForwardingFileSystem.h"
#include "system/PosixFileSystem.h"

#include "support/PlainReference.h"
#include "support/QuietHost.h"
#include "support/ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <map>
#include <string>
#include <tuple>

namespace wrenfold {

namespace {

using Clock_ = std::chrono::steady_clock;

using bench::QuietHost;

// The first half of a start-up load; nothing in it may fail, so it has nothing to tell.
void load(StorageContext& context) {
    if (!LoadDiaryFile(context, true, context.state.CurrentEntry).messages.empty()) {
        std::abort();
    }
}

class SetClock final : public Clock {
public:
    std::string longDateToday() override { return "Tuesday, 5 March 2024"; }
    std::string longDateForm(const std::string& text) override { return text; }
    // The day of the kept versions; the next day at each call of nextDay.
    std::string isoDateToday() override { return iso_; }
    void nextDay() {
        const std::chrono::year_month_day date{std::chrono::sys_days{day_} + std::chrono::days{1}};
        day_ = std::chrono::sys_days{date};
        char text[48];
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
        iso_ = text;
    }

private:
    std::chrono::sys_days day_{std::chrono::year{2024} / 3 / 5};
    std::string iso_ = "2024-03-05";
};

const std::string& folder() {
    return bench::scratchFolder("wrenfold-bench");
}

// Every fifth page of a mixed diary is in Cyrillic and Greek.
bool otherScripts(std::size_t n, bool mixed) {
    return mixed && n % 5 == 0;
}

std::string pageText(std::size_t n, bool mixed = false) {
    std::string page;
    for (int line = 0; line < 30; ++line) {
        page += "Entry " + std::to_string(n) + ", line " + std::to_string(line) +
                (otherScripts(n, mixed)
                     ? ": съешь же ещё этих мягких булок, ξεσκεπάζω την ψυχοφθόρα. "
                     : ": the quick brown fox jumps over the lazy dog, and the diary grows. ");
        page.resize(page.size() + 98 - page.size() % 100, 'x');
        page += "\r\n";
    }
    page.resize(page.size() - 2);
    return page;
}

// The diary file of so many pages in one form, written once.
const std::string& diaryPath(std::int64_t pages, bool enciphered, bool mixed) {
    static std::map<std::tuple<std::int64_t, bool, bool>, std::string> made;
    auto& path = made[{pages, enciphered, mixed}];
    if (path.empty()) {
        std::vector<DiaryEntry> book;
        for (std::int64_t i = 0; i < pages; ++i) {
            const auto n = static_cast<std::size_t>(i);
            book.push_back({pageText(n, mixed), "Monday, 4 March 2024",
                            (otherScripts(n, mixed) ? "заметка σελίδας " : "memo of page ") +
                                std::to_string(i + 1)});
        }
        std::string bytes;
        WriteDiary(book, enciphered, {}, bytes);
        path = folder() + "/diary-" + std::to_string(pages) + (enciphered ? "-enc" : "-plain") +
               (mixed ? "-mixed" : "");
        PosixFileSystem files;
        if (!files.replaceFileAtomically(path, bytes)) {
            std::abort();
        }
    }
    return path;
}

double seconds(Clock_::duration d) {
    return std::chrono::duration<double>(d).count();
}

template <typename F> double fastest(int runs, F&& run) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock_::now();
        run();
        best = std::min(best, seconds(Clock_::now() - start));
    }
    return best;
}

std::size_t heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The event handler during a load: notes the longest gap between two of its runs.
Clock_::time_point g_lastPump;
double g_maxGap = 0;
void notePump() {
    const auto now = Clock_::now();
    g_maxGap = std::max(g_maxGap, seconds(now - g_lastPump));
    g_lastPump = now;
}

struct LoadRun {
    double time = 0;
    std::size_t bookBytes = 0;
    double maxGap = 0;
};

LoadRun loadOnce(const std::string& path) {
    PosixFileSystem files;
    SetClock clock;
    QuietHost host;
    LoadRun run;
    {
        auto state = std::make_unique<AppState>();
        state->DiaryPath = path;
        state->TempPath = folder() + "/temp.tmp";
        state->StoredEntryCount = 10001;
        StorageContext context{*state, files, clock, host};
        const std::size_t before = heapInUse();
        g_maxGap = 0;
        pump::setHandler(&notePump);
        const auto start = Clock_::now();
        g_lastPump = start;
        load(context);
        const auto end = Clock_::now();
        notePump();
        pump::setHandler(nullptr);
        run.time = seconds(end - start);
        run.bookBytes = heapInUse() - before;
        run.maxGap = g_maxGap;
    }
    return run;
}

void BM_ReadLines(benchmark::State& state) {
    const bool enciphered = state.range(1) != 0;
    const auto& path = diaryPath(state.range(0), enciphered, state.range(2) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::plain::readLines(path, enciphered));
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// Times the measured run against its references the same way: each warmed by a run first,
// then run once in every iteration, in turn (so that a change in the machine's load meets all
// of them alike), and the fastest of each kept.
struct Fastest {
    double measured = 1e30;
    double small = 1e30;    // the 1,000-page diary's
    double baseline = 1e30; // the plain reading or writing of the same bytes
};

void keepFastest(double& best, double time) {
    best = std::min(best, time);
}

void BM_Load(benchmark::State& state) {
    const std::int64_t pages = state.range(0);
    const bool enciphered = state.range(1) != 0;
    const bool mixed = state.range(2) != 0;
    const auto& path = diaryPath(pages, enciphered, mixed);
    const auto& smallPath = diaryPath(1000, enciphered, mixed);
    const auto timeReadLines = [&] {
        const auto start = Clock_::now();
        benchmark::DoNotOptimize(bench::plain::readLines(path, enciphered));
        return seconds(Clock_::now() - start);
    };
    timeReadLines();
    loadOnce(smallPath);
    loadOnce(path);
    Fastest times;
    LoadRun last;
    for (auto _ : state) {
        keepFastest(times.baseline, timeReadLines());
        keepFastest(times.small, loadOnce(smallPath).time);
        last = loadOnce(path);
        state.SetIterationTime(last.time);
        keepFastest(times.measured, last.time);
    }
    const double best = times.measured;
    const double baseline = times.baseline;
    const double small = times.small;
    const auto size = static_cast<double>(std::filesystem::file_size(path));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
    state.counters["times_read_lines"] = best / baseline;
    state.counters["times_1000_pages"] = best / small;
    state.counters["book_per_file_byte"] = static_cast<double>(last.bookBytes) / size;
    state.counters["max_pump_gap_ms"] = last.maxGap * 1000;
}

// The machine's file system, with hard links refused on request (as on a file system
// without them).
class LinkChoice final : public ForwardingFileSystem {
public:
    LinkChoice() : ForwardingFileSystem(real_) {}

    bool links = true;

    Status linkFile(const std::string& from, const std::string& to) override {
        return links ? ForwardingFileSystem::linkFile(from, to) : Status::failure("no links here");
    }

private:
    PosixFileSystem real_;
};

// A loaded book, ready to be saved again and again.
struct Saver {
    LinkChoice files;
    SetClock clock;
    QuietHost host;
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    StorageContext context{*state, files, clock, host};
    ShownPage shown{"today's memo", pageText(0)};

    Saver(const std::string& name, std::int64_t pages, bool enciphered, bool mixed) {
        state->UserName = name;
        state->DiaryPath = folder() + "/" + name + ".dry";
        state->TempPath = folder() + "/temp.tmp";
        std::filesystem::copy_file(diaryPath(pages, enciphered, mixed), state->DiaryPath,
                                   std::filesystem::copy_options::overwrite_existing);
        load(context);
        // What the end of a start-up load takes from the cipher choice; the preferences file
        // it writes then is not part of what is measured here.
        state->EncipherOn = enciphered;
        state->Changed = true;
    }
    double saveOnce() {
        const auto start = Clock_::now();
        if (!SaveWork(context, true, shown)) {
            std::abort();
        }
        return seconds(Clock_::now() - start);
    }
};

void BM_WriteAndFlush(benchmark::State& state) {
    const auto& path = diaryPath(state.range(0), state.range(1) != 0, state.range(2) != 0);
    const std::string bytes = bench::plain::readWhole(path);
    for (auto _ : state) {
        bench::plain::writeDurably(folder() + "/written", bytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_Save(benchmark::State& state) {
    const std::int64_t pages = state.range(0);
    const bool enciphered = state.range(1) != 0;
    const bool mixed = state.range(2) != 0;
    Saver saver("measured", pages, enciphered, mixed);
    Saver small("small", 1000, enciphered, mixed);
    const std::string bytes = bench::plain::readWhole(saver.state->DiaryPath);
    const auto timeWrite = [&] {
        const auto start = Clock_::now();
        bench::plain::writeDurably(folder() + "/written", bytes);
        return seconds(Clock_::now() - start);
    };
    timeWrite();
    small.saveOnce();
    saver.saveOnce();
    Fastest times;
    for (auto _ : state) {
        keepFastest(times.baseline, timeWrite());
        keepFastest(times.small, small.saveOnce());
        const double time = saver.saveOnce();
        state.SetIterationTime(time);
        keepFastest(times.measured, time);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    state.counters["times_write_flush"] = times.measured / times.baseline;
    state.counters["times_1000_pages"] = times.measured / times.small;
}

// The first save of each day against a later save the same day, and the keeping of the
// day's version alone; both over writing the file's bytes once and flushing them.
void BM_DayBackup(benchmark::State& state) {
    const std::int64_t pages = state.range(0);
    Saver saver("backed-up-" + std::to_string(pages), pages, false, false);
    saver.files.links = state.range(1) != 0;
    const std::string bytes = bench::plain::readWhole(saver.state->DiaryPath);
    const double write =
        fastest(3, [&] { bench::plain::writeDurably(folder() + "/written", bytes); });
    saver.saveOnce(); // today's version is kept
    const double sameDay = fastest(5, [&] { saver.saveOnce(); });
    double best = 1e30;
    for (auto _ : state) {
        saver.clock.nextDay();
        const double time = saver.saveOnce();
        state.SetIterationTime(time);
        best = std::min(best, time);
    }
    const double keep = fastest(5, [&] {
        saver.clock.nextDay();
        std::string kept;
        if (!KeepVersion(saver.files, saver.state->DiaryPath, saver.state->UserName,
                         saver.clock.isoDateToday(), kept)) {
            std::abort();
        }
    });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    state.counters["extra_ms"] = (best - sameDay) * 1000;
    state.counters["extra_copies"] = (best - sameDay) / write;
    state.counters["keep_ms"] = keep * 1000;
    state.counters["keep_copies"] = keep / write;
}

// The bytes of the file alone, as a save builds them before it writes anything.
void BM_BuildBytes(benchmark::State& state) {
    Saver saver("built", state.range(0), state.range(1) != 0, state.range(2) != 0);
    std::vector<const DiaryEntry*> book;
    for (std::int32_t i = 0; i < saver.state->EntryCount; ++i) {
        book.push_back(&saver.state->Entries[static_cast<std::size_t>(i)]);
    }
    DiaryWriteHooks hooks;
    hooks.dateForm = [&](const std::string& date) { return saver.clock.longDateForm(date); };
    hooks.entryWritten = [](std::size_t) {
        pump::pump();
        return true;
    };
    std::size_t size = 0;
    for (auto _ : state) {
        std::string bytes;
        WriteDiary(book, state.range(1) != 0, hooks, bytes);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"pages", "enciphered", "mixed"});
    for (const std::int64_t pages : {1000, 10001}) {
        for (const std::int64_t enciphered : {0, 1}) {
            for (const std::int64_t mixed : {0, 1}) {
                b->Args({pages, enciphered, mixed});
            }
        }
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReadLines)->Apply(sizes);
BENCHMARK(BM_Load)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_WriteAndFlush)->Apply(sizes);
BENCHMARK(BM_Save)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_BuildBytes)->Apply(sizes);
BENCHMARK(BM_DayBackup)
    ->ArgNames({"pages", "linked"})
    ->ArgsProduct({{1000, 10001}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
} // namespace wrenfold
