// The study chat's text work on the generated library: resolving and
// validating a full answer against a full research budget, and shaping the
// opening reading context from loaded records. Each beside a plain pass over
// the same characters.
#include "BenchLibrary.h"

#include "chat/ChatJson.h"
#include "chat/ChatRecords.h"
#include "chat/ChatResearch.h"
#include "library/SorvikEdition.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextBoundaryFinder>

namespace {

// The longest units of the library, until they hold `characters` characters in all.
QList<Commentary> longestUnits(qsizetype characters)
{
    LibraryRepository& repository = BenchLibrary::shared().repository();
    // Equal lengths are ordered by id, so the same library gives the same units on each run.
    const QList<qint64> ids = repository.rows<qint64>(
        QStringLiteral("SELECT id FROM units WHERE text IS NOT NULL ORDER BY length(text) DESC, id LIMIT 200"), {},
        [](const LibraryRepository::Row& row) { return row.integer(0); });
    QList<Commentary> units;
    qsizetype total = 0;
    for (qint64 id : ids) {
        // Checked before a unit is added, so the last one may overshoot: for 1000 characters,
        // units of 600, 500 and 400 give the first two, 1100 in all. If the 200 rows run out
        // first, the total stays below the request.
        if (total >= characters)
            break;
        std::optional<Commentary> unit = repository.unit(id);
        units.append(*unit);
        total += unit->text.size();
    }
    return units;
}

// Counts user-perceived characters by walking the whole text. The finder starts at 0 and returns
// -1 past the end, so "abc" stops at 1, 2 and 3 and counts 3.
qsizetype graphemePass(const QString& text)
{
    qsizetype count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

// 100000 characters of evidence in chunks of the chat's size, and a draft of
// twelve blocks of eight citations spread over them.
struct Validation {
    ChatEvidenceMap evidence;
    ChatAnswerDraft draft;
    // Chunk texts in the order they were made; quotes holds the cited spans in citation order. The
    // reference relies on both orders to find the chunk a quote came from.
    QStringList texts;
    QStringList quotes;

    // Built on the first call and shared afterwards. Both benchmarks call it before their loops,
    // so the preparation is not timed.
    static const Validation& shared()
    {
        static const Validation made = [] {
            Validation v;
            qsizetype total = 0;
            QList<ChatEvidence> items;
            for (const Commentary& unit : longestUnits(400000)) {
                // The total runs across units: once it reaches 100000, this loop is skipped for
                // the units that remain. The last chunk is kept whole and may go past the mark.
                for (qint64 offset = 0; total < 100000;) {
                    ChatEvidence item = ChatEvidence::commentary(unit, std::nullopt, offset, std::nullopt);
                    const qsizetype length = item.text.size();
                    // An empty chunk adds nothing to the total, so it must end the unit or the
                    // loop might not finish.
                    if (length == 0)
                        break;
                    total += length;
                    items.append(item);
                    if (!item.nextOffset)
                        break;
                    // The next chunk starts where this one says it left off; a chunk without a
                    // next offset was the unit's last.
                    offset = *item.nextOffset;
                }
            }
            for (const ChatEvidence& item : items) {
                v.evidence.insert(item.id, item);
                v.texts.append(item.text);
            }
            qsizetype next = 0;
            for (int b = 0; b < 12; ++b) {
                ChatAnswerDraft::Block block{QStringLiteral("فقرة"), {}};
                for (int c = 0; c < 8; ++c) {
                    // Goes round the chunks in turn: with 40 of them, the 41st citation is back at
                    // the first.
                    const ChatEvidence& item = items[next++ % items.size()];
                    const QStringList spans = item.quotations();
                    // Varies the span cited from each chunk: block 2, citation 3 gives 19, which
                    // among 5 spans picks number 4. Each chunk must offer at least one span.
                    const qint64 index = (b * 8 + c) % spans.size();
                    block.citations.append({item.id, index});
                    v.quotes.append(spans[index]);
                }
                v.draft.blocks.append(block);
            }
            return v;
        }();
        return made;
    }
};

void ChatValidateAnswer(benchmark::State& state)
{
    const Validation& v = Validation::shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(v.draft.resolved(v.evidence));
}
BENCHMARK(ChatValidateAnswer)->Unit(benchmark::kMillisecond);

// The plain side walks the graphemes of every chunk once, then does one substring search for each
// of the 96 quotes.
void ChatValidateAnswer_reference(benchmark::State& state)
{
    const Validation& v = Validation::shared();
    for (auto _ : state) {
        qsizetype characters = 0;
        for (const QString& text : v.texts)
            characters += graphemePass(text);
        qsizetype found = 0;
        // Quote i was drawn from chunk i modulo the chunk count, so this looks in its own chunk:
        // with 40 chunks, quote 45 is sought in text 5.
        for (qsizetype i = 0; i < v.quotes.size(); ++i)
            found += v.texts[i % v.texts.size()].contains(v.quotes[i]) ? 1 : 0;
        benchmark::DoNotOptimize(characters + found);
    }
}
BENCHMARK(ChatValidateAnswer_reference)->Unit(benchmark::kMillisecond);

// An open passage with its neighbours, a dozen linked units, three visible
// book pages and prior evidence: more than the 70000-character cap and the
// 100000-character budget hold.
struct Opening {
    ChatReadingContext context;
    ChatResearch::InitialRecords records;
    // Evidence handed to the research before the opening records are adopted.
    QList<ChatEvidence> earlier;
    // The evidence texts of the earlier, linked and visible units, which the reference passes
    // over; the open passage and its neighbours are not among them.
    QStringList texts;

    static const Opening& shared()
    {
        static const Opening made = [] {
            Opening o;
            LibraryRepository& repository = BenchLibrary::shared().repository();
            // Three passages must come back: the middle one is opened and the outer two become its
            // neighbours.
            const QList<Passage> passages = repository.chatPassages(QString(), std::nullopt, 100, 102, std::nullopt, std::nullopt, 8);
            o.records.open = passages[1];
            o.records.openTitle = QStringLiteral("متن");
            o.records.neighbours = {{passages[0], QStringLiteral("متن")}, {passages[2], QStringLiteral("متن")}};
            o.records.sources = repository.sources();
            const QList<Commentary> units = longestUnits(200000);
            for (qsizetype i = 0; i < units.size(); ++i) {
                Commentary unit = units[i];
                // Units arrive longest first, so the three visible pages are the longest, the next
                // twelve are linked and the rest become earlier evidence: 20 units split into 3,
                // 12 and 5. The flags are set on a copy, not on the list's own unit.
                if (i < 3) {
                    unit.isBookPage = true;
                    o.context.visibleUnits.append(unit);
                } else if (i < 15) {
                    unit.status = QStringLiteral("reviewed");
                    o.records.linked.append(unit);
                } else {
                    o.earlier.append(ChatEvidence::commentary(unit, std::nullopt, 0, std::nullopt));
                }
            }
            o.context.passageID = o.records.open.id;
            for (const ChatEvidence& item : o.earlier)
                o.texts.append(item.text);
            for (const Commentary& unit : o.records.linked + o.context.visibleUnits)
                o.texts.append(ChatEvidence::commentary(unit, std::nullopt, 0, std::nullopt).text);
            return o;
        }();
        return made;
    }
};

void ChatInitialEvidence(benchmark::State& state)
{
    const Opening& o = Opening::shared();
    for (auto _ : state) {
        // A new object for each iteration, so that none starts with evidence remembered by the one
        // before.
        ChatResearch research(nullptr, o.context, SorvikEdition::talvera(), std::make_shared<ChatStop>());
        research.remember(o.earlier);
        const QJsonObject reading = research.adoptInitial(o.records);
        benchmark::DoNotOptimize(ChatJson::jsonString(reading));
    }
}
BENCHMARK(ChatInitialEvidence)->Unit(benchmark::kMillisecond);

// Counts the graphemes of the same units' evidence and writes the texts as one compact JSON array,
// with no selection or trimming to a budget.
void ChatInitialEvidence_reference(benchmark::State& state)
{
    const Opening& o = Opening::shared();
    for (auto _ : state) {
        QJsonArray array;
        qsizetype characters = 0;
        for (const QString& text : o.texts) {
            characters += graphemePass(text);
            array.append(text);
        }
        benchmark::DoNotOptimize(QJsonDocument(array).toJson(QJsonDocument::Compact));
        benchmark::DoNotOptimize(characters);
    }
}
BENCHMARK(ChatInitialEvidence_reference)->Unit(benchmark::kMillisecond);

} // namespace
