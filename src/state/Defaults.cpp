#include "state/Defaults.h"

#include "state/AppLanguage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtDebug>

#include <limits>
#include <optional>
#include <utility>

namespace DefaultsFormat {

// A stored value this version cannot read (a type it does not know, or a value
// of the wrong type for its tag), carried through every write unchanged.
struct KeptValue {
    QJsonValue stored;
};

} // namespace DefaultsFormat

Q_DECLARE_METATYPE(DefaultsFormat::KeptValue)

namespace {

using DefaultsFormat::KeptValue;

bool isKept(const QVariant& value) { return value.metaType() == QMetaType::fromType<KeptValue>(); }

// Each value is stored as {"t": type, "v": value} so that a bool, an integer
// and a text never read back as one another.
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
    if (type == QLatin1String("data") && v.isString())
        return QByteArray::fromBase64(v.toString().toLatin1());
    if (type == QLatin1String("list") && v.isArray()) {
        QVariantList items;
        for (const QJsonValue& item : v.toArray()) {
            std::optional<QVariant> decoded = decode(item);
            if (!decoded)
                return std::nullopt;
            items.append(*decoded);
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
        std::optional<QVariant> value = decode(it.value());
        map.insert(it.key(), value ? *value : QVariant::fromValue(KeptValue{it.value()}));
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

Defaults::Defaults(const std::function<std::unique_ptr<QSettings>()>& make) { open(make); }

Defaults::Defaults(const QString& filePath, QObject* parent) : QObject(parent)
{
    open([&] { return std::make_unique<QSettings>(filePath, jsonFormat()); });
}

Defaults::~Defaults() { flush(); }

void Defaults::open(const std::function<std::unique_ptr<QSettings>()>& make)
{
    m_pendingWrite = new QTimer(this);
    m_pendingWrite->setSingleShot(true);
    m_pendingWrite->setInterval(writeDelay);
    connect(m_pendingWrite, &QTimer::timeout, this, &Defaults::flush);
    // The standard settings live as long as the process: what is held back
    // must reach the file before the application's loop ends.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Defaults::flush);

    m_settings = make();
    m_settings->installEventFilter(this);
    if (m_settings->status() != QSettings::FormatError)
        return;
    // Taken as empty, the file would be replaced by the next write, and every
    // bookmark, reading session and reader setting in it would be gone.
    const QString path = m_settings->fileName();
    m_settings.reset();
    const QString aside = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (QFile::rename(path, aside)) {
        m_keptAside = aside;
        // In English: the interface language is itself a setting, not read yet.
        qWarning("The settings file %s could not be read; it was kept as %s and the settings start from their defaults",
                 qUtf8Printable(path), qUtf8Printable(aside));
    } else {
        qWarning("The settings file %s cannot be read and could not be kept aside", qUtf8Printable(path));
    }
    m_settings = make();
    m_settings->installEventFilter(this);
}

bool Defaults::eventFilter(QObject* watched, QEvent* event)
{
    // QSettings writes every change to the file in the next turn of the loop
    // by itself; what setValueSoon holds back waits for its timer instead.
    return watched == m_settings.get() && event->type() == QEvent::UpdateRequest && m_pendingWrite->isActive();
}

std::optional<QString> Defaults::takeKeptAsidePath()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_keptAside, std::nullopt);
}

QString Defaults::keptAsideMessage(const QString& path)
{
    return L(QStringLiteral("The settings could not be read and start from their defaults. The unreadable file was kept as %@."),
             path);
}

Defaults& Defaults::standard()
{
    static Defaults* instance = [] {
        auto* defaults = new Defaults([] {
            return std::make_unique<QSettings>(jsonFormat(), QSettings::UserScope, QStringLiteral("Sorvik"),
                                               QStringLiteral("Talvera Sorvik"));
        });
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
    const QVariant value = m_settings->value(key);
    return isKept(value) ? QVariant() : value;
}

bool Defaults::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->contains(key) && !isKept(m_settings->value(key));
}

void Defaults::setValue(const QString& key, const QVariant& value)
{
    {
        QMutexLocker lock(&m_mutex);
        m_settings->setValue(key, value);
        m_settings->sync();
    }
    // The sync wrote what was held back too.
    m_pendingWrite->stop();
    Q_EMIT changed(key);
}

void Defaults::setValueSoon(const QString& key, const QVariant& value)
{
    {
        QMutexLocker lock(&m_mutex);
        m_settings->setValue(key, value);
    }
    m_pendingWrite->start();
    Q_EMIT changed(key);
}

void Defaults::flush()
{
    m_pendingWrite->stop();
    QMutexLocker lock(&m_mutex);
    m_settings->sync();
}

void Defaults::remove(const QString& key)
{
    {
        QMutexLocker lock(&m_mutex);
        m_settings->remove(key);
        m_settings->sync();
    }
    m_pendingWrite->stop();
    Q_EMIT changed(key);
}
