// The sealed envelope on a book of 23 MB (about the 10,000-page benchmark diary): sealing and
// opening, with the least key derivation parameters so that the figures are the stream's
// alone (one such derivation takes some microseconds), and the key derivation with the
// program's default parameters on its own. MB_per_s: the book's megabytes (10^6 bytes) sealed
// or opened in a second.
#include "storage/SealedEnvelope.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

using namespace wrenfold;

constexpr std::size_t BookSize = 23'000'000;
constexpr sealed::KdfParams Least{1, 8192};

std::string book() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> printable(32, 126);
    std::string text(BookSize, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = (i % 80 == 79) ? '\n' : static_cast<char>(printable(random));
    }
    return text;
}

benchmark::Counter megabytesPerSecond(const benchmark::State& state) {
    return benchmark::Counter(static_cast<double>(state.iterations()) * BookSize / 1e6,
                              benchmark::Counter::kIsRate);
}

void BM_Seal(benchmark::State& state) {
    const std::string plain = book();
    const SecretBytes password = SecretBytes::copyOf("password");
    for (auto _ : state) {
        sealed::SealResult result = sealed::seal(plain, password, Least);
        benchmark::DoNotOptimize(result.bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
    state.counters["MB_per_s"] = megabytesPerSecond(state);
}

void BM_Open(benchmark::State& state) {
    const SecretBytes password = SecretBytes::copyOf("password");
    const std::string file = sealed::seal(book(), password, Least).bytes;
    for (auto _ : state) {
        sealed::OpenResult result = sealed::open(file, password);
        if (!result.ok()) {
            state.SkipWithError("the sealed book did not open");
        }
        benchmark::DoNotOptimize(result.plain.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BookSize));
    state.counters["MB_per_s"] = megabytesPerSecond(state);
}

// One Argon2id derivation with the default parameters (an empty book around it).
void BM_KeyDerivationDefault(benchmark::State& state) {
    const SecretBytes password = SecretBytes::copyOf("password");
    for (auto _ : state) {
        sealed::SealResult result = sealed::seal("", password);
        benchmark::DoNotOptimize(result.bytes.data());
    }
}

BENCHMARK(BM_Seal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeyDerivationDefault)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
