#include <QApplication>
#include <benchmark/benchmark.h>

// Every benchmark program runs with an application object, on Qt's offscreen platform unless
// told otherwise, so benchmarks of the windows and of storage alike run anywhere.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
