/*
 * Turns the JSON text of a tool call into checked values, stopping at the first bad one with a
 * message. object() parses the text; search(), range(), page() and area() then pull their members
 * from the result, mostly through string() and integer(). search() and range() are separate steps,
 * which lets the caller check the source between them.
 */
#include "chat/ChatToolArguments.h"

#include "chat/ChatJson.h"
#include "chat/StudyChatError.h"
#include "library/ArabicText.h"
#include "library/WholeNumber.h"
#include "state/TextClusters.h"

#include <QJsonDocument>

#include <cstdlib>

namespace ChatToolArguments {

void refuse(const QString& message) { throw StudyChatError::invalidArguments(message); }

QJsonObject object(const QString& arguments)
{
    const QByteArray utf8 = arguments.toUtf8();
    // The size is tested before parsing and in bytes: an Arabic letter usually takes two, so 8000
    // bytes hold about 4000 of them.
    if (utf8.size() > bytesLimit)
        refuse(QStringLiteral("Invalid tool arguments."));
    const QJsonDocument document = ChatJson::parse(utf8);
    if (!document.isObject())
        refuse(QStringLiteral("Invalid tool arguments."));
    return document.object();
}

QString string(const QJsonObject& arguments, const QString& name)
{
    const QJsonValue value = arguments.value(name);
    // An absent member is refused like one of the wrong type, with its name in the message, as in
    // "Invalid query."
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
    const std::optional<qint64> number = wholeNumber(value);
    // The limit itself is outside the range: 999999 and -999999 pass, 1000000 is refused.
    if (!number || *number >= integerLimit || *number <= -integerLimit)
        refuse(QStringLiteral("Invalid ") + name + QLatin1Char('.'));
    return number;
}

Search search(const QJsonObject& arguments)
{
    Search search;
    search.query = string(arguments, QStringLiteral("query"));
    search.scope = string(arguments, QStringLiteral("scope"));
    // The test runs on the normalised query, so one that normalises to nothing is refused even if
    // its raw text is not empty.
    if (ArabicText::normalize(search.query).isEmpty()
        || (search.scope != QLatin1String("matn") && search.scope != QLatin1String("commentaries")
            && search.scope != QLatin1String("both")))
        refuse(QStringLiteral("Use a nonempty Arabic query and a valid scope."));
    // A source_id that is absent, null or a number means no filter and is not an error.
    if (const QJsonValue value = arguments.value(QStringLiteral("source_id")); value.isString())
        search.sourceID = value.toString();
    return search;
}

Range range(const QJsonObject& arguments)
{
    Range range;
    range.chapterID = integer(arguments, QStringLiteral("chapter_id"), false);
    range.start = integer(arguments, QStringLiteral("start_position"), false);
    range.end = integer(arguments, QStringLiteral("end_position"), false);
    // Either end may be left open, and equal ends ask for a single position.
    if (range.start && range.end && *range.end < *range.start)
        refuse(QStringLiteral("start_position must not exceed end_position."));
    return range;
}

Page page(const QJsonObject& arguments)
{
    Page page;
    // The optional can be dereferenced because integer() with required set either returns a number
    // or throws.
    page.volume = *integer(arguments, QStringLiteral("volume"), true);
    page.page = *integer(arguments, QStringLiteral("page"), true);
    page.offset = *integer(arguments, QStringLiteral("offset"), true);
    if (page.volume < 0 || page.page < 0 || page.offset < 0)
        refuse(QStringLiteral("Page values and offset must be nonnegative."));
    return page;
}

Area area(const QJsonObject& arguments)
{
    Area area;
    area.passageID = *integer(arguments, QStringLiteral("passage_id"), true);
    area.before = *integer(arguments, QStringLiteral("before"), true);
    area.after = *integer(arguments, QStringLiteral("after"), true);
    if (area.before < 0 || area.before > areaWidth || area.after < 0 || area.after > areaWidth)
        refuse(unknownArea());
    return area;
}

// The width is spelled out in the text, so a change of areaWidth needs a change here.
QString unknownArea() { return QStringLiteral("Unknown passage or area wider than 2 units on either side."); }

} // namespace ChatToolArguments
