// The reading text of one commentary unit: spans found by the quotation
// highlighter, the coloured document and its layout at the reader's width,
// beside a plain document of the same text in the same font laid out alike.
// Needs a QApplication with the Amiri fonts registered.
#include "reader/CommentarySource.h"
#include "reader/ReadingDocument.h"
#include "reader/ReadingSpans.h"

#include <QApplication>
#include <QTextDocument>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

const ReadingTextStyle style{QStringLiteral("Amiri"), 23, 10};
constexpr qreal width = 700;

// Words that never repeat one another, so the quotations are the only matches.
QStringList words(const QString& stem, int count)
{
    static const QStringList letters{QStringLiteral("ب"), QStringLiteral("ت"), QStringLiteral("ج"), QStringLiteral("د"),
                                     QStringLiteral("ر"), QStringLiteral("س"), QStringLiteral("ع"), QStringLiteral("ف"),
                                     QStringLiteral("ق"), QStringLiteral("ك"), QStringLiteral("م"), QStringLiteral("ن")};
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(stem + letters.at(i % 12) + letters.at((i / 12) % 12) + letters.at((i / 144) % 12));
    return out;
}

// A 60-word passage and a 400-word unit that quotes ten of its words, in
// guillemets, six times, with 20 notes and highlights spread over it.
const ReadingTextInputs& unitInputs()
{
    static const ReadingTextInputs inputs = [] {
        const QStringList passage = words(QStringLiteral("مسا"), 60);
        const QStringList filler = words(QStringLiteral("شرح"), 340);
        QStringList unit;
        for (int quote = 0; quote < 6; ++quote) {
            unit += filler.mid(quote * 56, 56);
            const QStringList quoted = passage.mid(quote * 10, 10);
            unit.append(QStringLiteral("«") + quoted.join(QLatin1Char(' ')) + QStringLiteral("»"));
        }
        unit += filler.mid(6 * 56);
        ReadingTextInputs result{unit.join(QLatin1Char(' ')), passage.join(QLatin1Char(' ')), QStringLiteral("quenor"),
                                 false, {}, {}};
        const qsizetype step = result.text.size() / 20;
        for (int i = 0; i < 20; ++i)
            result.marks.append(AnnotationMark{QUuid::createUuid(), i % 2 == 0, TextRange{i * step + 3, 9}, {}, {}});
        return result;
    }();
    return inputs;
}

void layOut(QTextDocument& document)
{
    document.setTextWidth(width);
    benchmark::DoNotOptimize(document.size());
}

void ReadingDocumentCold(benchmark::State& state)
{
    const ReadingTextInputs& inputs = unitInputs();
    const QPalette palette = QApplication::palette();
    for (auto _ : state) {
        const QList<ReadingSpan> spans = readingSpans(inputs, CommentarySource::current());
        const std::unique_ptr<QTextDocument> document =
            ReadingDocument::build(inputs.text, inputs.isMatn, spans, style, palette);
        layOut(*document);
    }
    // Six quotations and twenty marks: a run that finds fewer measures less work.
    state.counters["spans"] = double(readingSpans(inputs, CommentarySource::current()).size());
}
BENCHMARK(ReadingDocumentCold)->Unit(benchmark::kMillisecond);

void ReadingDocumentWarm(benchmark::State& state)
{
    const ReadingTextInputs& inputs = unitInputs();
    const QPalette palette = QApplication::palette();
    ReadingSpanCache::shared().spans(inputs, CommentarySource::current());
    for (auto _ : state) {
        const QList<ReadingSpan> spans = ReadingSpanCache::shared().spans(inputs, CommentarySource::current());
        const std::unique_ptr<QTextDocument> document =
            ReadingDocument::build(inputs.text, inputs.isMatn, spans, style, palette);
        layOut(*document);
    }
}
BENCHMARK(ReadingDocumentWarm)->Unit(benchmark::kMillisecond);

void plainDocument(benchmark::State& state)
{
    const QString& text = unitInputs().text;
    const QFont font = ReadingDocument::regularFont(style.fontName, style.pixelSize);
    for (auto _ : state) {
        QTextDocument document;
        document.setDefaultFont(font);
        document.setPlainText(text);
        layOut(document);
    }
}

void ReadingDocumentCold_reference(benchmark::State& state) { plainDocument(state); }
BENCHMARK(ReadingDocumentCold_reference)->Unit(benchmark::kMillisecond);

void ReadingDocumentWarm_reference(benchmark::State& state) { plainDocument(state); }
BENCHMARK(ReadingDocumentWarm_reference)->Unit(benchmark::kMillisecond);

} // namespace
