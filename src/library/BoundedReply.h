#pragma once

#include <QByteArray>
#include <QMetaObject>

#include <memory>
#include <optional>

class QNetworkReply;

// Reads the body of a reply from an outside service as it arrives and keeps it
// within a size, so that no service, however fast it sends and whatever length
// it announces, can fill the program's memory. Qt's network thread is let run
// only a small buffer ahead of this reading; the reply is aborted as soon as
// it announces a longer body or more than the limit has come, and the cause is
// logged (with the address, never a header). Made right after the request is
// sent, and lives beside the reply while it runs.
class BoundedReply {
public:
    // How far Qt may read ahead of the body taken in here.
    static constexpr qint64 readAheadBytes = 256 * 1024;

    BoundedReply(QNetworkReply* reply, qint64 maximumBytes);
    ~BoundedReply();
    BoundedReply(const BoundedReply&) = delete;
    BoundedReply& operator=(const BoundedReply&) = delete;

    // Whether the reply was stopped for its size.
    bool exceeded() const;
    // The finished reply's whole body; none when it passed the limit.
    std::optional<QByteArray> body() const;

private:
    struct State;

    QNetworkReply* m_reply;
    std::shared_ptr<State> m_state;
    QMetaObject::Connection m_announced;
    QMetaObject::Connection m_arriving;
};
