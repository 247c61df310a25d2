// The sealed diary of 10,001 pages of about 3 KB each (the size of the diary benchmarks), with
// the program's key derivation parameters.
// BM_SealedSignIn: from the OK of the identification dialog to the book loaded: reading the
// preferences, the sign-in (the verifier and the diary's key, at the same time) and the load.
//   kdf_s        one Argon2id derivation alone, with the same parameters
//   over_kdf_s   the sign-in to the book loaded, less kdf_s (the fastest of each: the
//                derivation's own spread would hide the rest)
// BM_SealedSave: a save of the sealed diary with the key kept from the sign-in.
//   vs_enciphered  its time over a save of the same book in the classic enciphered form
#include "storage/AppState.h"
#include "storage/DiaryFile.h"
#include "storage/PreferencesFile.h"
#include "storage/SealedDiary.h"
#include "storage/SilentStorageHost.h"
#include "system/Clock.h"
#include "system/PosixFileSystem.h"

#include "support/QuietHost.h"
#include "support/ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wrenfold {

namespace {

using Clock_ = std::chrono::steady_clock;

constexpr int Pages = 10001;
const std::string Folded = "a password of the benchmark";

using bench::QuietHost;

class SetClock final : public Clock {
public:
    std::string longDateToday() override { return "Tuesday, 5 March 2024"; }
    std::string longDateForm(const std::string& text) override { return text; }
    std::string isoDateToday() override { return "2024-03-05"; }
};

double seconds(Clock_::duration d) {
    return std::chrono::duration<double>(d).count();
}

std::string pageText(int n) {
    std::string page;
    for (int line = 0; line < 30; ++line) {
        page += "Entry " + std::to_string(n) + ", line " + std::to_string(line) +
                ": the quick brown fox jumps over the lazy dog, and the diary grows. ";
        page.resize(page.size() + 98 - page.size() % 100, 'x');
        page += "\r\n";
    }
    return page;
}

// One run's storage on a folder of its own, for the user anna.
struct BenchRun {
    std::string folder;
    AppState state;
    PosixFileSystem files;
    SetClock clock;
    QuietHost host;
    SealedKeyring keyring;
    StorageContext context{state, files, clock, host, windows1252(), &keyring};

    explicit BenchRun(const std::string& path) : folder(path) { reset(); }
    void reset() {
        state = AppState();
        keyring.clear();
        state.UserName = "anna";
        state.DiaryPath = folder + "/anna.dry";
        state.PrefsPath = folder + "/anna.prf";
        state.TempPath = folder + "/temp.tmp";
    }
    void setBook() {
        state.Entries.resize(Pages);
        for (int i = 0; i < Pages; ++i) {
            state.Entries[i] = {pageText(i),
                                i + 1 == Pages ? "Tuesday, 5 March 2024" : "Monday, 4 March 2024",
                                "memo of page " + std::to_string(i + 1)};
        }
        state.EntryCount = Pages;
        state.CurrentEntry = Pages;
    }
    ShownPage shown() const {
        const DiaryEntry& today = state.Entries[Pages - 1];
        return {today.Memo, today.PageText};
    }
    bool save(bool sealing) {
        state.SealOn = sealing;
        state.EncipherOn = !sealing;
        return SaveWork(context, false, shown());
    }
};

// A folder with anna's sealed diary and preferences, made once.
const std::string& sealedFolder() {
    static const std::string path = [] {
        const std::string& pattern = bench::scratchFolder("wrenfold-sealed-bench");
        BenchRun run(pattern);
        run.keyring.password = SecretBytes::copyOf(Folded);
        run.setBook();
        FormPreferences forms;
        forms.cipherChoice = true;
        forms.sealChoice = true;
        // As a first run leaves them: the preferences, the first save, and the preferences
        // again as the next start-up writes them, naming the diary's key.
        if (!SavePreferences(run.context, forms) || !run.save(true) ||
            !SavePreferences(run.context, forms)) {
            std::abort();
        }
        return pattern;
    }();
    return path;
}

void BM_SealedSignIn(benchmark::State& bench) {
    BenchRun run(sealedFolder());
    // One derivation alone, with the diary's own parameters.
    double kdf = 1e30;
    for (int i = 0; i < 3; ++i) {
        sealed::DataKey key;
        std::string detail;
        const auto start = Clock_::now();
        if (sealed::makeDataKey(SecretBytes::copyOf(Folded), sealed::DefaultParams, key, detail) !=
            sealed::OpenStatus::Opened) {
            std::abort();
        }
        kdf = std::min(kdf, seconds(Clock_::now() - start));
    }
    double fastest = 1e30;
    for (auto _ : bench) {
        run.reset();
        const auto start = Clock_::now();
        GetPreferences(run.context);
        if (SignIn(run.context, SecretBytes::copyOf(Folded), false) != SignInOutcome::Accepted) {
            bench.SkipWithError("the sign-in failed");
            break;
        }
        const LoadedDiary loaded = LoadDiaryFile(run.context, true, run.state.CurrentEntry);
        const double took = seconds(Clock_::now() - start);
        if (!loaded.messages.empty() || run.state.CurrentEntry != Pages) {
            bench.SkipWithError("the book did not load whole");
            break;
        }
        fastest = std::min(fastest, took);
        bench.SetIterationTime(took);
    }
    bench.counters["kdf_s"] = kdf;
    bench.counters["over_kdf_s"] = fastest - kdf;
}

void BM_SealedSave(benchmark::State& bench) {
    BenchRun run(sealedFolder());
    GetPreferences(run.context);
    if (SignIn(run.context, SecretBytes::copyOf(Folded), false) != SignInOutcome::Accepted ||
        !LoadDiaryFile(run.context, true, run.state.CurrentEntry).messages.empty()) {
        bench.SkipWithError("the sealed diary did not load");
        return;
    }
    // The same book saved in the classic enciphered form, beside it.
    BenchRun classic(sealedFolder() + "/classic");
    std::filesystem::remove_all(classic.folder); // a fresh diary, as this run writes it
    std::filesystem::create_directories(classic.folder);
    classic.setBook();
    double enciphered = 1e30;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock_::now();
        if (!classic.save(false)) {
            std::abort();
        }
        enciphered = std::min(enciphered, seconds(Clock_::now() - start));
    }
    double total = 0;
    for (auto _ : bench) {
        const auto start = Clock_::now();
        if (!run.save(true)) {
            bench.SkipWithError("the sealed save failed");
            break;
        }
        const double took = seconds(Clock_::now() - start);
        total += took;
        bench.SetIterationTime(took);
    }
    const double mean = total / static_cast<double>(std::max<std::int64_t>(bench.iterations(), 1));
    bench.counters["vs_enciphered"] = mean / enciphered;
}

BENCHMARK(BM_SealedSignIn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SealedSave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

} // namespace wrenfold
