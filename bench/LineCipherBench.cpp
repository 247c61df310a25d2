// The line cipher on a diary-sized text of 1 MB, with its event pumps and without them.
//
// BM_Encipher, BM_Decipher (and their WithQuotes forms, with a typographic quote now and then,
// which takes the escape path): the cipher as the program calls it, pumping events, while the
// queue really holds events: a line edit shown on Qt's offscreen platform gets a key press and
// its release posted every millisecond by a timer (a fast typist, with the repaint each key
// asks for), so every run of the event handler finds a timer, keys and a paint to process.
// The handler is the program's: QCoreApplication::processEvents(), run at most every few
// milliseconds by the pump's clock. Counters:
//   us_per_pump      the time of one run of the handler, in microseconds
//   us_per_idle_pump the same with nothing waiting (measured after the loop), for comparison
//   events_per_pump  the key events the line edit got per run of the handler (more than 0: the
//                    handler had work)
//   pump_share       the share of the call's time spent in the handler
// The WithoutPumps forms: the same transform alone, pumping nothing; their time against the
// pumped form's shows what the pumps cost in all. Their counter
//   times_plain      the transform's time over the same transform written plainly, one
//                    character at a time (support/PlainReference.h, no code of the program's),
//                    the two timed in turn in every iteration and the fastest of each kept
#include "storage/LineCipher.h"
#include "system/EventPump.h"

#include "support/PlainReference.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

namespace {

using Clock_ = std::chrono::steady_clock;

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

// What the handler did while it was installed.
struct PumpRecord {
    std::uint64_t runs = 0;
    Clock_::duration time{};
    std::uint64_t keys = 0; // key events delivered to the typist's line edit
};
PumpRecord g_record;

// The program's handler, timed.
void timedProcessEvents() {
    const auto start = Clock_::now();
    QCoreApplication::processEvents();
    g_record.time += Clock_::now() - start;
    ++g_record.runs;
}

// A line edit on the screen that a timer types into every millisecond: a letter, then a
// backspace, so the text stays short. Its events wait in the queue until the handler runs.
class Typist : public QObject {
public:
    Typist() {
        edit_.resize(300, 30);
        edit_.show();
        edit_.installEventFilter(this);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { typeOne(); });
        timer_.start();
        QCoreApplication::processEvents();
    }
    ~Typist() override {
        stop();
        edit_.removeEventFilter(this);
    }

    // Types no more, and lets what was typed run to its end.
    void stop() {
        timer_.stop();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            ++g_record.keys;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void typeOne() {
        const bool letter = edit_.text().isEmpty();
        const int key = letter ? Qt::Key_A : Qt::Key_Backspace;
        const QString text = letter ? QStringLiteral("a") : QString();
        QCoreApplication::postEvent(&edit_,
                                    new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(&edit_,
                                    new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }

    QLineEdit edit_;
    QTimer timer_;
};

// Runs the benchmark's loop with the typist typing and the timed handler installed, and sets
// the pump counters.
template <typename Body> void withEventsWaiting(benchmark::State& state, Body body) {
    Typist typist;
    g_record = {};
    wrenfold::pump::setHandler(&timedProcessEvents);
    const auto start = Clock_::now();
    for (auto _ : state) {
        body();
    }
    const auto total = Clock_::now() - start;
    wrenfold::pump::setHandler(nullptr);
    // The handler with nothing waiting, for comparison.
    typist.stop();
    constexpr int IdleRuns = 1000;
    const auto idleStart = Clock_::now();
    for (int i = 0; i < IdleRuns; ++i) {
        QCoreApplication::processEvents();
    }
    const double idleSeconds = std::chrono::duration<double>(Clock_::now() - idleStart).count();
    state.counters["us_per_idle_pump"] = idleSeconds / IdleRuns * 1e6;
    const auto runs = static_cast<double>(g_record.runs);
    const double pumpSeconds = std::chrono::duration<double>(g_record.time).count();
    state.counters["us_per_pump"] = runs > 0 ? pumpSeconds / runs * 1e6 : 0;
    state.counters["events_per_pump"] = runs > 0 ? static_cast<double>(g_record.keys) / runs : 0;
    state.counters["pump_share"] = pumpSeconds / std::chrono::duration<double>(total).count();
}

double secondsOf(Clock_::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The loop of a benchmark: with events waiting when it pumps; plainly when it does not, with
// the plain reference timed after it in every iteration.
template <typename Body, typename Reference>
void run(benchmark::State& state, bool pumping, Body body, Reference reference) {
    if (pumping) {
        withEventsWaiting(state, body);
        return;
    }
    double best = 1e30;
    double plainBest = 1e30;
    for (auto _ : state) {
        auto start = Clock_::now();
        body();
        best = std::min(best, secondsOf(Clock_::now() - start));
        state.PauseTiming();
        start = Clock_::now();
        reference();
        plainBest = std::min(plainBest, secondsOf(Clock_::now() - start));
        state.ResumeTiming();
    }
    state.counters["times_plain"] = best / plainBest;
}

void encipherBench(benchmark::State& state, bool pumping, bool quotes) {
    const std::string text = diaryText(quotes);
    const auto once = [&] {
        std::string out =
            pumping ? wrenfold::Encipher(true, text)
                    : wrenfold::cipher::encipherText(text, wrenfold::installationKey(), false);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    };
    std::string plainOut;
    const auto reference = [&] {
        plainOut.clear();
        wrenfold::bench::plain::encipherLine(text, plainOut);
        benchmark::DoNotOptimize(plainOut.data());
        benchmark::ClobberMemory();
    };
    reference();
    if (plainOut != wrenfold::cipher::encipherText(text, wrenfold::installationKey(), false)) {
        state.SkipWithError("the plain reference enciphers otherwise");
        return;
    }
    run(state, pumping, once, reference);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void decipherBench(benchmark::State& state, bool pumping, bool quotes) {
    const std::string enciphered = wrenfold::Encipher(true, diaryText(quotes));
    std::string out;
    const auto once = [&] {
        const bool ok = pumping ? wrenfold::Decipher(true, enciphered, out)
                                : wrenfold::cipher::decipherText(
                                      enciphered, out, wrenfold::installationKey(), false);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    };
    std::string plainOut;
    const auto reference = [&] {
        wrenfold::bench::plain::decipherLine(enciphered, plainOut);
        benchmark::DoNotOptimize(plainOut.data());
        benchmark::ClobberMemory();
    };
    reference();
    if (plainOut != diaryText(quotes)) {
        state.SkipWithError("the plain reference deciphers otherwise");
        return;
    }
    run(state, pumping, once, reference);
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
