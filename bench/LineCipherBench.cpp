// The line cipher on a diary-sized text of 1 MB, with its event pumps and without them.
#include "lifecycle/system/EventPump.h"
#include "storage/LineCipher.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

constexpr std::size_t TextSize = 1 << 20;

// Lines of letters, digits and punctuation with CR LF breaks, an accented letter now and
// then, and (with quotes) a typographic quote or dash every 500 characters or so.
std::string diaryText(bool quotes) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> printable(32, 126);
    std::uniform_int_distribution<int> lineLength(20, 120);
    std::uniform_int_distribution<int> rare(0, 499);
    std::string text;
    text.reserve(TextSize);
    int untilBreak = lineLength(random);
    while (text.size() < TextSize) {
        if (--untilBreak == 0) {
            text += "\r\n";
            untilBreak = lineLength(random);
            continue;
        }
        const int r = rare(random);
        if (quotes && r == 0) {
            text += '\x93';
        } else if (r == 1) {
            text += '\xe9';
        } else {
            text += static_cast<char>(printable(random));
        }
    }
    text.resize(TextSize);
    return text;
}

// Events are processed as in the program: the handler runs every few milliseconds.
void installIdleHandler() {
    wrenfold::pump::setHandler([] {});
}

void encipherBench(benchmark::State& state, bool pumping, bool quotes) {
    installIdleHandler();
    const std::string text = diaryText(quotes);
    for (auto _ : state) {
        std::string out =
            pumping ? wrenfold::Encipher(true, text)
                    : wrenfold::cipher::encipherText(text, wrenfold::installationKey(), false);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void decipherBench(benchmark::State& state, bool pumping, bool quotes) {
    installIdleHandler();
    const std::string enciphered = wrenfold::Encipher(true, diaryText(quotes));
    std::string out;
    for (auto _ : state) {
        const bool ok = pumping ? wrenfold::Decipher(true, enciphered, out)
                                : wrenfold::cipher::decipherText(
                                      enciphered, out, wrenfold::installationKey(), false);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TextSize));
}

void BM_Encipher(benchmark::State& s) {
    encipherBench(s, true, false);
}
void BM_EncipherWithoutPumps(benchmark::State& s) {
    encipherBench(s, false, false);
}
void BM_Decipher(benchmark::State& s) {
    decipherBench(s, true, false);
}
void BM_DecipherWithoutPumps(benchmark::State& s) {
    decipherBench(s, false, false);
}
void BM_EncipherWithQuotes(benchmark::State& s) {
    encipherBench(s, true, true);
}
void BM_EncipherWithQuotesWithoutPumps(benchmark::State& s) {
    encipherBench(s, false, true);
}
void BM_DecipherWithQuotes(benchmark::State& s) {
    decipherBench(s, true, true);
}
void BM_DecipherWithQuotesWithoutPumps(benchmark::State& s) {
    decipherBench(s, false, true);
}

BENCHMARK(BM_Encipher);
BENCHMARK(BM_EncipherWithoutPumps);
BENCHMARK(BM_Decipher);
BENCHMARK(BM_DecipherWithoutPumps);
BENCHMARK(BM_EncipherWithQuotes);
BENCHMARK(BM_EncipherWithQuotesWithoutPumps);
BENCHMARK(BM_DecipherWithQuotes);
BENCHMARK(BM_DecipherWithQuotesWithoutPumps);

} // namespace
