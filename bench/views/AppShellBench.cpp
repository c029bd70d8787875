// The main window's costs: starting cold (until the sidebar is built, and
// until the home screen's contents are drawn), laying out a chapter,
// rebuilding the sidebar, switching the language with a chapter and the reader
// open, and the resident memory that reading 200 passages in turn leaves.
#include "app/ChapterView.h"
#include "app/ContentView.h"
#include "app/HomeView.h"
#include "app/MainWindow.h"
#include "app/NavigationStack.h"
#include "app/SidebarView.h"
#include "library/LibraryRepository.h"
#include "settings/Defaults.h"
#include "state/AnnotationStore.h"
#include "state/StudyStore.h"
#include "views/InterfaceLanguage.h"
#include "views/PassageRow.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <malloc.h>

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

// How far a cold start goes before it counts as done.
enum class Started {
    sidebarBuilt, // start-up done, the sidebar built
    homeDrawn,    // also the home screen's contents laid out and drawn
};

const QSize windowSize{1280, 800};

// The home screen at the root of the window's stack, once built.
HomeView* homeOf(const MainWindow& window)
{
    const NavigationStack* stack = window.content()->stack();
    return stack ? qobject_cast<HomeView*>(stack->rootPage()) : nullptr;
}

void coldStart(benchmark::State& state, bool generated, Started until)
{
    const std::optional<QString> library = libraryPath(generated);
    if (!library) {
        state.SkipWithError("SORVIK_BENCH_LIBRARY is not set");
        return;
    }
    QImage image(windowSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        BenchStore made(library);
        MainWindow window(*made.store);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        if (until == Started::homeDrawn)
            window.resize(windowSize);
        window.show();
        settleUntil([&] { return !made.store->loading(); });
        benchmark::DoNotOptimize(window.content()->sidebar()->model()->rowCount());
        if (until == Started::homeDrawn) {
            settleUntil([&] {
                const HomeView* home = homeOf(window);
                return home && home->shown() == HomeContent::State::library && !home->rows().isEmpty();
            });
            window.render(&image);
            benchmark::DoNotOptimize(image.constBits());
        }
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

// The sidebar with 30 notes, the most recent `firstNote` characters long:
// rebuilt, laid out and drawn, as every passage step does.
void sidebarWithNotes(benchmark::State& state, qsizetype firstNote)
{
    BenchStore made(std::nullopt);
    const QString word = QStringLiteral("ويستحبّ ");
    const AnnotationTarget target{QStringLiteral("passage"), 1};
    for (int i = 30; i > 0; --i) {
        const QString text = word.repeated((i == 1 ? firstNote : 140) / word.size());
        if (!made.store->annotations()->addNote(target, 1, TextRange{0, 3}, QStringLiteral("قال"), text, TextPlace{})) {
            state.SkipWithError("the note could not be added");
            return;
        }
    }
    SidebarView view(*made.store, {});
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(ContentView::sidebarMaximum, 800);
    view.show();
    QCoreApplication::processEvents();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.rebuild();
        view.list()->doItemsLayout();
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void SidebarLongNote(benchmark::State& state) { sidebarWithNotes(state, 1024 * 1024); }
void SidebarLongNote_reference(benchmark::State& state) { sidebarWithNotes(state, 140); }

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


// The process's resident memory (VmRSS) in bytes.
double residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
    }
    return 0;
}

// Heap bytes in use over every arena, mapped blocks included.
double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

QCoro::Task<> openPassage(StudyStore& store, Passage passage, bool& done)
{
    co_await store.open(passage);
    done = true;
}

// The main window on the generated library with the reader on top: each of
// 200 passages opened in turn as a click on a result does, its units loaded,
// the window laid out and drawn. The growth is counted from the reader
// showing the first passage, so it holds what reading leaves behind (caches,
// documents, widgets), not what the reader's first showing builds.
void ReadingMemory200(benchmark::State& state)
{
    constexpr qsizetype count = 200;
    const std::optional<QString> library = libraryPath(true);
    if (!library) {
        state.SkipWithError("SORVIK_BENCH_LIBRARY is not set");
        return;
    }
    const QList<Passage> passages = somePassages(count + 1);
    BenchStore made(library);
    MainWindow window(*made.store);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(windowSize);
    window.show();
    settleUntil([&] { return !made.store->loading(); });
    QImage image(windowSize, QImage::Format_ARGB32_Premultiplied);
    const auto read = [&](const Passage& passage) {
        bool done = false;
        openPassage(*made.store, passage, done);
        settleUntil([&] { return done; });
        QCoreApplication::processEvents();
        // What the window let go with deleteLater, as the running event loop
        // would delete it; processEvents alone leaves it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    };
    read(passages.first());
    if (!made.store->isReading()) {
        state.SkipWithError("the reader is not on top");
        return;
    }
    const double resident = residentBytes();
    const double heap = heapBytes();
    const qsizetype widgets = QApplication::allWidgets().size();
    for (auto _ : state) {
        for (qsizetype i = 1; i <= count; ++i)
            read(passages[i]);
    }
    constexpr double megabyte = 1024.0 * 1024.0;
    state.counters["grown_MB"] = (residentBytes() - resident) / megabyte;
    state.counters["heap_grown_MB"] = (heapBytes() - heap) / megabyte;
    state.counters["widgets_grown"] = double(QApplication::allWidgets().size() - widgets);
    window.close();
    QCoreApplication::processEvents();
}

void ColdStartSample(benchmark::State& state) { coldStart(state, false, Started::sidebarBuilt); }
void ColdStartSample_reference(benchmark::State& state) { coldStartReference(state, false); }
void ColdStartGenerated(benchmark::State& state) { coldStart(state, true, Started::sidebarBuilt); }
void ColdStartGenerated_reference(benchmark::State& state) { coldStartReference(state, true); }
void StartToHomeSample(benchmark::State& state) { coldStart(state, false, Started::homeDrawn); }
void StartToHomeGenerated(benchmark::State& state) { coldStart(state, true, Started::homeDrawn); }

} // namespace

BENCHMARK(ColdStartSample)->Unit(benchmark::kMillisecond);
BENCHMARK(ColdStartSample_reference)->Unit(benchmark::kMillisecond);
BENCHMARK(ColdStartGenerated)->Unit(benchmark::kMillisecond);
BENCHMARK(ColdStartGenerated_reference)->Unit(benchmark::kMillisecond);
BENCHMARK(StartToHomeSample)->Unit(benchmark::kMillisecond);
BENCHMARK(StartToHomeGenerated)->Unit(benchmark::kMillisecond);
BENCHMARK(ChapterLayout100)->Unit(benchmark::kMillisecond);
BENCHMARK(ChapterLayout100_reference)->Unit(benchmark::kMillisecond);
BENCHMARK(SidebarRebuild500)->Unit(benchmark::kMillisecond);
BENCHMARK(SidebarRebuild500_reference)->Unit(benchmark::kMillisecond);
BENCHMARK(SidebarLongNote)->Unit(benchmark::kMillisecond);
BENCHMARK(SidebarLongNote_reference)->Unit(benchmark::kMillisecond);
BENCHMARK(LanguageSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadingMemory200)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
