#include "settings/DefaultsFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>
#include <utility>

namespace DefaultsFormat {

namespace {

QJsonValue encode(const QVariant& value)
{
    auto tagged = [](const char* type, const QJsonValue& v) {
        return QJsonObject{{QStringLiteral("t"), QLatin1String(type)}, {QStringLiteral("v"), v}};
    };
    if (isKept(value))
        return value.value<KeptValue>().stored;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return tagged("bool", value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return tagged("int", value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return tagged("real", value.toDouble());
    case QMetaType::QByteArray:
        return tagged("data", QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray items;
        for (const QVariant& item : value.toList())
            items.append(encode(item));
        return tagged("list", items);
    }
    case QMetaType::QVariantMap: {
        QJsonObject entries;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            entries.insert(it.key(), encode(it.value()));
        return tagged("map", entries);
    }
    default:
        return tagged("text", value.toString());
    }
}

std::optional<QVariant> decode(const QJsonValue& stored)
{
    const QJsonObject object = stored.toObject();
    const QString type = object.value(QStringLiteral("t")).toString();
    const QJsonValue v = object.value(QStringLiteral("v"));
    if (type == QLatin1String("bool") && v.isBool())
        return v.toBool();
    if (type == QLatin1String("int") && v.isDouble()) {
        // Only a whole number that fits 64 bits; anything else would read as 0.
        const qint64 integer = v.toInteger(std::numeric_limits<qint64>::min());
        if (double(integer) != v.toDouble())
            return std::nullopt;
        return QVariant(integer);
    }
    if (type == QLatin1String("real") && v.isDouble())
        return v.toDouble();
    if (type == QLatin1String("text") && v.isString())
        return v.toString();
    if (type == QLatin1String("data") && v.isString()) {
        // Strictly: a lenient decoding skips what is not base64 and reads the
        // rest, which the next write would store in place of the original.
        QByteArray::FromBase64Result data =
            QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!data)
            return std::nullopt;
        return std::move(*data);
    }
    if (type == QLatin1String("list") && v.isArray()) {
        // Element by element: one element this version cannot read costs
        // only itself, and stays in the list as it was stored.
        QVariantList items;
        for (const QJsonValue& item : v.toArray()) {
            std::optional<QVariant> decoded = decode(item);
            items.append(decoded ? *decoded : QVariant::fromValue(KeptValue{item}));
        }
        return items;
    }
    if (type == QLatin1String("map") && v.isObject()) {
        QVariantMap map;
        const QJsonObject entries = v.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            std::optional<QVariant> decoded = decode(it.value());
            if (!decoded)
                return std::nullopt;
            map.insert(it.key(), *decoded);
        }
        return map;
    }
    return std::nullopt;
}

} // namespace

bool isKept(const QVariant& value) { return value.metaType() == QMetaType::fromType<KeptValue>(); }

QJsonValue stored(const QVariant& value) { return encode(value); }

QString briefly(const QJsonValue& stored)
{
    constexpr qsizetype shown = 60;
    // QJsonDocument holds only objects and arrays; a bare value goes in one.
    const QByteArray wrapped = QJsonDocument(QJsonArray{stored}).toJson(QJsonDocument::Compact);
    const QString form = QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
    if (form.size() <= shown)
        return form;
    // Never half a surrogate pair.
    const qsizetype cut = form.at(shown - 1).isHighSurrogate() ? shown - 1 : shown;
    return form.left(cut) + QStringLiteral("… (%1 characters)").arg(form.size());
}

std::optional<QVariantMap> parse(const QByteArray& bytes)
{
    if (bytes.trimmed().isEmpty())
        return QVariantMap();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QVariantMap values;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::optional<QVariant> value = decode(it.value());
        values.insert(it.key(), value ? *value : QVariant::fromValue(KeptValue{it.value()}));
    }
    return values;
}

QByteArray serialize(const QVariantMap& values)
{
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object.insert(it.key(), encode(it.value()));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

} // namespace DefaultsFormat
