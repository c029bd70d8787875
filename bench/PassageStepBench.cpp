// A passage step of the study store, as the reader's arrow key makes it, with
// the store's settings attached: the reading position and the session are
// held back and written when the hold-back runs out, inside the run. The
// reference is the same step with a hold-back longer than the run, so that no
// settings write falls into it.
#include "settings/Defaults.h"
#include "state/StudyLibrary.h"
#include "state/StudyStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void passageSteps(benchmark::State& state, std::chrono::milliseconds holdBack)
{
    const QString folder = qEnvironmentVariable("SORVIK_BENCH_LIBRARY");
    if (folder.isEmpty()) {
        state.SkipWithError("SORVIK_BENCH_LIBRARY is not set");
        return;
    }
    const QString library = folder + QStringLiteral("/library.sqlite");
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("settings.json")), holdBack);
    StudyStore::Services services;
    services.openLibrary = [library] { return ActorStudyLibrary::open(library); };
    services.notesPath = dir.filePath(QStringLiteral("Notes.store"));
    StudyStore store(defaults, services);
    QCoro::waitFor(store.start());
    if (!store.repository()) {
        state.SkipWithError("the library did not open");
        return;
    }
    QCoro::waitFor(store.open(qint64(1)));
    if (!store.isReading()) {
        state.SkipWithError("the library has no passage 1");
        return;
    }
    bool forward = true;
    for (auto _ : state) {
        // Back and forth between the library's ends.
        if (forward ? !store.canStepForward() : !store.canStepBack())
            forward = !forward;
        QCoro::waitFor(store.step(forward));
        benchmark::DoNotOptimize(store.passage());
    }
}

void PassageStepSettings(benchmark::State& state) { passageSteps(state, Defaults::writeDelay); }
void PassageStepSettings_reference(benchmark::State& state) { passageSteps(state, std::chrono::hours(24)); }

} // namespace

BENCHMARK(PassageStepSettings)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(PassageStepSettings_reference)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
