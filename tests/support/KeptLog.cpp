/*
 * Captures log messages by swapping Qt's message handler and category filter for the lifetime of
 * an object. The handler is a plain function without an object to write to, so the text sits in a
 * global that a mutex guards against logging from other threads.
 */
#include "support/KeptLog.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex mutex;
QString kept;

void keep(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    QMutexLocker lock(&mutex);
    kept += QString::fromUtf8(context.category) + QLatin1Char(' ') + message + QLatin1Char('\n');
}

// A filter rather than rules: rules from the environment (QT_LOGGING_RULES)
// would override ours.
void allButTheStandInsServer(QLoggingCategory* category)
{
    const bool enabled = !QByteArray(category->categoryName()).startsWith("qt.httpserver");
    for (const QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
        category->setEnabled(type, enabled);
}

} // namespace

KeptLog::KeptLog()
{
    {
        QMutexLocker lock(&mutex);
        // Cleared before the handler goes in, so the text starts with this object's own messages.
        // The lock is released first, because the mutex is not recursive and keep() takes it.
        kept.clear();
    }
    m_previousFilter = QLoggingCategory::installFilter(allButTheStandInsServer);
    m_previousHandler = qInstallMessageHandler(keep);
}

KeptLog::~KeptLog()
{
    qInstallMessageHandler(m_previousHandler);
    QLoggingCategory::installFilter(m_previousFilter);
}

QString KeptLog::text() const
{
    QMutexLocker lock(&mutex);
    return kept;
}

bool KeptLog::showsSecret(const QString& key) const
{
    const QString logged = text();
    return logged.contains(key) || logged.contains(QStringLiteral("Bearer"), Qt::CaseInsensitive)
        || logged.contains(QStringLiteral("Authorization"), Qt::CaseInsensitive);
}
