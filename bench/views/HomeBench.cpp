// The home search as a user meets it, on the generated library with no
// debounce: from an edit to the first screenful of rows laid out and drawn
// (the time until the store holds the answer, and until the last row is
// made, are counters), and how soon a search that a newer edit made
// worthless lets the library's thread go.
#include "BenchLibrary.h"

#include "app/HomeView.h"
#include "app/SearchField.h"
#include "settings/Defaults.h"
#include "state/StudyLibrary.h"
#include "state/StudyStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;

void settleUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
}

// The result rows drawn since it was last emptied. A row of an older list is
// deleted with it, and its pointer with it, whatever comes to stand at its
// address.
struct DrawnRows : QObject {
    QList<QPointer<QObject>> rows;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->property("homeRow").toBool())
            rows.append(watched);
        return false;
    }
};

// A started store on the generated library and its home screen, shown at a
// window's size, searching at once after each change.
struct BenchHome {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    std::unique_ptr<StudyStore> store;
    std::unique_ptr<HomeView> home;
    DrawnRows drawn;
    int runs = 0;
    // When the store took the answer of the search, from the edit.
    QElapsedTimer clock;
    double answered = 0;

    BenchHome()
    {
        const QString folder = qEnvironmentVariable("SORVIK_BENCH_LIBRARY");
        StudyStore::Services services;
        services.openLibrary = [folder] {
            return ActorStudyLibrary::open(folder + QStringLiteral("/library.sqlite"));
        };
        services.notesPath = dir.filePath(QStringLiteral("Notes.store"));
        store = std::make_unique<StudyStore>(defaults, services);
        store->setLanguage(AppLanguage::english);
        store->start();
        settleUntil([&] { return !store->loading(); });
        HomeView::Options options;
        options.delays = {0ms, 0ms};
        home = std::make_unique<HomeView>(*store, options);
        QObject::connect(home->runner(), &SearchRunner::started, [this] { ++runs; });
        for (const auto changed : {&StudyStore::resultsChanged, &StudyStore::bookHitsChanged})
            QObject::connect(store.get(), changed, [this] {
                if (answered == 0)
                    answered = clock.nsecsElapsed() / 1e9;
            });
        qApp->installEventFilter(&drawn);
        home->setAttribute(Qt::WA_DontShowOnScreen);
        home->resize(900, 700);
        home->show();
        QCoreApplication::processEvents();
    }

    ~BenchHome() { qApp->removeEventFilter(&drawn); }

    // Types the query and waits until the search it starts has ended and its
    // first screenful of rows is laid out and drawn; the time it took, or
    // none when no row of the new list was drawn by then. The time until the
    // last row is made goes to `whole`.
    double whole = 0;

    std::optional<double> edit(const QString& query)
    {
        runs = 0;
        answered = 0;
        drawn.rows.clear();
        clock.start();
        store->setQuery(query);
        settleUntil([&] { return runs > 0 && !store->searching(); });
        // The rows built from the results, then laid out and drawn: timed at
        // the end of the pass whose paint drew a row of the new list. A paint
        // runs whole within one pass, and the rows below the first screenful
        // are made in later passes, which are not counted.
        std::optional<double> shown;
        for (int pass = 0; pass < 2 && !shown; ++pass) {
            QCoreApplication::processEvents();
            const QList<QWidget*> rows = home->rows();
            if (std::any_of(drawn.rows.cbegin(), drawn.rows.cend(),
                            [&](const QPointer<QObject>& row) { return row && rows.contains(row.data()); }))
                shown = clock.nsecsElapsed() / 1e9;
        }
        settleUntil([&] { return !home->rowsPending(); });
        QCoreApplication::processEvents();
        whole = clock.nsecsElapsed() / 1e9;
        return shown;
    }
};

bool available(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("SORVIK_BENCH_LIBRARY")) {
        state.SkipWithError("SORVIK_BENCH_LIBRARY is not set");
        return false;
    }
    return true;
}

void HomeMatnRows(benchmark::State& state)
{
    if (!available(state))
        return;
    BenchHome bench;
    const QStringList& queries = BenchLibrary::shared().shortQueries();
    bench.edit(queries.value(0)); // builds the matn index
    qsizetype index = 1 % queries.size();
    qsizetype rows = 0;
    double whole = 0;
    double answered = 0;
    for (auto _ : state) {
        const std::optional<double> shown = bench.edit(queries[index]);
        if (!shown) {
            state.SkipWithError("the rows were not drawn");
            break;
        }
        state.SetIterationTime(*shown);
        rows += bench.store->results().size();
        whole += bench.whole * 1000;
        answered += bench.answered * 1000;
        index = (index + 1) % queries.size();
    }
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
    state.counters["all_rows_ms"] = benchmark::Counter(whole, benchmark::Counter::kAvgIterations);
    state.counters["search_ms"] = benchmark::Counter(answered, benchmark::Counter::kAvgIterations);
}
BENCHMARK(HomeMatnRows)->UseManualTime()->Unit(benchmark::kMillisecond);

QStringList findFullPageQueries();

// Words of the commentaries that find a full page of hits, looked for once.
const QStringList& fullPageQueries()
{
    static const QStringList found = findFullPageQueries();
    return found;
}

QStringList findFullPageQueries()
{
    QStringList found;
    LibraryRepository& repository = BenchLibrary::shared().repository();
    for (const QStringList* set : {&BenchLibrary::shared().lookupWords(), &BenchLibrary::shared().phraseQueries()}) {
        for (const QString& query : *set) {
            if (repository.searchBooks(query, std::nullopt, 100, false).size() == 100)
                found.append(query);
            if (found.size() == 10)
                return found;
        }
    }
    return found;
}

void HomeCommentaryHits(benchmark::State& state)
{
    if (!available(state))
        return;
    const QStringList& queries = fullPageQueries();
    if (queries.size() < 2) {
        state.SkipWithError("no query finds 100 commentary hits");
        return;
    }
    BenchHome bench;
    bench.store->setScope(SearchScope::commentaries);
    bench.edit(queries.last());
    qsizetype index = 0;
    double whole = 0;
    double answered = 0;
    for (auto _ : state) {
        const std::optional<double> shown = bench.edit(queries[index]);
        if (!shown) {
            state.SkipWithError("the hits were not drawn");
            break;
        }
        state.SetIterationTime(*shown);
        whole += bench.whole * 1000;
        answered += bench.answered * 1000;
        if (bench.home->rows().size() != 100) {
            state.SkipWithError("a page of hits was not shown");
            break;
        }
        index = (index + 1) % (queries.size() - 1);
    }
    state.counters["all_rows_ms"] = benchmark::Counter(whole, benchmark::Counter::kAvgIterations);
    state.counters["search_ms"] = benchmark::Counter(answered, benchmark::Counter::kAvgIterations);
}
BENCHMARK(HomeCommentaryHits)->UseManualTime()->Unit(benchmark::kMillisecond);

// A commentary search without a phrase match, superseded while the library
// runs it: the time from the new edit until a call queued behind the old
// search is answered.
void HomeSupersededFallback(benchmark::State& state)
{
    if (!available(state))
        return;
    BenchHome bench;
    bench.store->setScope(SearchScope::commentaries);
    const QStringList& queries = BenchLibrary::shared().longFallbackQueries();
    bench.edit(queries.value(0));
    const StudyStore::Repository library = bench.store->repository();
    qsizetype index = 1 % queries.size();
    for (auto _ : state) {
        bench.runs = 0;
        bench.store->setQuery(queries[index]);
        settleUntil([&] { return bench.runs > 0; });
        // Well into the old search on the library's thread.
        QThread::msleep(5);

        QElapsedTimer clock;
        clock.start();
        bench.store->setQuery(queries[index] + QStringLiteral(" ق"));
        // A read by key, which takes no time of its own.
        QFuture<std::optional<Passage>> behind = library->passage(1);
        settleUntil([&] { return behind.isFinished(); });
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);

        settleUntil([&] { return !bench.store->searching() && !bench.home->runner()->isWaiting(); });
        index = (index + 1) % queries.size();
    }
}
BENCHMARK(HomeSupersededFallback)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
