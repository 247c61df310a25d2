// Exporting the diary in each format, against copying the same texts plainly.
//
// A diary of 10,000 pages of about 3 KB each (30 lines), its dates read by a clock stand-in.
// Counters:
//   times_copy    the export's time over appending the page texts to one string
//   MB_out        the size of the export
// BM_ExportToFile adds the atomic replacement of the file (written and flushed).
#include "storage/AppState.h"
#include "storage/Export.h"
#include "system/PosixFileSystem.h"

#include "support/ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace wrenfold {

namespace {

using Clock_ = std::chrono::steady_clock;

constexpr std::size_t Pages = 10000;

// Every line comes out at exactly 100 bytes, CR LF included, so a page holds 30 * 100 - 2 = 2,998
// bytes whatever its number, and the 10,000 page texts come to about 30 MB.
std::string pageText(std::size_t n) {
    std::string page;
    for (int line = 0; line < 30; ++line) {
        page += "Entry " + std::to_string(n) + ", line " + std::to_string(line) +
                ": the quick brown fox jumps over the lazy dog, & the diary <grows>. ";
        page.resize(page.size() + 98 - page.size() % 100, 'x');
        page += "\r\n";
    }
    page.resize(page.size() - 2);
    return page;
}

// Built at the first call and kept for the whole process, so all benchmarks export the same pages.
const std::vector<DiaryEntry>& book() {
    static const std::vector<DiaryEntry> pages = [] {
        std::vector<DiaryEntry> made;
        made.reserve(Pages);
        for (std::size_t i = 0; i < Pages; ++i) {
            // Days run from 1 to 28 and start again (i = 28 gives day 1), so each is a real day of
            // March; the weekday stays Monday and is not read by isoDateOf.
            made.push_back({pageText(i), "Monday, " + std::to_string(i % 28 + 1) + " March 2024",
                            "memo of page \"" + std::to_string(i + 1) + "\""});
        }
        return made;
    }();
    return pages;
}

exporting::Options optionsFor(std::int64_t format) {
    exporting::Options options;
    options.format = static_cast<exporting::Format>(format);
    // A stand-in for the clock's reading: it looks at the text as a real one would.
    options.isoDateOf = [](const std::string& dateText) -> std::optional<std::string> {
        // "Monday, 5 March 2024" has its comma at 6; atoi reads from 8 and stops at the space,
        // giving 5 and so "2024-03-05". Month and year are fixed because book() uses no others.
        const std::size_t comma = dateText.find(", ");
        if (comma == std::string::npos) {
            return std::nullopt;
        }
        const int day = std::atoi(dateText.c_str() + comma + 2);
        return "2024-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    };
    options.progress = [](double fraction) {
        benchmark::DoNotOptimize(fraction);
        return true;
    };
    return options;
}

double copyTime() {
    double best = 1e30;
    // The first run may include building the book; keeping the fastest of three drops that cost.
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock_::now();
        std::string all;
        for (const DiaryEntry& entry : book()) {
            all += entry.DateText;
            all += entry.Memo;
            all += entry.PageText;
        }
        benchmark::DoNotOptimize(all.data());
        best = std::min(best, std::chrono::duration<double>(Clock_::now() - start).count());
    }
    return best;
}

void BM_Export(benchmark::State& state) {
    const exporting::Options options = optionsFor(state.range(0));
    // Taken before the loop, which also gets the book built outside the timed iterations.
    const double copy = copyTime();
    std::size_t size = 0;
    double best = 1e30;
    for (auto _ : state) {
        const auto start = Clock_::now();
        // A new string each time, so its growth is timed as it is in copyTime(); its release falls
        // after the clock is read.
        std::string bytes;
        if (!exporting::exportPages(book(), options, bytes).done()) {
            std::abort();
        }
        const double time = std::chrono::duration<double>(Clock_::now() - start).count();
        state.SetIterationTime(time);
        best = std::min(best, time);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetLabel(std::string(exporting::extensionOf(options.format)));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
    // Fastest over fastest, while the benchmark's own time is the mean of the iterations.
    state.counters["times_copy"] = best / copy;
    state.counters["MB_out"] = static_cast<double>(size) / 1e6;
}

void BM_ExportToFile(benchmark::State& state) {
    const exporting::Options options = optionsFor(state.range(0));
    const std::string& folder = bench::scratchFolder("wrenfold-export-bench");
    PosixFileSystem files;
    const std::string path =
        folder + "/diary." + std::string(exporting::extensionOf(options.format));
    for (auto _ : state) {
        const auto start = Clock_::now();
        if (!exporting::exportToFile(files, path, book(), options).done()) {
            std::abort();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock_::now() - start).count());
    }
    state.SetLabel(std::string(exporting::extensionOf(options.format)));
    std::filesystem::remove(path);
}

void formats(benchmark::internal::Benchmark* b) {
    b->ArgName("format");
    for (std::int64_t format = 0; format < 4; ++format) {
        b->Arg(format);
    }
    b->Unit(benchmark::kMillisecond);
    // Both benchmarks report through SetIterationTime, which counts only with manual timing on.
    b->UseManualTime();
}

BENCHMARK(BM_Export)->Apply(formats);
BENCHMARK(BM_ExportToFile)->Apply(formats);

} // namespace
} // namespace wrenfold
