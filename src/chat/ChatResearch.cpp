/*
 * Builds the reading context for one question and keeps the ledger of evidence that the tool calls
 * add to later. initialEvidence() awaits the library records one after another, then hands them to
 * adoptInitial(), which picks the texts, rebuilds the ledger and shapes the JSON without
 * suspending, so no other coroutine sees a half-filled ledger. New entries pass through hold(),
 * which changes m_evidence, m_lengths and m_characters together.
 */
#include "chat/ChatResearch.h"

#include "chat/ChatJson.h"
#include "chat/StudyChatError.h"
#include "state/TextClusters.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

const QString neighbourNote
    = QStringLiteral("Neighbouring passages provide context, not a claim that every linked commentary covers every clause.");

} // namespace

// The loaders and execute() dereference library and stop with no null test, so both must be set.
ChatResearch::ChatResearch(std::shared_ptr<StudyLibrary> library, ChatReadingContext context, SorvikEdition edition,
                           ChatStopToken stop)
    : m_library(std::move(library))
    , m_context(std::move(context))
    , m_edition(std::move(edition))
    , m_stop(std::move(stop))
{
}

void ChatResearch::remember(const QList<ChatEvidence>& items)
{
    for (const ChatEvidence& item : items) {
        // hold() would turn away a known id too; testing here first spares counting its
        // characters.
        if (!m_evidence.contains(item.id))
            hold(item, characterCount(item.text));
    }
}

void ChatResearch::hold(const ChatEvidence& item, qint64 length)
{
    // The first text held under an id stays. A total of exactly researchBudget still fits: with
    // 99000 held, a length of 1000 is kept and 1001 is skipped.
    if (m_evidence.contains(item.id) || m_characters + length > researchBudget)
        return;
    m_evidence.insert(item.id, item);
    m_lengths.insert(item.id, length);
    m_characters += length;
}

QList<ChatEvidence> ChatResearch::allEvidence() const
{
    QList<ChatEvidence> items = m_evidence.values();
    // Sorting makes the order independent of the map. adoptInitial() depends on it, since earlier
    // items compete for the remaining room in this order.
    std::stable_sort(items.begin(), items.end(),
                     [](const ChatEvidence& a, const ChatEvidence& b) { return a.id < b.id; });
    return items;
}

QCoro::Task<QString> ChatResearch::title(Passage passage)
{
    QCoro::Task<QList<BookSource>> loading = await(m_library->sources());
    const QList<BookSource> sources = co_await std::move(loading);
    for (const BookSource& source : sources) {
        if (source.id == passage.citationSourceID)
            co_return source.title;
    }
    // A passage whose source is not listed falls back to the edition's book title.
    co_return m_edition.bookTitle;
}

QCoro::Task<QJsonObject> ChatResearch::initialEvidence()
{
    QCoro::Task<std::optional<Passage>> loadingOpen = await(m_library->passage(m_context.passageID));
    const std::optional<Passage> open = co_await std::move(loadingOpen);
    if (!open)
        throw StudyChatError::invalidArguments(QStringLiteral("Reading passage not found."));

    QCoro::Task<QString> naming = title(*open);
    const QString openTitle = co_await std::move(naming);
    InitialRecords records{*open, openTitle, {}, {}, {}};

    // At position 5 this asks for 4 to 6, at position 1 for 1 to 2, because the lower end is held
    // at 1. The range covers the open passage as well, so the loop drops it by id.
    QCoro::Task<QList<Passage>> loadingNeighbours = await(m_library->chatPassages(
        QString(), std::nullopt, std::max<qint64>(open->position - 1, 1), open->position + 1, std::nullopt, std::nullopt, 8));
    const QList<Passage> neighbours = co_await std::move(loadingNeighbours);
    for (const Passage& neighbour : neighbours) {
        if (neighbour.id == open->id)
            continue;
        QCoro::Task<QString> namingNeighbour = title(neighbour);
        const QString neighbourTitle = co_await std::move(namingNeighbour);
        records.neighbours.append({neighbour, neighbourTitle});
    }

    QCoro::Task<QList<Commentary>> loadingLinked = await(m_library->commentaries(open->id));
    records.linked = co_await std::move(loadingLinked);
    QCoro::Task<QList<BookSource>> loadingSources = await(m_library->sources());
    records.sources = co_await std::move(loadingSources);
    co_return adoptInitial(records);
}

QJsonObject ChatResearch::adoptInitial(const InitialRecords& records)
{
    const Passage& open = records.open;
    QList<ChatEvidence> passages{ChatEvidence::matn(open, records.openTitle)};
    for (const auto& [neighbour, neighbourTitle] : records.neighbours)
        passages.append(ChatEvidence::matn(neighbour, neighbourTitle));

    QList<ChatEvidence> pages;
    QSet<qint64> pageIDs;
    // Book pages on screen are gathered whatever checkedOnly says. Their ids are recorded so that
    // a linked unit with the same id is not gathered again below.
    for (const Commentary& unit : m_context.visibleUnits) {
        if (!unit.isBookPage)
            continue;
        pages.append(ChatEvidence::commentary(unit, std::nullopt, 0, std::nullopt));
        pageIDs.insert(unit.id);
    }
    QList<ChatEvidence> units;
    for (const Commentary& unit : records.linked) {
        if (pageIDs.contains(unit.id) || (m_context.checkedOnly && !unit.isChecked()))
            continue;
        units.append(ChatEvidence::commentary(unit, open.id, 0, std::nullopt));
    }

    // The open passage, the pages the reader sees, its neighbours, its units.
    const QList<ChatEvidence> gathered = QList<ChatEvidence>{passages.first()} + pages + passages.sliced(1) + units;
    // Each text is seen as characters once: its length here, its quotations
    // in the payload.
    QList<ChatEvidence> kept;
    QList<TextClusters> keptCharacters;
    qint64 total = 0;
    for (const ChatEvidence& item : gathered) {
        TextClusters characters(item.text);
        // An item too long for the room left is passed over without ending the loop: lengths of
        // 50000, 30000 and 15000 keep the first and third, 65000 in all.
        if (total + characters.size() > initialCap)
            continue;
        total += characters.size();
        kept.append(item);
        keptCharacters.append(std::move(characters));
    }

    // Items and lengths must be taken out before the ledger is cleared. The kept items go back
    // first and total at most initialCap, so at least 30000 characters of the budget remain for
    // the earlier ones; those that no longer fit are dropped.
    const QList<ChatEvidence> earlier = allEvidence();
    const QHash<QString, qint64> earlierLengths = std::exchange(m_lengths, {});
    m_evidence.clear();
    m_characters = 0;
    for (qsizetype i = 0; i < kept.size(); ++i)
        hold(kept[i], keptCharacters[i].size());
    for (const ChatEvidence& item : earlier)
        hold(item, earlierLengths.value(item.id));

    QJsonArray sourceArray;
    // The dictionary is left out because checkSource() refuses it as a source_id.
    for (const BookSource& source : records.sources) {
        if (source.id != QLatin1String("dictionary"))
            sourceArray.append(QJsonObject{{QStringLiteral("id"), source.id},
                                           {QStringLiteral("title"), source.title},
                                           {QStringLiteral("author"), source.author}});
    }
    QJsonArray visible;
    for (const Commentary& unit : m_context.visibleUnits)
        visible.append(unit.id);
    QJsonObject viewport;
    for (auto it = m_context.viewportUnitIDs.cbegin(); it != m_context.viewportUnitIDs.cend(); ++it)
        viewport.insert(it.key(), it.value());

    // "limited" tells only of texts left out by initialCap, not of units removed by the checked
    // filter. "visible_unit_ids" names every visible unit, even one that has no evidence here.
    return QJsonObject{
        {QStringLiteral("passage_id"), open.id},
        {QStringLiteral("position"), open.position},
        {QStringLiteral("chapter_id"), open.chapterID},
        {QStringLiteral("chapter"), open.chapterTitle},
        {QStringLiteral("active_source_id"), m_context.activeSourceID},
        {QStringLiteral("focused_unit_id"),
         m_context.focusedUnitID ? QJsonValue(*m_context.focusedUnitID) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("checked_links_only"), m_context.checkedOnly},
        {QStringLiteral("visible_unit_ids"), visible},
        {QStringLiteral("viewport_unit_ids"), viewport},
        {QStringLiteral("sources"), sourceArray},
        {QStringLiteral("evidence"), ChatJson::evidencePayload(kept, keptCharacters)},
        {QStringLiteral("limited"), kept.size() < gathered.size()},
        {QStringLiteral("note"), neighbourNote},
    };
}
