// The sealed envelope on a book of 23 MB (about the 10,000-page benchmark diary): sealing and
// opening, with the least key derivation parameters so that the figures are the stream's
// alone (one such derivation takes some microseconds), and the key derivation with the
// program's default parameters on its own. MB_per_s: the book's megabytes (10^6 bytes) sealed
// or opened in a second.
// times_stream: the time over libsodium's XChaCha20-Poly1305 secret stream pushed (or pulled)
// over the same bytes in chunks of 64 KiB, written plainly here (no code of the program's), the
// two timed in turn in every iteration and the fastest of each kept.
#include "storage/SealedEnvelope.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using namespace wrenfold;

// Split at Chunk, this gives 350 full chunks and a last one of 62,400 bytes, so the plain stream's
// short final chunk is exercised as well.
constexpr std::size_t BookSize = 23'000'000;
constexpr sealed::KdfParams Least{1, 8192};

// The fixed seed gives BM_Seal and BM_Open the same text within one build, so their figures
// describe the same input.
std::string book() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> printable(32, 126);
    std::string text(BookSize, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Index 79, then 159 and so on, takes the line feed, making lines of 79 printable
        // characters; those positions draw no random number.
        text[i] = (i % 80 == 79) ? '\n' : static_cast<char>(printable(random));
    }
    return text;
}

using Clock_ = std::chrono::steady_clock;
using Byte = unsigned char;
constexpr std::size_t Chunk = 65536;
constexpr std::size_t Overhead = crypto_secretstream_xchacha20poly1305_ABYTES;

double secondsSince(Clock_::time_point start) {
    return std::chrono::duration<double>(Clock_::now() - start).count();
}

// Holds one key for its lifetime, while each push replaces both the header and the sealed bytes. A
// pull needs the header and bytes of the same push, so push must come first.
struct PlainStream {
    Byte key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    Byte header[crypto_secretstream_xchacha20poly1305_HEADERBYTES];
    std::string sealed; // each chunk with its tag

    PlainStream() {
        // sodium_init returns 1 when the library is already initialised, so only a negative result
        // is a failure and a second PlainStream can be built.
        if (sodium_init() < 0) {
            std::abort();
        }
        crypto_secretstream_xchacha20poly1305_keygen(key);
    }

    void push(const std::string& plain) {
        crypto_secretstream_xchacha20poly1305_state state;
        crypto_secretstream_xchacha20poly1305_init_push(&state, header, key);
        // Reserves the largest possible output: 23,000,000 bytes need 351 overheads of 17 bytes,
        // 23,005,967 in all. A size that is an exact multiple of Chunk gets one overhead too many,
        // which the final resize cuts off. Later pushes of the same book reuse the buffer.
        sealed.resize(plain.size() + (plain.size() / Chunk + 1) * Overhead);
        std::size_t out = 0;
        for (std::size_t at = 0; at < plain.size(); at += Chunk) {
            const std::size_t length = std::min(Chunk, plain.size() - at);
            // The test holds for a full last chunk too: with 131,072 bytes, the chunk at 65,536
            // ends exactly at the size and carries the final tag, so no empty chunk follows.
            const bool last = at + length == plain.size();
            unsigned long long written = 0;
            crypto_secretstream_xchacha20poly1305_push(
                &state, reinterpret_cast<Byte*>(sealed.data()) + out, &written,
                reinterpret_cast<const Byte*>(plain.data()) + at, length, nullptr, 0,
                last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
            out += static_cast<std::size_t>(written);
        }
        sealed.resize(out);
    }

    void pull(std::string& plain) const {
        crypto_secretstream_xchacha20poly1305_state state;
        if (crypto_secretstream_xchacha20poly1305_init_pull(&state, header, key) != 0) {
            std::abort();
        }
        // The sealed size is an upper bound, because every chunk shrinks by Overhead when opened;
        // the real length is set after the loop.
        plain.resize(sealed.size());
        std::size_t out = 0;
        // Chunk borders are not stored in the stream, so this step must match the one in push. The
        // state carries over from chunk to chunk, so they must also be pulled in the order they
        // were pushed.
        for (std::size_t at = 0; at < sealed.size(); at += Chunk + Overhead) {
            const std::size_t length = std::min(Chunk + Overhead, sealed.size() - at);
            unsigned long long got = 0;
            Byte tag = 0;
            // A nonzero result means the chunk failed authentication; stopping here keeps a failed
            // pull from yielding a time.
            if (crypto_secretstream_xchacha20poly1305_pull(
                    &state, reinterpret_cast<Byte*>(plain.data()) + out, &got, &tag,
                    reinterpret_cast<const Byte*>(sealed.data()) + at, length, nullptr, 0) != 0) {
                std::abort();
            }
            out += static_cast<std::size_t>(got);
        }
        plain.resize(out);
    }
};

// kIsRate divides the total by the elapsed time: 10 iterations in half a second make 230 MB over
// 0.5 s, or 460.
benchmark::Counter megabytesPerSecond(const benchmark::State& state) {
    return benchmark::Counter(static_cast<double>(state.iterations()) * BookSize / 1e6,
                              benchmark::Counter::kIsRate);
}

void BM_Seal(benchmark::State& state) {
    const std::string plain = book();
    const SecretBytes password = SecretBytes::copyOf("password");
    PlainStream reference;
    double best = 1e30;
    double plainBest = 1e30;
    for (auto _ : state) {
        auto start = Clock_::now();
        sealed::SealResult result = sealed::seal(plain, password, Least);
        benchmark::DoNotOptimize(result.bytes.data());
        best = std::min(best, secondsSince(start));
        // The reference runs with the library's timer paused, so MB_per_s leaves it out; both best
        // times come from Clock_ instead.
        state.PauseTiming();
        start = Clock_::now();
        reference.push(plain);
        benchmark::DoNotOptimize(reference.sealed.data());
        plainBest = std::min(plainBest, secondsSince(start));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
    state.counters["MB_per_s"] = megabytesPerSecond(state);
    // A value of 1.2 means sealing took a fifth longer than the plain stream, fastest against
    // fastest.
    state.counters["times_stream"] = best / plainBest;
}

void BM_Open(benchmark::State& state) {
    const SecretBytes password = SecretBytes::copyOf("password");
    const std::string plain = book();
    const std::string file = sealed::seal(plain, password, Least).bytes;
    PlainStream reference;
    // Pushed once before the loop, since each iteration only pulls; the header and sealed bytes
    // stay unchanged throughout.
    reference.push(plain);
    std::string opened;
    double best = 1e30;
    double plainBest = 1e30;
    for (auto _ : state) {
        auto start = Clock_::now();
        sealed::OpenResult result = sealed::open(file, password);
        if (!result.ok()) {
            state.SkipWithError("the sealed book did not open");
        }
        benchmark::DoNotOptimize(result.plain.data());
        best = std::min(best, secondsSince(start));
        state.PauseTiming();
        start = Clock_::now();
        reference.pull(opened);
        benchmark::DoNotOptimize(opened.data());
        plainBest = std::min(plainBest, secondsSince(start));
        state.ResumeTiming();
    }
    // Compares the last pull with the book once, after the loop, so the comparison costs no
    // measured time.
    if (opened != plain) {
        state.SkipWithError("the plain reference did not open its stream");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BookSize));
    state.counters["MB_per_s"] = megabytesPerSecond(state);
    state.counters["times_stream"] = best / plainBest;
}

// One Argon2id derivation with the default parameters (an empty book around it).
void BM_KeyDerivationDefault(benchmark::State& state) {
    const SecretBytes password = SecretBytes::copyOf("password");
    for (auto _ : state) {
        sealed::SealResult result = sealed::seal("", password);
        benchmark::DoNotOptimize(result.bytes.data());
    }
}

// Wall time is used for the rates, in keeping with the steady clock behind times_stream.
BENCHMARK(BM_Seal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeyDerivationDefault)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
