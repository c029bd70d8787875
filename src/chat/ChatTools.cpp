#include "chat/ChatJson.h"
#include "chat/ChatResearch.h"
#include "chat/StudyChatError.h"
#include "library/ArabicText.h"
#include "state/TextClusters.h"

#include <QJsonArray>

#include <cmath>

// The model's four read-only tools. Their arguments are outside input: each is
// read by a checking reader and bounded before the library sees it; values reach
// SQL only as bound parameters and a query reaches the full-text index only as
// the normaliser's phrase.

namespace {

constexpr qsizetype argumentsLimit = 8000; // UTF-8 bytes
constexpr qsizetype stringLimit = 500;
constexpr double integerLimit = 1000000;
constexpr qint64 searchLimit = 8;
constexpr qint64 matnPageLimit = 20;
constexpr qsizetype bookPageUnits = 8;
constexpr qint64 areaWidth = 2;
constexpr qint64 areaLimit = 8;

const QString resultNote = QStringLiteral(
    "Results are bounded excerpts. Empty results do not prove a passage is absent. Use nextOffset with read_page for "
    "longer commentary pages; area filters depend on available links.");

[[noreturn]] void refuse(const QString& message) { throw StudyChatError::invalidArguments(message); }

QString string(const QJsonObject& arguments, const QString& name)
{
    const QJsonValue value = arguments.value(name);
    if (!value.isString() || characterCount(value.toString()) > stringLimit)
        refuse(QStringLiteral("Invalid ") + name + QLatin1Char('.'));
    return value.toString();
}

std::optional<qint64> integer(const QJsonObject& arguments, const QString& name, bool required)
{
    const QJsonValue value = arguments.value(name);
    if (value.isUndefined() || value.isNull()) {
        if (required)
            refuse(QStringLiteral("Missing ") + name + QLatin1Char('.'));
        return std::nullopt;
    }
    const std::optional<qint64> number = ChatJson::integral(value);
    if (!number || std::abs(*number) >= qint64(integerLimit))
        refuse(QStringLiteral("Invalid ") + name + QLatin1Char('.'));
    return number;
}

bool isChecked(const QString& status)
{
    return status == QLatin1String("reviewed") || status == QLatin1String("source-checked");
}

} // namespace

struct ChatResearch::Found {
    QList<ChatEvidence> items;
};

QCoro::Task<QString> ChatResearch::execute(QString name, QString arguments)
{
    m_stop->check();
    if (arguments.toUtf8().size() > argumentsLimit)
        refuse(QStringLiteral("Invalid tool arguments."));
    const QJsonDocument document = ChatJson::parse(arguments.toUtf8());
    if (!document.isObject())
        refuse(QStringLiteral("Invalid tool arguments."));
    const QJsonObject object = document.object();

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
    refuse(QStringLiteral("Unknown read-only library tool."));
}

QCoro::Task<void> ChatResearch::checkSource(QString sourceID)
{
    QCoro::Task<QList<BookSource>> loading = await(m_library->sources());
    const QList<BookSource> sources = co_await std::move(loading);
    const bool known = sourceID != QLatin1String("dictionary")
        && std::any_of(sources.cbegin(), sources.cend(), [&](const BookSource& s) { return s.id == sourceID; });
    if (!known)
        refuse(QStringLiteral("Unknown source_id."));
}

QCoro::Task<ChatResearch::Found> ChatResearch::searchLibrary(QJsonObject arguments)
{
    const QString query = string(arguments, QStringLiteral("query"));
    const QString scope = string(arguments, QStringLiteral("scope"));
    if (ArabicText::normalize(query).isEmpty()
        || (scope != QLatin1String("matn") && scope != QLatin1String("commentaries") && scope != QLatin1String("both")))
        refuse(QStringLiteral("Use a nonempty Arabic query and a valid scope."));
    std::optional<QString> sourceID;
    if (const QJsonValue value = arguments.value(QStringLiteral("source_id")); value.isString()) {
        sourceID = value.toString();
        QCoro::Task<void> checking = checkSource(*sourceID);
        co_await std::move(checking);
    }
    const std::optional<qint64> chapter = integer(arguments, QStringLiteral("chapter_id"), false);
    const std::optional<qint64> start = integer(arguments, QStringLiteral("start_position"), false);
    const std::optional<qint64> end = integer(arguments, QStringLiteral("end_position"), false);
    if (start && end && *end < *start)
        refuse(QStringLiteral("start_position must not exceed end_position."));

    Found found;
    if (scope != QLatin1String("commentaries") && (!sourceID || *sourceID == QLatin1String("matn"))) {
        QCoro::Task<QList<Passage>> searching
            = await(m_library->chatPassages(query, chapter, start, end, std::nullopt, std::nullopt, searchLimit));
        const QList<Passage> passages = co_await std::move(searching);
        for (const Passage& passage : passages) {
            QCoro::Task<QString> naming = title(passage);
            const QString passageTitle = co_await std::move(naming);
            found.items.append(ChatEvidence::matn(passage, passageTitle));
        }
    }
    if (scope != QLatin1String("matn") && sourceID != QStringLiteral("matn")) {
        QCoro::Task<QList<Commentary>> searching = await(
            m_library->chatCommentaries(query, sourceID, chapter, start, end, m_context.checkedOnly, searchLimit));
        const QList<Commentary> units = co_await std::move(searching);
        for (const Commentary& unit : units)
            found.items.append(ChatEvidence::commentary(unit, std::nullopt, 0, query));
    }
    co_return found;
}

QCoro::Task<ChatResearch::Found> ChatResearch::readPage(QJsonObject arguments)
{
    const QString sourceID = string(arguments, QStringLiteral("source_id"));
    QCoro::Task<void> checking = checkSource(sourceID);
    co_await std::move(checking);
    const qint64 volume = *integer(arguments, QStringLiteral("volume"), true);
    const qint64 page = *integer(arguments, QStringLiteral("page"), true);
    const qint64 offset = *integer(arguments, QStringLiteral("offset"), true);
    if (volume < 0 || page < 0 || offset < 0)
        refuse(QStringLiteral("Page values and offset must be nonnegative."));

    Found found;
    if (sourceID == QLatin1String("matn")) {
        QCoro::Task<QList<Passage>> loading = await(
            m_library->chatPassages(QString(), std::nullopt, std::nullopt, std::nullopt, volume, page, matnPageLimit));
        const QList<Passage> passages = co_await std::move(loading);
        for (const Passage& passage : passages) {
            QCoro::Task<QString> naming = title(passage);
            const QString passageTitle = co_await std::move(naming);
            found.items.append(ChatEvidence::matn(passage, passageTitle));
        }
        co_return found;
    }
    QCoro::Task<QList<Commentary>> loading = await(m_library->units(sourceID, volume, page));
    const QList<Commentary> units = co_await std::move(loading);
    for (const Commentary& unit : units.first(std::min(units.size(), bookPageUnits)))
        found.items.append(ChatEvidence::commentary(unit, std::nullopt, offset, std::nullopt));
    co_return found;
}

QCoro::Task<ChatResearch::Found> ChatResearch::readArea(QJsonObject arguments)
{
    const qint64 passageID = *integer(arguments, QStringLiteral("passage_id"), true);
    const qint64 before = *integer(arguments, QStringLiteral("before"), true);
    const qint64 after = *integer(arguments, QStringLiteral("after"), true);
    const QString unknownArea = QStringLiteral("Unknown passage or area wider than 2 units on either side.");
    if (before < 0 || before > areaWidth || after < 0 || after > areaWidth)
        refuse(unknownArea);
    QCoro::Task<std::optional<Passage>> loadingPassage = await(m_library->passage(passageID));
    const std::optional<Passage> centre = co_await std::move(loadingPassage);
    if (!centre)
        refuse(unknownArea);

    QCoro::Task<QList<Passage>> loadingArea = await(m_library->chatPassages(
        QString(), std::nullopt, centre->position - before, centre->position + after, std::nullopt, std::nullopt, areaLimit));
    const QList<Passage> passages = co_await std::move(loadingArea);
    Found found;
    for (const Passage& passage : passages) {
        QCoro::Task<QString> naming = title(passage);
        const QString passageTitle = co_await std::move(naming);
        found.items.append(ChatEvidence::matn(passage, passageTitle));
        QCoro::Task<QList<Commentary>> loadingUnits = await(m_library->commentaries(passage.id));
        const QList<Commentary> units = co_await std::move(loadingUnits);
        for (const Commentary& unit : units) {
            if (!m_context.checkedOnly || isChecked(unit.status))
                found.items.append(ChatEvidence::commentary(unit, passage.id, 0, std::nullopt));
        }
    }
    co_return found;
}

QCoro::Task<QString> ChatResearch::listChapters()
{
    QCoro::Task<QList<Chapter>> loading = await(m_library->chapters());
    const QList<Chapter> chapters = co_await std::move(loading);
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
        if (callTotal + length > callBudget)
            break;
        if (!m_evidence.contains(item.id) && m_characters + length > researchBudget)
            break;
        hold(item, length);
        returned.append(item);
        returnedCharacters.append(std::move(characters));
        callTotal += length;
    }
    return ChatJson::jsonString(QJsonObject{
        {QStringLiteral("evidence"), ChatJson::evidencePayload(returned, returnedCharacters)},
        {QStringLiteral("limited"), alwaysLimited || returned.size() < found.items.size()},
        {QStringLiteral("note"), resultNote},
    });
}
