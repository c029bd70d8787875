// Runs the core's benchmarks; bench/run reads their results and prints them
// beside their references and goals.
#include "BenchLibrary.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <string_view>

int main(int argc, char** argv)
{
    // Every benchmark here reads the generated library: it is opened before the
    // first one, so that no figure includes it. A listing needs none.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::string_view(argv[i]) == "--benchmark_list_tests"
                  || std::string_view(argv[i]) == "--benchmark_list_tests=true";
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!listing)
        BenchLibrary::shared();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
