#include "settings/Defaults.h"

#include "settings/AppLanguage.h"
#include "settings/DefaultsFormat.h"
#include "settings/PrivateFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <variant>

using DefaultsFormat::isKept;

Defaults::Defaults(const QString& filePath, QObject* parent) : Defaults(filePath, writeDelay, parent) {}

Defaults::Defaults(const QString& filePath, std::chrono::milliseconds holdBack, QObject* parent)
    : QObject(parent), m_path(filePath)
{
    m_pendingWrite = new QTimer(this);
    m_pendingWrite->setSingleShot(true);
    m_pendingWrite->setInterval(holdBack);
    connect(m_pendingWrite, &QTimer::timeout, this, &Defaults::flush);
    // The standard settings live as long as the process: what is held back
    // must reach the file before the application's loop ends.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Defaults::flush);
    read();
}

Defaults::~Defaults() { flush(); }

void Defaults::read()
{
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink())
        return; // the first run
    // Made before the files were owner-only, or copied in with a looser mode.
    PrivateFiles::makeOwnerOnly(info.absolutePath());
    PrivateFiles::makeOwnerOnly(m_path);
    using Cause = PrivateFiles::UnreadableFile::Cause;
    std::variant<QByteArray, PrivateFiles::UnreadableFile> read = PrivateFiles::readWhole(m_path, largestFile);
    std::optional<PrivateFiles::UnreadableFile> unreadable;
    const auto failure = [&](Cause cause, const QString& detail) {
        unreadable = PrivateFiles::UnreadableFile{m_path, cause, detail, std::nullopt};
    };
    if (auto* why = std::get_if<PrivateFiles::UnreadableFile>(&read)) {
        unreadable = std::move(*why);
    } else if (const QByteArray& bytes = std::get<QByteArray>(read); bytes.trimmed().isEmpty()) {
        // Never written so: even no settings at all are written as an object.
        failure(Cause::empty, QStringLiteral("the file is empty"));
    } else if (std::optional<DefaultsFormat::Contents> contents = DefaultsFormat::parse(bytes)) {
        m_values = std::move(contents->values);
        if (contents->unreadableKeys.isEmpty())
            return;
        // The file as it was goes aside whole, for what the user may still
        // make of those values; the others are kept in the new one.
        failure(Cause::damaged, QStringLiteral("the values of %1 are not UTF-8 text").arg(contents->unreadableKeys.join(u", ")));
        unreadable->unreadableKeys = contents->unreadableKeys;
    } else {
        failure(Cause::damaged, QStringLiteral("it is not a settings file"));
    }
    // Taken as empty, the file would be replaced by the next write, and every
    // bookmark, reading session and reader setting in it would be gone.
    // Logged in English: the interface language is itself a setting, not read yet.
    const QString& why = unreadable->detail;
    unreadable->keptAs = PrivateFiles::setAside(m_path);
    if (unreadable->keptAs && !unreadable->unreadableKeys.isEmpty()) {
        qWarning("Some values in the settings file %s could not be read (%s); it was kept as %s and the other values are kept",
                 qUtf8Printable(m_path), qUtf8Printable(why), qUtf8Printable(*unreadable->keptAs));
        // Written soon, not here: a failure's words would be looked up in the
        // interface language, read from these very settings, still being made.
        // Until then only the copy aside holds them.
        m_unsaved = true;
        QMetaObject::invokeMethod(this, &Defaults::flush, Qt::QueuedConnection);
    } else if (unreadable->keptAs) {
        qWarning("The settings file %s could not be read (%s); it was kept as %s and the settings start from their defaults",
                 qUtf8Printable(m_path), qUtf8Printable(why), qUtf8Printable(*unreadable->keptAs));
    } else {
        m_writeRefused = QString::fromLocal8Bit(std::strerror(errno));
        qWarning("The settings file %s could not be read (%s) and could not be kept aside (%s); nothing will be written over it",
                 qUtf8Printable(m_path), qUtf8Printable(why), qUtf8Printable(*m_writeRefused));
    }
    m_unreadable = unreadable;
}

void Defaults::write()
{
    // Nothing is called out under the lock: the reason's words are looked up
    // in the interface language, which is itself read from these settings.
    QByteArray bytes;
    std::optional<QString> refused;
    quint64 generation = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_unsaved)
            return;
        refused = m_writeRefused;
        if (!refused)
            bytes = DefaultsFormat::serialize(m_values);
        generation = m_generation;
    }
    const std::optional<QString> failure =
        refused ? PrivateFiles::whyNotWritten(m_path, 0, *refused) : PrivateFiles::write(m_path, bytes);
    bool firstFailure = false;
    bool savedAgain = false;
    {
        QMutexLocker lock(&m_mutex);
        // A value set while the file was written waits for the next write.
        m_unsaved = failure.has_value() || generation != m_generation;
        if (failure == m_writeFailure)
            return;
        firstFailure = failure && !m_writeFailure;
        savedAgain = !failure;
        m_writeFailure = failure;
    }
    if (savedAgain)
        qInfo("The settings are saved again in %s", qUtf8Printable(m_path));
    if (!firstFailure)
        return;
    qWarning("The settings could not be saved in %s (%s); they are kept until the program ends and saved at the next change",
             qUtf8Printable(m_path), qUtf8Printable(*failure));
    Q_EMIT writeFailed(*failure);
}

std::optional<PrivateFiles::UnreadableFile> Defaults::takeUnreadable()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_unreadable, std::nullopt);
}

QString Defaults::writeFailureMessage(const QString& reason)
{
    return L(QStringLiteral("The settings cannot be saved: %@ Your changes are kept until the program ends, and each new change tries again."),
             reason);
}

std::optional<QString> Defaults::writeFailure() const
{
    QMutexLocker lock(&m_mutex);
    return m_writeFailure;
}

Defaults& Defaults::standard()
{
    static Defaults* instance = [] {
        // Where QSettings keeps an application's settings in a format of its own.
        // How long a change is held back may be set for the tests of the
        // whole program, which must tell a write on the way out from one the
        // hold-back made.
        bool named = false;
        const int holdBack = qEnvironmentVariableIntValue("TALVERA_SORVIK_SETTINGS_HOLD_BACK_MS", &named);
        auto* defaults = new Defaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                          + QStringLiteral("/Sorvik/Talvera Sorvik.json"),
                                      named && holdBack > 0 ? std::chrono::milliseconds(holdBack) : writeDelay);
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
    const QVariant value = m_values.value(key);
    return isKept(value) ? QVariant() : value;
}

bool Defaults::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key) && !isKept(m_values.value(key));
}

void Defaults::setValue(const QString& key, const QVariant& value)
{
    {
        QMutexLocker lock(&m_mutex);
        m_values.insert(key, value);
        m_unsaved = true;
        ++m_generation;
    }
    // Writes what was held back too.
    flush();
    Q_EMIT changed(key);
}

void Defaults::setValueSoon(const QString& key, const QVariant& value)
{
    {
        QMutexLocker lock(&m_mutex);
        m_values.insert(key, value);
        m_unsaved = true;
        ++m_generation;
    }
    // Not restarted by later changes: a reader stepping on without a pause
    // would otherwise hold its position back until it stopped.
    if (!m_pendingWrite->isActive())
        m_pendingWrite->start();
    Q_EMIT changed(key);
}

void Defaults::setAside(const QString& key)
{
    QString aside;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_values.contains(key))
            return;
        const QString stamped = key + QStringLiteral(".unreadable-")
            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        aside = stamped;
        // Another value of the key set aside within the same millisecond.
        for (int copy = 2; m_values.contains(aside); ++copy)
            aside = stamped + QStringLiteral("-%1").arg(copy);
        m_values.insert(aside, m_values.take(key));
        m_unsaved = true;
        ++m_generation;
    }
    qWarning("The value stored under %s cannot be read; it is kept under %s", qUtf8Printable(key),
             qUtf8Printable(aside));
}

void Defaults::flush()
{
    m_pendingWrite->stop();
    write();
}

void Defaults::remove(const QString& key)
{
    {
        QMutexLocker lock(&m_mutex);
        m_values.remove(key);
        m_unsaved = true;
        ++m_generation;
    }
    flush();
    Q_EMIT changed(key);
}
