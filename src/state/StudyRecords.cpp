/*
 * Converts the study records to and from JSON and hashes them along with navigation routes.
 * Reading passes each field through a small helper that gives nullopt on a wrong type, and a
 * record is built only when every field was read, so one bad field drops the whole record. The
 * keys in toJson and fromJson must therefore stay in step. Dates go both ways through
 * referenceSeconds and fromReferenceSeconds.
 */
#include "state/StudyRecords.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 referenceEpochMSecs = 978307200000;
// About 31,000 years either side of the reference date: far beyond any date
// the program records, yet its milliseconds are exact in a double and far
// inside 64 bits, so a damaged or hostile stored number cannot overflow the
// conversion and every date read is written back unchanged.
constexpr double dateLimitSeconds = 1e12;

std::optional<qint64> integerOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // toInteger gives 0 for a number that is not a whole 64-bit value, so 2.5 becomes 0, differs
    // from 2.5 and is refused, while 7.0 gives 7 and passes.
    const qint64 integer = value.toInteger();
    if (double(integer) != number)
        return std::nullopt;
    return integer;
}

std::optional<QDateTime> dateOf(const QJsonValue& value)
{
    // The negated comparison also refuses NaN, which a plain "greater than" test would let
    // through.
    if (!value.isDouble() || !(std::fabs(value.toDouble()) <= dateLimitSeconds))
        return std::nullopt;
    return fromReferenceSeconds(value.toDouble());
}

std::optional<QString> textOf(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QUuid> uuidOf(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // Unreadable text gives the null UUID, just as the text of a null UUID does, so the check
    // below looks at the text to tell them apart.
    const QUuid uuid = QUuid::fromString(text);
    // Only the bare 36-character form; QUuid would also take braces.
    if (text.size() != 36 || (uuid.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000")))
        return std::nullopt;
    return uuid;
}

// QUuid writes lower case, so the stored form needs toUpper; reading accepts either case.
QString recordUuid(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper(); }

} // namespace

// In floating point: a date near the 64-bit limit must not overflow on its way out.
double referenceSeconds(const QDateTime& date)
{
    return (double(date.toMSecsSinceEpoch()) - double(referenceEpochMSecs)) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    // NaN is handled first because clamp would pass it on to llround, which has no defined result
    // for it.
    const double bounded = std::isnan(seconds) ? 0.0 : std::clamp(seconds, -dateLimitSeconds, dateLimitSeconds);
    // Rounding matters: 1.005 * 1000 falls just under 1005, and truncating would lose a
    // millisecond. For 1.5 seconds this gives 978307200000 + 1500.
    return QDateTime::fromMSecsSinceEpoch(referenceEpochMSecs + qint64(std::llround(bounded * 1000.0)), Qt::UTC);
}

QJsonObject RecentSearch::toJson() const
{
    return QJsonObject{
        {QStringLiteral("query"), query},
        {QStringLiteral("scope"), scope},
        {QStringLiteral("date"), referenceSeconds(date)},
    };
}

std::optional<RecentSearch> RecentSearch::fromJson(const QJsonObject& object)
{
    // A missing key yields an undefined value, which the helpers refuse like a wrong type.
    const auto query = textOf(object.value(QStringLiteral("query")));
    const auto scope = textOf(object.value(QStringLiteral("scope")));
    const auto date = dateOf(object.value(QStringLiteral("date")));
    // The scope may be any text here; it is not matched against the known scopes.
    if (!query || !scope || !date)
        return std::nullopt;
    return RecentSearch{*query, *scope, *date};
}

QJsonObject ReadingSession::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), recordUuid(id)},
        {QStringLiteral("started"), referenceSeconds(started)},
        {QStringLiteral("updated"), referenceSeconds(updated)},
        {QStringLiteral("firstPassageID"), firstPassageID},
        {QStringLiteral("lastPassageID"), lastPassageID},
        {QStringLiteral("chapterTitle"), chapterTitle},
        {QStringLiteral("lastText"), lastText},
        {QStringLiteral("passageCount"), passageCount},
    };
}

std::optional<ReadingSession> ReadingSession::fromJson(const QJsonObject& object)
{
    const auto id = uuidOf(object.value(QStringLiteral("id")));
    const auto started = dateOf(object.value(QStringLiteral("started")));
    const auto updated = dateOf(object.value(QStringLiteral("updated")));
    const auto first = integerOf(object.value(QStringLiteral("firstPassageID")));
    const auto last = integerOf(object.value(QStringLiteral("lastPassageID")));
    const auto chapterTitle = textOf(object.value(QStringLiteral("chapterTitle")));
    const auto lastText = textOf(object.value(QStringLiteral("lastText")));
    const auto count = integerOf(object.value(QStringLiteral("passageCount")));
    if (!id || !started || !updated || !first || !last || !chapterTitle || !lastText || !count)
        return std::nullopt;
    // Values are matched to fields by position, so this order must follow the struct; swapping the
    // two passage ids would still compile.
    return ReadingSession{*id, *started, *updated, *first, *last, *chapterTitle, *lastText, *count};
}

// The date is hashed because equality compares it, although id() leaves it out.
size_t qHash(const RecentSearch& v, size_t seed) { return qHashMulti(seed, v.query, v.scope, v.date); }

size_t qHash(const ReadingSession& v, size_t seed)
{
    return qHashMulti(seed, v.id, v.started, v.updated, v.firstPassageID, v.lastPassageID, v.chapterTitle, v.lastText,
                      v.passageCount);
}

size_t qHash(const Route& v, size_t seed)
{
    // The index keeps a chapter and a book hit apart even if their own hashes agree.
    seed = qHash(qsizetype(v.destination.index()), seed);
    if (const Chapter* chapter = std::get_if<Chapter>(&v.destination))
        return qHash(*chapter, seed);
    if (const BookHit* hit = std::get_if<BookHit>(&v.destination))
        return qHash(*hit, seed);
    // Reached for the reader, which has no fields, so its index is all there is to hash.
    return seed;
}
