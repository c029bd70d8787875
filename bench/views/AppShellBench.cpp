// The main window's costs: starting cold, laying out a chapter, rebuilding the
// sidebar and switching the language with a chapter and the reader open.
#include "app/ChapterView.h"
#include "app/ContentView.h"
#include "app/MainWindow.h"
#include "app/NavigationStack.h"
#include "app/SidebarView.h"
#include "library/LibraryRepository.h"
#include "state/Defaults.h"
#include "state/StudyStore.h"
#include "views/InterfaceLanguage.h"
#include "views/PassageRow.h"

#include <QApplication>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void settleUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
}

// The shipped sample library, or the generated one bench/run names.
std::optional<QString> libraryPath(bool generated)
{
    if (!generated)
        return LibraryRepository::bundledURL();
    const QString folder = qEnvironmentVariable("SORVIK_BENCH_LIBRARY");
    if (folder.isEmpty())
        return std::nullopt;
    return folder + QStringLiteral("/library.sqlite");
}

// A store on its own settings and notes, in English, over the library file.
struct BenchStore {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    std::unique_ptr<StudyStore> store;

    explicit BenchStore(std::optional<QString> library)
    {
        StudyStore::Services services;
        services.openLibrary = [library] { return ActorStudyLibrary::open(library); };
        services.notesPath = dir.filePath(QStringLiteral("Notes.store"));
        store = std::make_unique<StudyStore>(defaults, services);
        store->setLanguage(AppLanguage::english);
    }
};

void coldStart(benchmark::State& state, bool generated)
{
    const std::optional<QString> library = libraryPath(generated);
    if (!library) {
        state.SkipWithError("SORVIK_BENCH_LIBRARY is not set");
        return;
    }
    for (auto _ : state) {
        BenchStore made(library);
        MainWindow window(*made.store);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        settleUntil([&] { return !made.store->loading(); });
        benchmark::DoNotOptimize(window.content()->sidebar()->model()->rowCount());
        state.PauseTiming();
        window.close();
        made.store.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The library work alone: opening it and reading its chapters.
void coldStartReference(benchmark::State& state, bool generated)
{
    const std::optional<QString> library = libraryPath(generated);
    if (!library) {
        state.SkipWithError("SORVIK_BENCH_LIBRARY is not set");
        return;
    }
    for (auto _ : state) {
        LibraryRepository repository(library);
        benchmark::DoNotOptimize(repository.chapters().size());
    }
}

QList<Passage> somePassages(qsizetype count)
{
    static const QList<Passage> all = [] {
        LibraryRepository repository(libraryPath(true).value_or(*LibraryRepository::bundledURL()));
        QList<Passage> passages;
        for (const Chapter& chapter : repository.chapters()) {
            passages += repository.passages(chapter.id);
            if (passages.size() >= 500)
                break;
        }
        return passages;
    }();
    QList<Passage> chosen;
    for (qsizetype i = 0; i < count; ++i)
        chosen.append(all[i % all.size()]);
    return chosen;
}

void ChapterLayout100(benchmark::State& state)
{
    BenchStore made(std::nullopt);
    const QList<Passage> passages = somePassages(100);
    ChapterView view(*made.store, Chapter{1, QStringLiteral("كتاب"), 100});
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(900, 700);
    view.show();
    for (auto _ : state) {
        view.model()->setPassages(passages);
        view.list()->doItemsLayout();
        benchmark::DoNotOptimize(view.list()->visualRect(view.model()->index(99)).bottom());
        state.PauseTiming();
        view.model()->setPassages({});
        state.ResumeTiming();
    }
}

// The same texts as plain one-line items of a plain list: the reference of
// the chapter's and the sidebar's layout.
void plainList(benchmark::State& state, qsizetype count, QSize size)
{
    QStringList texts;
    for (const Passage& passage : somePassages(count))
        texts.append(passage.text);
    QStringListModel model;
    QListView view;
    view.setModel(&model);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(size);
    view.show();
    for (auto _ : state) {
        model.setStringList(texts);
        view.doItemsLayout();
        benchmark::DoNotOptimize(view.visualRect(model.index(int(count) - 1)).bottom());
    }
}

void ChapterLayout100_reference(benchmark::State& state) { plainList(state, 100, {720, 700}); }

void SidebarRebuild500(benchmark::State& state)
{
    BenchStore made(std::nullopt);
    made.store->setSaved(somePassages(500));
    SidebarView view(*made.store, {});
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(250, 800);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        view.rebuild();
        view.list()->doItemsLayout();
        benchmark::DoNotOptimize(view.model()->rowCount());
    }
}

void SidebarRebuild500_reference(benchmark::State& state) { plainList(state, 500, {250, 800}); }

void LanguageSwitch(benchmark::State& state)
{
    BenchStore made(libraryPath(true).value_or(*LibraryRepository::bundledURL()));
    followInterfaceLanguage(*made.store);
    MainWindow window(*made.store);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    settleUntil([&] { return !made.store->loading(); });
    const Chapter chapter = made.store->chapters().value(0);
    made.store->setPath({Route::chapter(chapter), Route::reader()});
    settleUntil([&] { return window.content()->stack()->count() == 3; });
    // The stack's host names the window again once it has rebuilt the stack.
    int rebuilt = 0;
    QObject::connect(window.content(), &ContentView::titleChanged, [&rebuilt] { ++rebuilt; });
    bool arabic = false;
    for (auto _ : state) {
        arabic = !arabic;
        rebuilt = 0;
        made.store->setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        settleUntil([&] { return rebuilt > 0; });
    }
    made.store->setLanguage(AppLanguage::english);
    QCoreApplication::processEvents();
}

void ColdStartSample(benchmark::State& state) { coldStart(state, false); }
void ColdStartSample_reference(benchmark::State& state) { coldStartReference(state, false); }
void ColdStartGenerated(benchmark::State& state) { coldStart(state, true); }
void ColdStartGenerated_reference(benchmark::State& state) { coldStartReference(state, true); }

} // namespace

BENCHMARK(ColdStartSample)->Unit(benchmark::kMillisecond);
BENCHMARK(ColdStartSample_reference)->Unit(benchmark::kMillisecond);
BENCHMARK(ColdStartGenerated)->Unit(benchmark::kMillisecond);
BENCHMARK(ColdStartGenerated_reference)->Unit(benchmark::kMillisecond);
BENCHMARK(ChapterLayout100)->Unit(benchmark::kMillisecond);
BENCHMARK(ChapterLayout100_reference)->Unit(benchmark::kMillisecond);
BENCHMARK(SidebarRebuild500)->Unit(benchmark::kMillisecond);
BENCHMARK(SidebarRebuild500_reference)->Unit(benchmark::kMillisecond);
BENCHMARK(LanguageSwitch)->Unit(benchmark::kMillisecond);
