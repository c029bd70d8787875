/*
 * Watches a reply's download progress, aborts it once either size passes the limit, and checks the
 * size again when the body is read.
 */
#include "library/ReplySizeLimit.h"

#include <QNetworkReply>

ReplySizeLimit::ReplySizeLimit(QNetworkReply* reply, qint64 maximumBytes)
    : m_reply(reply)
    , m_maximumBytes(maximumBytes)
{
    m_watch = QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                               [reply, maximumBytes, exceeded = m_exceeded](qint64 received, qint64 total) {
                                   if (!*exceeded && (received > maximumBytes || total > maximumBytes)) {
                                       *exceeded = true;
                                       // The flag is set first because abort() emits finished()
                                       // before it returns.
                                       reply->abort();
                                   }
                               });
}

ReplySizeLimit::~ReplySizeLimit() { QObject::disconnect(m_watch); }

std::optional<QByteArray> ReplySizeLimit::body() const
{
    if (exceeded())
        return std::nullopt;
    // Reading one byte past the limit tells an exact fit from an overlong body.
    QByteArray body = m_reply->read(m_maximumBytes + 1);
    if (body.size() > m_maximumBytes)
        return std::nullopt;
    return body;
}
