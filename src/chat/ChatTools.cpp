/*
 * Carries one tool call from its name and argument text to a JSON answer. execute() parses the
 * arguments, and the search, page and area tools gather a Found list that shaped() cuts to the
 * budgets, enters in the ledger and turns into text; listChapters() answers directly. Nothing is
 * held before shaped(), so a call that fails while gathering leaves the evidence as it was.
 */
#include "chat/ChatJson.h"
#include "chat/ChatResearch.h"
#include "chat/ChatToolArguments.h"
#include "chat/StudyChatError.h"
#include "state/TextClusters.h"

#include <QJsonArray>

// The model's four read-only tools. Their arguments are outside input, read and
// bounded by ChatToolArguments before the library sees them; values reach
// SQL only as bound parameters and a query reaches the full-text index only as
// the normaliser's phrase.

namespace {

constexpr qint64 searchLimit = 8;
constexpr qint64 matnPageLimit = 20;
// Applied after the units are loaded, whereas the matn limit goes into the library call.
constexpr qsizetype bookPageUnits = 8;
constexpr qint64 areaLimit = 8;

const QString resultNote = QStringLiteral(
    "Results are bounded excerpts. Empty results do not prove a passage is absent. Use nextOffset with read_page for "
    "longer commentary pages; area filters depend on available links.");

} // namespace

// Defined ahead of the members below because their coroutines create it and return it by value.
struct ChatResearch::Found {
    QList<ChatEvidence> items;
};

// The parameters are taken by value, so the coroutine keeps its own strings while it waits on the
// library.
QCoro::Task<QString> ChatResearch::execute(QString name, QString arguments)
{
    // A question stopped before this call ends here with CancelledError, before anything is
    // parsed.
    m_stop->check();
    // Parsed for every tool, even list_chapters, which uses no member, so bad JSON is refused
    // before the name is looked at.
    const QJsonObject object = ChatToolArguments::object(arguments);

    if (name == QLatin1String("list_chapters")) {
        QCoro::Task<QString> listing = listChapters();
        co_return co_await std::move(listing);
    }
    if (name == QLatin1String("search_library")) {
        QCoro::Task<Found> searching = searchLibrary(object);
        const Found found = co_await std::move(searching);
        co_return shaped(found, true);
    }
    if (name == QLatin1String("read_page")) {
        QCoro::Task<Found> reading = readPage(object);
        const Found found = co_await std::move(reading);
        co_return shaped(found, true);
    }
    if (name == QLatin1String("read_area")) {
        QCoro::Task<Found> reading = readArea(object);
        const Found found = co_await std::move(reading);
        co_return shaped(found, false);
    }
    ChatToolArguments::refuse(QStringLiteral("Unknown read-only library tool."));
}

QCoro::Task<void> ChatResearch::checkSource(QString sourceID)
{
    QCoro::Task<QList<BookSource>> loading = await(m_library->sources());
    const QList<BookSource> sources = co_await std::move(loading);
    // The dictionary is refused even when the library lists it, in step with adoptInitial(), which
    // leaves it out of the sources offered.
    const bool known = sourceID != QLatin1String("dictionary")
        && std::any_of(sources.cbegin(), sources.cend(), [&](const BookSource& s) { return s.id == sourceID; });
    if (!known)
        ChatToolArguments::refuse(QStringLiteral("Unknown source_id."));
}

QCoro::Task<ChatResearch::Found> ChatResearch::searchLibrary(QJsonObject arguments)
{
    const ChatToolArguments::Search search = ChatToolArguments::search(arguments);
    const QString& query = search.query;
    const QString& scope = search.scope;
    const std::optional<QString>& sourceID = search.sourceID;
    // The source is checked before the range is read, so a call wrong in both gets the message
    // about the source.
    if (sourceID) {
        QCoro::Task<void> checking = checkSource(*sourceID);
        co_await std::move(checking);
    }
    const ChatToolArguments::Range range = ChatToolArguments::range(arguments);

    Found found;
    // With scope "both" and no source both searches run, matn first, each asked for at most 8
    // results. A source of "matn" leaves only this search, another source only the next one. Scope
    // "commentaries" with source "matn" runs neither and gives an empty list.
    if (scope != QLatin1String("commentaries") && (!sourceID || *sourceID == QLatin1String("matn"))) {
        QCoro::Task<QList<Passage>> searching
            = await(m_library->chatPassages(query, range.chapterID, range.start, range.end, std::nullopt, std::nullopt, searchLimit));
        const QList<Passage> passages = co_await std::move(searching);
        for (const Passage& passage : passages) {
            QCoro::Task<QString> naming = title(passage);
            const QString passageTitle = co_await std::move(naming);
            found.items.append(ChatEvidence::matn(passage, passageTitle));
        }
    }
    // An absent source compares unequal to "matn", so it lets this search run.
    if (scope != QLatin1String("matn") && sourceID != QStringLiteral("matn")) {
        QCoro::Task<QList<Commentary>> searching = await(
            m_library->chatCommentaries(query, sourceID, range.chapterID, range.start, range.end, m_context.checkedOnly, searchLimit));
        const QList<Commentary> units = co_await std::move(searching);
        for (const Commentary& unit : units)
            found.items.append(ChatEvidence::commentary(unit, std::nullopt, 0, query));
    }
    co_return found;
}

QCoro::Task<ChatResearch::Found> ChatResearch::readPage(QJsonObject arguments)
{
    const QString sourceID = ChatToolArguments::string(arguments, QStringLiteral("source_id"));
    QCoro::Task<void> checking = checkSource(sourceID);
    co_await std::move(checking);
    const ChatToolArguments::Page page = ChatToolArguments::page(arguments);

    Found found;
    // The offset plays no part for matn; only the commentary units below are given it.
    if (sourceID == QLatin1String("matn")) {
        QCoro::Task<QList<Passage>> loading = await(
            m_library->chatPassages(QString(), std::nullopt, std::nullopt, std::nullopt, page.volume, page.page, matnPageLimit));
        const QList<Passage> passages = co_await std::move(loading);
        for (const Passage& passage : passages) {
            QCoro::Task<QString> naming = title(passage);
            const QString passageTitle = co_await std::move(naming);
            found.items.append(ChatEvidence::matn(passage, passageTitle));
        }
        co_return found;
    }
    QCoro::Task<QList<Commentary>> loading = await(m_library->units(sourceID, page.volume, page.page));
    const QList<Commentary> units = co_await std::move(loading);
    // first() needs a count within the list, so the minimum matters when a page has fewer than 8
    // units.
    for (const Commentary& unit : units.first(std::min(units.size(), bookPageUnits)))
        found.items.append(ChatEvidence::commentary(unit, std::nullopt, page.offset, std::nullopt));
    co_return found;
}

QCoro::Task<ChatResearch::Found> ChatResearch::readArea(QJsonObject arguments)
{
    const ChatToolArguments::Area area = ChatToolArguments::area(arguments);
    QCoro::Task<std::optional<Passage>> loadingPassage = await(m_library->passage(area.passageID));
    const std::optional<Passage> centre = co_await std::move(loadingPassage);
    if (!centre)
        ChatToolArguments::refuse(ChatToolArguments::unknownArea());

    // With the centre at position 10, before 1 and after 2, the range is 9 to 12. areaWidth keeps
    // it to five positions at most, which is under areaLimit.
    QCoro::Task<QList<Passage>> loadingArea = await(m_library->chatPassages(
        QString(), std::nullopt, centre->position - area.before, centre->position + area.after, std::nullopt, std::nullopt, areaLimit));
    const QList<Passage> passages = co_await std::move(loadingArea);
    Found found;
    for (const Passage& passage : passages) {
        QCoro::Task<QString> naming = title(passage);
        const QString passageTitle = co_await std::move(naming);
        found.items.append(ChatEvidence::matn(passage, passageTitle));
        QCoro::Task<QList<Commentary>> loadingUnits = await(m_library->commentaries(passage.id));
        const QList<Commentary> units = co_await std::move(loadingUnits);
        for (const Commentary& unit : units) {
            // commentaries() is not given the checked flag, unlike chatCommentaries(), so the
            // filter is applied here.
            if (!m_context.checkedOnly || unit.isChecked())
                found.items.append(ChatEvidence::commentary(unit, passage.id, 0, std::nullopt));
        }
    }
    co_return found;
}

QCoro::Task<QString> ChatResearch::listChapters()
{
    QCoro::Task<QList<Chapter>> loading = await(m_library->chapters());
    const QList<Chapter> chapters = co_await std::move(loading);
    // Chapters are not evidence: they are not held, count towards no budget and come back as a
    // bare array without a note.
    QJsonArray array;
    for (const Chapter& chapter : chapters)
        array.append(QJsonObject{{QStringLiteral("id"), chapter.id},
                                 {QStringLiteral("title"), chapter.title},
                                 {QStringLiteral("count"), chapter.count}});
    co_return ChatJson::jsonString(array);
}

QString ChatResearch::shaped(const Found& found, bool alwaysLimited)
{
    QList<ChatEvidence> returned;
    QList<TextClusters> returnedCharacters;
    qint64 callTotal = 0;
    for (const ChatEvidence& item : found.items) {
        TextClusters characters(item.text);
        const qint64 length = characters.size();
        // The loop stops at the first item that does not fit, so the answer is an unbroken front
        // part of the findings: lengths of 25000, 10000 and 8000 return two items, since 43000
        // exceeds callBudget.
        if (callTotal + length > callBudget)
            break;
        // An item already held costs the research budget nothing and can be returned again when
        // that budget is full. It still counts towards this call.
        if (!m_evidence.contains(item.id) && m_characters + length > researchBudget)
            break;
        hold(item, length);
        returned.append(item);
        returnedCharacters.append(std::move(characters));
        callTotal += length;
    }
    // Search and page calls always report "limited", because their row limits may cut results
    // before this list is made. An area call reports it only when a budget stopped the loop.
    return ChatJson::jsonString(QJsonObject{
        {QStringLiteral("evidence"), ChatJson::evidencePayload(returned, returnedCharacters)},
        {QStringLiteral("limited"), alwaysLimited || returned.size() < found.items.size()},
        {QStringLiteral("note"), resultNote},
    });
}
