#include "state/AnnotationStore.h"
#include "state/NotesFile.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <random>

// The notes store at the size a heavy reader reaches: 10,000 notes and
// highlights over 200 passages, 50 on each. Each figure stands beside a plain
// reference timed alternately in the same run: for marks, a scan that only
// picks the passage's records and copies their stored ranges (no anchoring);
// for the reload, a raw SQLite query that steps the same rows and reads every
// column without building records.
namespace {

using Clock = std::chrono::steady_clock;

constexpr int passageCount = 200;
constexpr int recordsPerPassage = 50;

const QStringList words{QStringLiteral("الطَّهَارَةُ"), QStringLiteral("شَرْطٌ"),   QStringLiteral("لِصِحَّةِ"),
                        QStringLiteral("الصَّلَاةِ"),  QStringLiteral("وَالْمَاءُ"), QStringLiteral("الْمُطْلَقُ"),
                        QStringLiteral("طَهُورٌ"),     QStringLiteral("فِي"),        QStringLiteral("نَفْسِهِ"),
                        QStringLiteral("مُطَهِّرٌ"),   QStringLiteral("لِغَيْرِهِ"), QStringLiteral("وَيُسْتَحَبُّ"),
                        QStringLiteral("السِّوَاكُ"),  QStringLiteral("عِنْدَ"),     QStringLiteral("كُلِّ"),
                        QStringLiteral("صَلَاةٍ")};

// The store needs an application object for its file watcher and timer.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "sorvik-bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

struct NotesFixture {
    QTemporaryDir dir;
    QString path;
    QList<QString> texts; // per passage id - 1

    NotesFixture()
    {
        ensureApplication();
        path = dir.filePath(QStringLiteral("Notes.store"));
        std::mt19937 random(2108);
        std::uniform_int_distribution<qsizetype> pick(0, words.size() - 1);
        for (int p = 0; p < passageCount; ++p) {
            QStringList text;
            for (int w = 0; w < 400; ++w)
                text.append(words[pick(random)]);
            texts.append(text.join(QLatin1Char(' ')));
        }
        NotesFile file(path);
        file.write([&] {
            for (int p = 0; p < passageCount; ++p) {
                const QString& text = texts[p];
                for (int r = 0; r < recordsPerPassage; ++r) {
                    // A few words starting at a word boundary spread over the text.
                    const qsizetype from = text.indexOf(QLatin1Char(' '), r * text.size() / recordsPerPassage) + 1;
                    const qsizetype to = text.indexOf(QLatin1Char(' '), from + 20);
                    const TextRange range{from, to - from};
                    Annotation record(r % 3 == 0 ? Annotation::noteKind : Annotation::highlightKind,
                                      AnnotationTarget{QStringLiteral("passage"), p + 1}, p + 1, range,
                                      text.mid(range.start, range.length), r % 3 == 0 ? QStringLiteral("note") : QString());
                    TextPlace{QStringLiteral("matn"), 1, p + 1}.stamp(record);
                    file.insert(record);
                }
            }
        });
    }
};

NotesFixture& fixture()
{
    static NotesFixture instance;
    return instance;
}

QList<TextRange> plainMarks(const QList<Annotation>& all, const AnnotationTarget& target)
{
    QList<TextRange> result;
    for (const Annotation& record : all) {
        if (record.targetID == target.id && record.targetKind == target.kind)
            result.append(record.range());
    }
    return result;
}

// Times the work and the plain reference alternately, so that both meet the
// same cache and file state; the benchmark's own time is the work's.
template <typename Work, typename Plain>
void timeBeside(benchmark::State& state, const char* name, Work work, Plain plain)
{
    double seconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        work();
        const auto worked = Clock::now();
        plain();
        const auto done = Clock::now();
        const double working = std::chrono::duration<double>(worked - start).count();
        seconds += working;
        plainSeconds += std::chrono::duration<double>(done - worked).count();
        state.SetIterationTime(working);
    }
    const double iterations = double(state.iterations());
    state.counters[name] = seconds / iterations * 1e3;
    state.counters["plain_ms"] = plainSeconds / iterations * 1e3;
    state.counters["ratio"] = seconds / plainSeconds;
}

// `grown` puts a sentence before the passage, so that no stored range covers
// its quote any more and every record is found again by searching.
void marks(benchmark::State& state, bool grown)
{
    NotesFixture& notes = fixture();
    AnnotationStore store(notes.path);
    const AnnotationTarget target{QStringLiteral("passage"), passageCount / 2};
    const QString text = (grown ? QStringLiteral("قَالَ الْمُصَنِّفُ رَحِمَهُ اللَّهُ تَعَالَى: ") : QString())
        + notes.texts[target.id - 1];
    if (store.marks(target, text).size() != recordsPerPassage)
        state.SkipWithError("marks lost records");

    timeBeside(
        state, "marks_ms", [&] { benchmark::DoNotOptimize(store.marks(target, text)); },
        [&] { benchmark::DoNotOptimize(plainMarks(store.all(), target)); });
}

void MarksOfOnePassage(benchmark::State& state) { marks(state, false); }
void MarksAfterTheTextGrew(benchmark::State& state) { marks(state, true); }

qint64 rawRead(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT uuid,kind,target_kind,target_id,passage_id,start,length,quote,text,created,modified,"
                       "source_id,volume,page FROM annotations ORDER BY modified DESC,id DESC",
                       -1, &statement, nullptr);
    qint64 bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < 14; ++column) {
            sqlite3_column_text(statement, column);
            bytes += sqlite3_column_bytes(statement, column);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return bytes;
}

// Opening the store and loading every record into `all`.
void OpenAndReload(benchmark::State& state)
{
    NotesFixture& notes = fixture();
    timeBeside(
        state, "reload_ms",
        [&] {
            AnnotationStore store(notes.path);
            if (store.all().size() != passageCount * recordsPerPassage)
                state.SkipWithError("records missing");
        },
        [&] { benchmark::DoNotOptimize(rawRead(notes.path)); });
}

BENCHMARK(MarksOfOnePassage)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(MarksAfterTheTextGrew)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenAndReload)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
