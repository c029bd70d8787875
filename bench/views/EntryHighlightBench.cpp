// A highlighter click in one of 30 commentary entries of a reader, with
// 10,000 notes and highlights stored, until that entry has repainted: the
// click, the queued action, the stored highlight, every entry asking the store
// for its marks, the one rebuilt text and its paint. Beside it, in the same
// loop, the store's highlight call alone (its change signal held back, so no
// entry hears of it). The figure that matters is the difference.
#include "reader/EntryText.h"
#include "reader/ReadingTextView.h"
#include "state/AnnotationStore.h"
#include "settings/Defaults.h"
#include "state/NotesFile.h"
#include "state/StudyStore.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

// With 50 records for each unit this makes the 10,000 stored records; only the first 30 units are
// shown, so most records belong to texts that no entry displays.
constexpr int unitCount = 200;
constexpr int recordsPerUnit = 50;
constexpr int shownEntries = 30;
// Counted from 0, while target ids count from 1, so the clicked entry's target has id 15.
constexpr int clickedEntry = 14;

// No word holds a space, because the spaces put between them are how the code below finds where a
// word starts and ends.
const QStringList words{QStringLiteral("الطهارة"), QStringLiteral("شرط"),    QStringLiteral("لصحة"),
                        QStringLiteral("الصلاة"),  QStringLiteral("والماء"), QStringLiteral("المطلق"),
                        QStringLiteral("طهور"),    QStringLiteral("في"),     QStringLiteral("نفسه"),
                        QStringLiteral("مطهر"),    QStringLiteral("لغيره"),  QStringLiteral("ويستحب"),
                        QStringLiteral("السواك"),  QStringLiteral("عند"),    QStringLiteral("كل"),
                        QStringLiteral("صلاة")};

AnnotationTarget unitTarget(int id) { return AnnotationTarget{QStringLiteral("unit"), id}; }

// Members are destroyed in reverse order, and that order matters: the window goes first and
// deletes its entries, which were given a reference to the store, then the store, and last the
// directory that holds its files. The entries list only borrows its pointers.
struct Reader {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    QList<QString> texts;
    std::unique_ptr<StudyStore> store;
    QWidget window;
    QList<EntryText*> entries;

    Reader()
    {
        // A fixed seed, so repeated runs measure the same texts.
        std::mt19937 random(3104);
        std::uniform_int_distribution<qsizetype> pick(0, words.size() - 1);
        for (int u = 0; u < unitCount; ++u) {
            QStringList text;
            for (int w = 0; w < 120; ++w)
                text.append(words[pick(random)]);
            texts.append(text.join(QLatin1Char(' ')));
        }
        const QString path = dir.filePath(QStringLiteral("Notes.store"));
        {
            // Closed at the end of this block, before the store is given the same path.
            NotesFile file(path);
            file.write([&] {
                for (int u = 0; u < unitCount; ++u) {
                    const QString& text = texts[u];
                    for (int r = 0; r < recordsPerUnit; ++r) {
                        // Short spans, two apart, over the first half of the text.
                        const qsizetype from = text.indexOf(QLatin1Char(' '), r * text.size() / (2 * recordsPerUnit)) + 1;
                        // In a text of 700 characters, record 10 looks for a space from 10 * 700 /
                        // 100 = 70 and starts just after it. The six characters may run on into
                        // the next word, and the minimum keeps the span inside the text.
                        const TextRange range{from, std::min<qsizetype>(6, text.size() - from)};
                        // Records 0, 5, 10 and so on: 10 notes and 40 highlights for each unit.
                        const bool note = r % 5 == 0;
                        Annotation record(note ? Annotation::noteKind : Annotation::highlightKind, unitTarget(u + 1),
                                          1, range, text.mid(range.start, range.length),
                                          note ? QStringLiteral("note") : QString());
                        TextPlace{QStringLiteral("quenor"), 1, u + 1}.stamp(record);
                        file.insert(record);
                    }
                }
            });
        }
        StudyStore::Services services;
        services.notesPath = path;
        store = std::make_unique<StudyStore>(defaults, services);

        auto* layout = new QVBoxLayout(&window);
        for (int e = 0; e < shownEntries; ++e) {
            // The target repeats the id used for the stored records, so every shown entry has 50
            // marks of its own to fetch.
            const EntryContent content{texts[e], 23, unitTarget(e + 1), std::nullopt, QStringLiteral("quenor"),
                                       false, {}};
            auto* entry = new EntryText(*store, content, &window);
            entry->setHighlighter(true);
            // The content is captured by value, since the local one ends with this pass of the
            // loop while the handler is called on later clicks.
            entry->setActionHandler(&window, [this, content](const ReadingAction& action) {
                if (const auto* highlight = std::get_if<ReadingActions::Highlight>(&action))
                    store->annotations()->highlight(highlight->range, highlight->text, content.text, content.target,
                                                    1, TextPlace{QStringLiteral("quenor"), 1, 1});
            });
            layout->addWidget(entry);
            entries.append(entry);
        }
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(760, 600);
        window.show();
        // Lets the first layout finish before the benchmark asks where a word lies.
        QApplication::processEvents();
    }

    // A word in the unmarked second half of the clicked entry's text.
    TextRange word() const
    {
        const QString& text = texts[clickedEntry];
        // For 700 characters the search starts at 525, well clear of the stored spans, which start
        // in the first half.
        const qsizetype from = text.indexOf(QLatin1Char(' '), text.size() * 3 / 4) + 1;
        return TextRange::between(from, text.indexOf(QLatin1Char(' '), from));
    }
};

void click(QWidget* widget, QPoint point)
{
    // Each click far from the last in time, so none counts as a double-click.
    static quint64 time = 0;
    // Static, so the time also keeps rising when the benchmark function is run again.
    time += 10'000;
    const QPointF global = widget->mapToGlobal(QPointF(point));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), global, Qt::LeftButton, Qt::LeftButton, {});
    press.setTimestamp(time);
    QApplication::sendEvent(widget, &press);
    // The button state of a release is the one after it, hence no button held.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), global, Qt::LeftButton, Qt::NoButton, {});
    release.setTimestamp(time);
    QApplication::sendEvent(widget, &release);
}

void EntryHighlightClick(benchmark::State& state)
{
    Reader reader;
    EntryText* entry = reader.entries[clickedEntry];
    ReadingTextView* view = entry->textView();
    AnnotationStore& notes = *reader.store->annotations();
    const TextRange word = reader.word();
    QTextCursor cursor(view->document());
    // The middle of the word, so that the click falls inside it and not on a boundary. The
    // rectangle is in viewport coordinates, which is why the viewport receives the click.
    cursor.setPosition(int(word.start + word.length / 2));
    const QPoint point = view->cursorRect(cursor).center();
    const QString& text = reader.texts[clickedEntry];

    double clickSeconds = 0;
    double storeSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        click(view->viewport(), point);
        // Runs the action that the click queued, and with it the store's change and the entries'
        // response.
        QApplication::processEvents();
        // Paints before returning, so the paint falls inside the measured time.
        view->viewport()->repaint();
        const double click = std::chrono::duration<double>(Clock::now() - start).count();
        // Only this span is reported; the check, the removal and the store call below stay out of
        // it.
        state.SetIterationTime(click);
        clickSeconds += click;
        // Relies on the newest record standing first, as do both removals.
        if (notes.all().first().range() != word)
            state.SkipWithError("the click stored no highlight of the word");
        // Takes the store back to its 10,000 records, and the events after it let the entries drop
        // the mark before the next click.
        notes.remove(notes.all().first().uuid);
        QApplication::processEvents();

        {
            // Covers the removal too: the entries hear of neither change, and the store ends as
            // they last saw it.
            const QSignalBlocker quiet(&notes);
            const auto alone = Clock::now();
            // The same arguments as the click's handler passes, so the two times differ only by
            // the work around the call.
            notes.highlight(word, text.mid(word.start, word.length), text, unitTarget(clickedEntry + 1), 1,
                            TextPlace{QStringLiteral("quenor"), 1, 1});
            storeSeconds += std::chrono::duration<double>(Clock::now() - alone).count();
            notes.remove(notes.all().first().uuid);
        }
    }
    const double iterations = double(state.iterations());
    // Means for one iteration: 0.5 s of clicks and 0.1 s of store calls over 100 iterations give
    // 5, 1 and 4 ms.
    state.counters["click_ms"] = 1000 * clickSeconds / iterations;
    state.counters["highlight_ms"] = 1000 * storeSeconds / iterations;
    state.counters["above_ms"] = 1000 * (clickSeconds - storeSeconds) / iterations;
}
BENCHMARK(EntryHighlightClick)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
