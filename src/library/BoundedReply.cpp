#include "library/BoundedReply.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

struct BoundedReply::State {
    qint64 maximumBytes;
    QByteArray body;
    bool exceeded = false;

    void stop(QNetworkReply* reply, const char* cause, qint64 bytes)
    {
        exceeded = true;
        body = QByteArray();
        // The address alone: a query or user part could carry something private.
        const QString address =
            reply->url().toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
        qWarning("The reply from %s was stopped: %s %lld bytes, over the limit of %lld", qUtf8Printable(address),
                 cause, bytes, maximumBytes);
        reply->abort();
    }

    // Takes in what has come so far, as long as it stays within the limit.
    void take(QNetworkReply* reply)
    {
        while (!exceeded && reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(readAheadBytes);
            if (chunk.isEmpty())
                return;
            if (body.size() + chunk.size() > maximumBytes) {
                stop(reply, "its body passed", body.size() + chunk.size());
                return;
            }
            body += chunk;
        }
    }
};

BoundedReply::BoundedReply(QNetworkReply* reply, qint64 maximumBytes)
    : m_reply(reply)
    , m_state(std::make_shared<State>(State{maximumBytes, {}, false}))
{
    reply->setReadBufferSize(readAheadBytes);
    // Qt starts a request with a body (a POST) only once the event loop turns,
    // and a size set before that start holds back nothing: set once more after
    // it, while the reply still waits for its answer.
    QMetaObject::invokeMethod(
        reply, [reply] { reply->setReadBufferSize(readAheadBytes); }, Qt::QueuedConnection);
    m_announced = QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, state = m_state] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!state->exceeded && length.isValid() && length.toLongLong() > state->maximumBytes)
            state->stop(reply, "it announced", length.toLongLong());
    });
    m_arriving = QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state = m_state] { state->take(reply); });
}

BoundedReply::~BoundedReply()
{
    QObject::disconnect(m_announced);
    QObject::disconnect(m_arriving);
}

bool BoundedReply::exceeded() const { return m_state->exceeded; }

std::optional<QByteArray> BoundedReply::body() const
{
    m_state->take(m_reply);
    if (m_state->exceeded)
        return std::nullopt;
    return m_state->body;
}
