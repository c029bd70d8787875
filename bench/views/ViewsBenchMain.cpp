// Runs the views' benchmarks as the program's widgets run: a QApplication with
// the Fusion style and the shipped Amiri faces, on the offscreen platform. The
// generated library is opened only by the benchmarks that ask for it, so the
// list of benchmarks needs none.
#include "state/FontFiles.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TALVERA_SORVIK_RESOURCES"))
        qputenv("TALVERA_SORVIK_RESOURCES", SORVIK_BENCH_RESOURCES);
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    for (const QString& failure : FontFiles::registerShipped())
        std::fprintf(stderr, "Amiri could not be registered: %s\n", qUtf8Printable(failure));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
