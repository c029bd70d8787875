// The reading screen at 1280 x 800 with three pinned panes: a passage of the
// generated library opened, laid out and rendered, first seen (cold) and seen
// again (revisited); a stress passage; one step of the matn-size slider. Each
// beside the same texts as plain documents laid out at the same widths and
// drawn into the same image.
#include "BenchLibrary.h"

#include "reader/PaneList.h"
#include "reader/ReaderView.h"
#include "state/AnnotationStore.h"
#include "settings/Defaults.h"
#include "state/ReaderPreferences.h"
#include "state/StudyStore.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QSize screen{1280, 800};
const QStringList panes{QStringLiteral("quenor"), QStringLiteral("lumask"), QStringLiteral("brisken")};

struct Reading {
    Passage passage;
    QList<Commentary> units;
};

// Passages of the generated library with units in each of the three panes.
const QList<Reading>& readings()
{
    static const QList<Reading> found = [] {
        LibraryRepository& repository = BenchLibrary::shared().repository();
        QList<Reading> result;
        for (const Chapter& chapter : repository.chapters()) {
            for (const Passage& passage : repository.passages(chapter.id)) {
                const QList<Commentary> units = repository.commentaries(passage.id);
                const bool everyPane = std::all_of(panes.cbegin(), panes.cend(), [&](const QString& pane) {
                    return std::any_of(units.cbegin(), units.cend(),
                                       [&](const Commentary& unit) { return unit.sourceID == pane; });
                });
                if (everyPane)
                    result.append({passage, units});
                if (result.size() >= 120)
                    return result;
            }
        }
        return result;
    }();
    return found;
}

void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// A store that never opens a library: the benchmark gives it the passage and
// its units as opening would.
struct Screen {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    std::unique_ptr<StudyStore> store;
    std::unique_ptr<ReaderView> reader;
    QImage image{screen, QImage::Format_ARGB32_Premultiplied};

    Screen()
    {
        StudyStore::Services services;
        services.openLibrary = [] { return QFuture<StudyStore::Repository>(); };
        services.notesPath = dir.filePath(QStringLiteral("Notes.store"));
        store = std::make_unique<StudyStore>(defaults, services);
        store->setSources(BenchLibrary::shared().repository().sources());
        defaults.setValue(PaneList::key, panes.join(u','));
        reader = std::make_unique<ReaderView>(*store, defaults, ReaderFactories{});
        reader->setAttribute(Qt::WA_DontShowOnScreen);
        reader->resize(screen);
        reader->show();
        settle();
    }

    ~Screen()
    {
        reader.reset();
        store.reset();
    }

    // As opening does: the passage with its units cleared, then its units.
    void open(const Reading& reading)
    {
        store->setCommentaries({});
        store->setPassage(reading.passage);
        store->setCommentaries(reading.units);
        settle();
        reader->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
};

// The plain side: each text a plain document in the same font, laid out at the
// width it has on the screen and drawn into the same image.
void plainDocuments(const Reading& reading, QImage& image)
{
    const int paneWidth = (screen.width() - 2) / 3 - 48;
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    QFont font(QStringLiteral("Amiri"));
    font.setPixelSize(30);
    QTextDocument matn;
    matn.setDefaultFont(font);
    matn.setPlainText(reading.passage.text);
    matn.setTextWidth(screen.width() - 48);
    matn.drawContents(&painter, QRectF(QPointF(), QSizeF(screen)));
    const int top = int(matn.size().height());
    font.setPixelSize(23);
    for (qsizetype p = 0; p < panes.size(); ++p) {
        int y = top;
        for (const Commentary& unit : reading.units) {
            if (unit.sourceID != panes[p])
                continue;
            QTextDocument text;
            text.setDefaultFont(font);
            text.setPlainText(unit.displayText());
            text.setTextWidth(paneWidth);
            painter.save();
            painter.translate(p * (paneWidth + 48), y);
            text.drawContents(&painter, QRectF(0, 0, paneWidth, screen.height() - y));
            painter.restore();
            y += int(text.size().height());
        }
    }
    benchmark::DoNotOptimize(image.constBits());
}

void ReaderOpenCold(benchmark::State& state)
{
    Screen shown;
    const QList<Reading>& all = readings();
    qsizetype next = 0;
    for (auto _ : state)
        shown.open(all[next++ % all.size()]);
    state.counters["passages"] = double(all.size());
    qsizetype units = 0;
    for (const Reading& reading : all)
        units += reading.units.size();
    state.counters["unitsPerPassage"] = double(units) / double(all.size());
}
// Each iteration a passage the reader has not shown yet.
BENCHMARK(ReaderOpenCold)->Unit(benchmark::kMillisecond)->Iterations(100);

void ReaderOpenCold_reference(benchmark::State& state)
{
    QImage image(screen, QImage::Format_ARGB32_Premultiplied);
    const QList<Reading>& all = readings();
    qsizetype next = 0;
    for (auto _ : state)
        plainDocuments(all[next++ % all.size()], image);
}
BENCHMARK(ReaderOpenCold_reference)->Unit(benchmark::kMillisecond)->Iterations(100);

void ReaderOpenRevisited(benchmark::State& state)
{
    Screen shown;
    const QList<Reading>& all = readings();
    shown.open(all[0]);
    shown.open(all[1]);
    qsizetype next = 0;
    for (auto _ : state)
        shown.open(all[next++ % 2]);
}
BENCHMARK(ReaderOpenRevisited)->Unit(benchmark::kMillisecond);

void ReaderOpenRevisited_reference(benchmark::State& state)
{
    QImage image(screen, QImage::Format_ARGB32_Premultiplied);
    const QList<Reading>& all = readings();
    qsizetype next = 0;
    for (auto _ : state)
        plainDocuments(all[next++ % 2], image);
}
BENCHMARK(ReaderOpenRevisited_reference)->Unit(benchmark::kMillisecond);

// 1,500 words of matn; three panes of 20 units of 200 words; 50 notes. Every
// iteration's texts end in another word, so none of them was built before.
Reading stressReading(int round)
{
    const QStringList vocabulary = BenchLibrary::shared().lookupWords();
    const auto words = [&](int count, int offset) {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out.append(vocabulary[(offset + i * 7) % vocabulary.size()]);
        return out.join(u' ');
    };
    const QString ending = QStringLiteral(" ") + QString::number(round);
    Reading reading;
    reading.passage.id = 900000;
    reading.passage.position = 1;
    reading.passage.chapterTitle = QStringLiteral("كتاب الاختبار");
    reading.passage.text = words(1500, 0) + ending;
    reading.passage.volume = 1;
    reading.passage.page = 1;
    qint64 id = 900000;
    for (const QString& pane : panes) {
        for (int u = 0; u < 20; ++u) {
            Commentary unit;
            unit.id = ++id;
            unit.sourceID = pane;
            unit.volume = 1;
            unit.page = u + 1;
            unit.status = QStringLiteral("source-checked");
            unit.text = words(200, int(id)) + ending;
            reading.units.append(unit);
        }
    }
    return reading;
}

void addStressNotes(StudyStore& store, const Reading& reading)
{
    AnnotationStore& notes = *store.annotations();
    const auto note = [&](const AnnotationTarget& target, const QString& text, const QString& sourceID, int i) {
        const TextRange range{qsizetype(i * 37 % std::max<qsizetype>(1, text.size() - 20)), 12};
        notes.addNote(target, reading.passage.id, range, text.mid(range.start, range.length),
                      QStringLiteral("ملاحظة ") + QString::number(i), TextPlace{sourceID, 1, 1});
    };
    for (int i = 0; i < 20; ++i)
        note({QStringLiteral("passage"), reading.passage.id}, reading.passage.text, QStringLiteral("matn"), i);
    for (int i = 0; i < 30; ++i) {
        const Commentary& unit = reading.units[i * 2];
        note({QStringLiteral("unit"), unit.id}, unit.text, unit.sourceID, i);
    }
}

void ReaderStressPassage(benchmark::State& state)
{
    Screen shown;
    addStressNotes(*shown.store, stressReading(0));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Reading reading = stressReading(++round);
        shown.open(readings()[round % 2]);
        state.ResumeTiming();
        shown.open(reading);
    }
    state.counters["notes"] = double(shown.store->annotations()->all().size());
}
BENCHMARK(ReaderStressPassage)->Unit(benchmark::kMillisecond)->Iterations(10);

void ReaderStressPassage_reference(benchmark::State& state)
{
    QImage image(screen, QImage::Format_ARGB32_Premultiplied);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Reading reading = stressReading(++round);
        state.ResumeTiming();
        plainDocuments(reading, image);
    }
}
BENCHMARK(ReaderStressPassage_reference)->Unit(benchmark::kMillisecond)->Iterations(10);

// One step of the matn slider, from 18 to 64, each size new to the reader:
// the matn and its heading made again, laid out and drawn.
void MatnSliderStep(benchmark::State& state)
{
    Screen shown;
    shown.open(readings()[0]);
    ReaderPreferences& preferences = *shown.store->preferences();
    ReaderConfiguration configuration = preferences.configuration();
    double size = 18;
    for (auto _ : state) {
        configuration.matnSize = size;
        size = size >= 64 ? 18 : size + 1;
        preferences.setConfiguration(configuration);
        settle();
        shown.reader->render(&shown.image);
        benchmark::DoNotOptimize(shown.image.constBits());
    }
}
BENCHMARK(MatnSliderStep)->Unit(benchmark::kMillisecond)->Iterations(46);

// The matn alone as a plain document at each new size, drawn into the image.
void MatnSliderStep_reference(benchmark::State& state)
{
    QImage image(screen, QImage::Format_ARGB32_Premultiplied);
    const Reading& reading = readings()[0];
    int size = 18;
    for (auto _ : state) {
        QPainter painter(&image);
        QFont font(QStringLiteral("Amiri"));
        font.setPixelSize(size);
        size = size >= 64 ? 18 : size + 1;
        QTextDocument matn;
        matn.setDefaultFont(font);
        matn.setPlainText(reading.passage.text);
        matn.setTextWidth(screen.width() - 48);
        matn.drawContents(&painter, QRectF(QPointF(), QSizeF(screen)));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(MatnSliderStep_reference)->Unit(benchmark::kMillisecond)->Iterations(46);

} // namespace
