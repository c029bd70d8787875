/*
 * Reads a version out of the feed's JSON and compares versions. Text that is not JSON needs no
 * branch of its own: it yields an empty object, whose missing "version" is not a string.
 */
#include "app/ReleaseVersion.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace ReleaseFeed {

std::optional<QVersionNumber> listedVersion(const QByteArray& body)
{
    const QJsonValue value = QJsonDocument::fromJson(body).object().value(QLatin1String("version"));
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    qsizetype end = 0;
    const QVersionNumber version = QVersionNumber::fromString(text, &end);
    // Parsing stops at the first character that does not fit: "1.2-beta" gives 1.2 with end at 3
    // of 8, and is refused.
    if (version.isNull() || end != text.size())
        return std::nullopt;
    return version;
}

bool isNewer(const QVersionNumber& listed, const QVersionNumber& running)
{
    return QVersionNumber::compare(listed.normalized(), running.normalized()) > 0;
}

} // namespace ReleaseFeed
