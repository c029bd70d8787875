#include "settings/DefaultsFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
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


// The length of the UTF-8 sequence that starts at bytes[at], or 0 when none
// starts there (a stray continuation byte, an overlong form, a surrogate, a
// code point past U+10FFFF, a sequence cut short).
qsizetype utf8Length(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : 0; };
    const uchar lead = byte(at);
    if (lead < 0x80)
        return 1;
    uchar low = 0x80, high = 0xBF;
    qsizetype length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return length;
}

// A character of the private-use area that the bytes spell neither as
// UTF-8 nor as a JSON escape.
std::optional<QChar> unusedMark(const QByteArray& bytes)
{
    const QByteArray lower = bytes.toLower();
    for (char16_t code = 0xE000; code < 0xE100; ++code) {
        const QChar mark(code);
        const QByteArray escape = QStringLiteral("\\u%1").arg(int(code), 4, 16, QLatin1Char(u'0')).toLatin1();
        if (!bytes.contains(QString(mark).toUtf8()) && !lower.contains(escape))
            return mark;
    }
    return std::nullopt;
}

// The bytes with every byte that starts no UTF-8 sequence replaced by the mark.
QByteArray marked(const QByteArray& bytes, QChar mark)
{
    const QByteArray replacement = QString(mark).toUtf8();
    QByteArray result;
    result.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        if (const qsizetype length = utf8Length(bytes, at)) {
            result.append(bytes.constData() + at, length);
            at += length;
        } else {
            result.append(replacement);
            ++at;
        }
    }
    return result;
}

bool holds(const QJsonValue& value, QChar mark)
{
    if (value.isString())
        return value.toString().contains(mark);
    if (value.isArray()) {
        const QJsonArray items = value.toArray();
        return std::any_of(items.begin(), items.end(), [&](const QJsonValue& item) { return holds(item, mark); });
    }
    if (value.isObject()) {
        const QJsonObject entries = value.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it.key().contains(mark) || holds(it.value(), mark))
                return true;
    }
    return false;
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

std::optional<Contents> parse(const QByteArray& bytes)
{
    if (bytes.trimmed().isEmpty())
        return Contents();
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // The parser refuses the whole file for one byte that is not UTF-8.
    // Each such byte becomes a mark no byte of the file spells, and only the
    // values that hold a mark are lost.
    std::optional<QChar> mark;
    if (error.error == QJsonParseError::IllegalUTF8String && (mark = unusedMark(bytes)))
        document = QJsonDocument::fromJson(marked(bytes, *mark), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    Contents contents;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (mark && (it.key().contains(*mark) || holds(it.value(), *mark))) {
            contents.unreadableKeys.append(QString(it.key()).replace(*mark, QChar::ReplacementCharacter));
            continue;
        }
        std::optional<QVariant> value = decode(it.value());
        contents.values.insert(it.key(), value ? *value : QVariant::fromValue(KeptValue{it.value()}));
    }
    return contents;
}

QByteArray serialize(const QVariantMap& values)
{
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object.insert(it.key(), encode(it.value()));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

} // namespace DefaultsFormat
