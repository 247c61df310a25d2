// Showing a long page in the main window's page box: a page of one run of characters without a
// space (a pasted hash, a line of a binary dump, a long URL) against a page of the same size in
// words, each set into the box and laid out whole, as the window does when it shows the page.
// vs_spaced is the run's time over the words' time: a layout whose cost grows with the square
// of the run's length gives hundreds here at 1 MiB, a linear one a small number.
#include "forms/TextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using wrenfold::forms::TextBox;

// The main window's page box, 6255 x 6615 twips, in a shown window.
struct ShownPage {
    ShownPage() : window(std::make_unique<QWidget>()) {
        window->resize(440, 460);
        box = new TextBox(window.get(), QStringLiteral("RightPage"), {0, 0, 6255, 6615},
                          TextBox::Kind::ManyLines);
        window->show();
        QCoreApplication::processEvents();
    }

    // Sets the text and lays every line of it out; the seconds it took.
    double show(const QString& text) const {
        const auto start = std::chrono::steady_clock::now();
        box->setText(text);
        QPlainTextEdit* edit = box->pageEdit();
        QAbstractTextDocumentLayout* layout = edit->document()->documentLayout();
        for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
            benchmark::DoNotOptimize(layout->blockBoundingRect(block));
        }
        QCoreApplication::processEvents(); // the paint of the first screen
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        box->setText(QString());
        QCoreApplication::processEvents();
        return took.count();
    }

    std::unique_ptr<QWidget> window;
    TextBox* box = nullptr;
};

QString spaceless(qsizetype size) {
    QString text(size, QLatin1Char('x'));
    for (qsizetype i = 0; i < size; i += 7) {
        text[i] = QLatin1Char('a' + static_cast<char>(i % 26));
    }
    return text;
}

// Words of five letters and a blank, in lines of about 70 characters.
QString inWords(qsizetype size) {
    QString text;
    text.reserve(size);
    while (text.size() < size) {
        text += (text.size() % 72 == 66) ? QStringLiteral("words\n") : QStringLiteral("words ");
    }
    text.truncate(size);
    return text;
}

void BM_ShowSpacelessPage(benchmark::State& state) {
    const qsizetype size = state.range(0) * 1024;
    const ShownPage page;
    const QString run = spaceless(size);
    const QString words = inWords(size);
    double runSeconds = 0;
    double wordSeconds = 0;
    for (auto _ : state) {
        const double took = page.show(run);
        state.SetIterationTime(took);
        runSeconds += took;
        wordSeconds += page.show(words);
    }
    state.counters["vs_spaced"] = runSeconds / wordSeconds;
    state.counters["seconds"] = runSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ShowSpacelessPage)
    ->ArgName("kb")
    ->Arg(256)
    ->Arg(1024)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
