// A pane of reading texts as the reader scrolls and resizes it: one scroll
// step with the reading position tracked, beside the same scroll untracked;
// and one step of a divider drag between two panes, each step at a width the
// texts have not been measured at yet, as a drag in one direction is.
#include "BenchLibrary.h"

#include "reader/PaneScrollBar.h"
#include "reader/PaneSplit.h"
#include "reader/ReadingPosition.h"
#include "reader/ReadingPositionTracker.h"
#include "reader/ReadingTextView.h"
#include "settings/Defaults.h"
#include "state/StudyStore.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Unit {
    qint64 id = 0;
    QString sourceID;
    QString text;
};

// The first units of the two works with the most units.
const QList<Unit>& units(qsizetype perSource)
{
    static QHash<qsizetype, QList<Unit>> cache;
    if (const auto found = cache.constFind(perSource); found != cache.cend())
        return *found;
    LibraryRepository& repository = BenchLibrary::shared().repository();
    const QStringList sources = repository.rows<QString>(
        QStringLiteral("SELECT source_id FROM units GROUP BY source_id ORDER BY count(*) DESC LIMIT 2"), {},
        [](const LibraryRepository::Row& row) { return row.text(0); });
    QList<Unit> result;
    for (const QString& source : sources)
        result += repository.rows<Unit>(
            QStringLiteral("SELECT id, source_id, text FROM units WHERE source_id=? ORDER BY id LIMIT ?"),
            {source, qint64(perSource)},
            [](const LibraryRepository::Row& row) { return Unit{row.integer(0), row.text(1), row.text(2)}; });
    return *cache.insert(perSource, result);
}

QScrollArea* pane(const QList<Unit>& rows)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    // The reader's panes draw this bar, not the style's full one.
    area->setVerticalScrollBar(new PaneScrollBar);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(0);
    for (const Unit& unit : rows) {
        auto* text = new ReadingTextView;
        ReadingTextInputs inputs;
        inputs.text = unit.text;
        inputs.sourceID = unit.sourceID;
        text->setInputs(inputs, ReadingTextStyle{});
        UnitRows::mark(text, unit.id);
        column->addWidget(text);
    }
    column->addStretch();
    area->setWidget(content);
    return area;
}

QList<const QTextDocument*> documentsOf(const QWidget& widget)
{
    QList<const QTextDocument*> documents;
    for (const ReadingTextView* text : widget.findChildren<ReadingTextView*>())
        documents.append(text->document());
    return documents;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A study store that never opens a library: the tracker only writes its
// reading units.
struct Store {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    std::unique_ptr<StudyStore> store = [this] {
        StudyStore::Services services;
        services.openLibrary = [] { return QFuture<StudyStore::Repository>(); };
        services.notesPath = dir.filePath(QStringLiteral("Notes.store"));
        return std::make_unique<StudyStore>(defaults, services);
    }();
};

void scrollSixtyRows(benchmark::State& state, bool tracked)
{
    Store store;
    std::unique_ptr<QScrollArea> area(pane(units(30)));
    area->resize(520, 700);
    if (tracked)
        new ReadingPositionTracker(area.get(), QStringLiteral("pane"), *store.store);
    area->show();
    settle();
    const QList<const QTextDocument*> before = documentsOf(*area);
    QScrollBar* bar = area->verticalScrollBar();
    int changes = 0;
    QObject::connect(store.store.get(), &StudyStore::readingUnitsChanged, [&] { ++changes; });
    int value = 0;
    for (auto _ : state) {
        value = (value + 40) % (bar->maximum() + 1);
        bar->setValue(value);
        // The pass the scroll scheduled for the end of this turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    qsizetype rebuilt = 0;
    const QList<const QTextDocument*> after = documentsOf(*area);
    for (qsizetype i = 0; i < before.size(); ++i)
        rebuilt += after.value(i) != before[i];
    state.counters["rows"] = double(before.size());
    state.counters["rebuilt"] = double(rebuilt);
    if (tracked)
        state.counters["unitChanges"] = double(changes);
}

void PaneScrollStep(benchmark::State& state) { scrollSixtyRows(state, true); }
BENCHMARK(PaneScrollStep)->Unit(benchmark::kMicrosecond);

void PaneScrollStep_reference(benchmark::State& state) { scrollSixtyRows(state, false); }
BENCHMARK(PaneScrollStep_reference)->Unit(benchmark::kMicrosecond);

void DividerDragStep(benchmark::State& state)
{
    Store store;
    const QList<Unit>& rows = units(15);
    const QStringList ids{QStringLiteral("left"), QStringLiteral("right")};
    PaneSplit split(store.defaults, ids, [&](const QString& id) {
        return pane(id == ids[0] ? rows.mid(0, 15) : rows.mid(15, 15));
    });
    split.resize(1401, 800);
    split.show();
    settle();
    QWidget* divider = split.divider(0);
    const QPointF origin = divider->mapToGlobal(QPointF(5, 50));
    auto send = [&](QEvent::Type type, double moved) {
        const QPointF global = origin + QPointF(moved, 0);
        QMouseEvent event(type, divider->mapFromGlobal(global), global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(divider, &event);
    };
    // From the left pane's narrowest, one pixel further each step: every step
    // lays the texts out at a width they have not had yet.
    send(QEvent::MouseButtonPress, 0);
    double moved = -480;
    for (auto _ : state) {
        moved += 1;
        send(QEvent::MouseMove, moved);
        settle();
    }
    send(QEvent::MouseButtonRelease, moved);
}
// 900 steps stay within the widths the drag allows (220 px either side).
BENCHMARK(DividerDragStep)->Unit(benchmark::kMillisecond)->Iterations(900);

} // namespace
