#include "state/Defaults.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Each value is stored as {"t": type, "v": value} so that a bool, an integer
// and a text never read back as one another.
QJsonValue encode(const QVariant& value)
{
    auto tagged = [](const char* type, const QJsonValue& v) {
        return QJsonObject{{QStringLiteral("t"), QLatin1String(type)}, {QStringLiteral("v"), v}};
    };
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

QVariant decode(const QJsonValue& stored)
{
    const QJsonObject object = stored.toObject();
    const QString type = object.value(QStringLiteral("t")).toString();
    const QJsonValue v = object.value(QStringLiteral("v"));
    if (type == QLatin1String("bool") && v.isBool())
        return v.toBool();
    if (type == QLatin1String("int") && v.isDouble())
        return QVariant(qint64(v.toInteger()));
    if (type == QLatin1String("real") && v.isDouble())
        return v.toDouble();
    if (type == QLatin1String("text") && v.isString())
        return v.toString();
    if (type == QLatin1String("data") && v.isString())
        return QByteArray::fromBase64(v.toString().toLatin1());
    if (type == QLatin1String("list") && v.isArray()) {
        QVariantList items;
        for (const QJsonValue& item : v.toArray())
            items.append(decode(item));
        return items;
    }
    if (type == QLatin1String("map") && v.isObject()) {
        QVariantMap map;
        const QJsonObject entries = v.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            map.insert(it.key(), decode(it.value()));
        return map;
    }
    return QVariant();
}

bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QVariant value = decode(it.value());
        if (value.isValid())
            map.insert(it.key(), value);
    }
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), encode(it.value()));
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format jsonFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

} // namespace

Defaults::Defaults(std::unique_ptr<QSettings> settings)
    : m_settings(std::move(settings))
{
}

Defaults::Defaults(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_settings(std::make_unique<QSettings>(filePath, jsonFormat()))
{
}

Defaults::~Defaults() = default;

Defaults& Defaults::standard()
{
    static Defaults* instance = [] {
        auto* defaults = new Defaults(std::make_unique<QSettings>(
            jsonFormat(), QSettings::UserScope, QStringLiteral("Sorvik"), QStringLiteral("Talvera Sorvik")));
        // The first reader may be a worker thread (the interface language is
        // read from anywhere); the object still belongs to the main thread.
        if (QCoreApplication* app = QCoreApplication::instance())
            defaults->moveToThread(app->thread());
        return defaults;
    }();
    return *instance;
}

QVariant Defaults::value(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->value(key);
}

bool Defaults::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->contains(key);
}

void Defaults::setValue(const QString& key, const QVariant& value)
{
    {
        QMutexLocker lock(&m_mutex);
        m_settings->setValue(key, value);
        m_settings->sync();
    }
    Q_EMIT changed(key);
}

void Defaults::remove(const QString& key)
{
    {
        QMutexLocker lock(&m_mutex);
        m_settings->remove(key);
        m_settings->sync();
    }
    Q_EMIT changed(key);
}
