#pragma once

#include <QByteArray>
#include <QMetaObject>

#include <memory>
#include <optional>

class QNetworkReply;

// Keeps a reply from an outside service within a size: the reply is aborted as
// soon as its body is known to be too long, by the length it announces or by
// what has come so far, so no service can fill the program's memory. Lives
// beside the reply while it runs.
class ReplySizeLimit {
public:
    ReplySizeLimit(QNetworkReply* reply, qint64 maximumBytes);
    ~ReplySizeLimit();
    ReplySizeLimit(const ReplySizeLimit&) = delete;
    ReplySizeLimit& operator=(const ReplySizeLimit&) = delete;

    // Whether the reply was stopped for its size.
    bool exceeded() const { return *m_exceeded; }
    // The finished reply's whole body; none when it passed the limit.
    std::optional<QByteArray> body() const;

private:
    QNetworkReply* m_reply;
    qint64 m_maximumBytes;
    std::shared_ptr<bool> m_exceeded = std::make_shared<bool>(false);
    QMetaObject::Connection m_watch;
};
