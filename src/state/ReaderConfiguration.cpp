/*
 * Turns the reader's settings into JSON and back. Decoding starts from a default object, overlays
 * the fields it finds and then bounds the three numbers, so the caller gets a complete
 * configuration or none. Both directions have to spell the keys alike, since a key known to one
 * side only reads as absent and silently yields its default.
 */
#include "state/ReaderConfiguration.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <type_traits>

QByteArray ReaderConfiguration::toJson() const
{
    const QJsonObject object{
        {QStringLiteral("fontName"), fontName},
        {QStringLiteral("matnSize"), matnSize},
        {QStringLiteral("commentarySize"), commentarySize},
        {QStringLiteral("lineSpacing"), lineSpacing},
        {QStringLiteral("showReferences"), showReferences},
        {QStringLiteral("wordActions"), wordActions},
        {QStringLiteral("showUnreviewedLinks"), showUnreviewedLinks},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

namespace {

// Reads one optional field: absent or null keeps the default; false when the
// value is there but of another type.
template <typename T>
bool read(const QJsonObject& object, const char* key, T& field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if constexpr (std::is_same_v<T, QString>) {
        if (!value.isString())
            return false;
        field = value.toString();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.isBool())
            return false;
        field = value.toBool();
    } else {
        // JSON has a single number type, so a size written as 30 is accepted just like 30.5.
        if (!value.isDouble())
            return false;
        field = value.toDouble();
    }
    return true;
}

// Infinities go to the nearer end; a number that is none keeps the default.
double clamped(double value, ReaderConfiguration::Range range, double fallback)
{
    // NaN compares false with both ends, so the clamp below would let it through.
    if (std::isnan(value))
        return fallback;
    return std::clamp(value, range.minimum, range.maximum);
}

} // namespace

std::optional<ReaderConfiguration> ReaderConfiguration::fromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    ReaderConfiguration configuration;
    // Stops at the first field of a wrong type; the partly filled configuration is then dropped.
    const bool ok = read(object, "fontName", configuration.fontName) && read(object, "matnSize", configuration.matnSize)
        && read(object, "commentarySize", configuration.commentarySize)
        && read(object, "lineSpacing", configuration.lineSpacing)
        && read(object, "showReferences", configuration.showReferences)
        && read(object, "wordActions", configuration.wordActions)
        && read(object, "showUnreviewedLinks", configuration.showUnreviewedLinks);
    if (!ok)
        return std::nullopt;
    // A fresh object supplies the fallbacks, because the numbers in configuration may already be
    // overwritten. With the present ranges a matnSize of 200 becomes 64 and a lineSpacing of -5
    // becomes 0.
    const ReaderConfiguration defaults;
    configuration.matnSize = clamped(configuration.matnSize, matnSizeRange, defaults.matnSize);
    configuration.commentarySize = clamped(configuration.commentarySize, commentarySizeRange, defaults.commentarySize);
    configuration.lineSpacing = clamped(configuration.lineSpacing, lineSpacingRange, defaults.lineSpacing);
    return configuration;
}
