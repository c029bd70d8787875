#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <memory>

// The OpenAI HTTP API as the program reaches it: the address, the authorised
// request and one exchange. The key travels only in the request's header, the
// request never follows a redirect (which could carry the key to another host),
// and nothing here logs a header.
namespace OpenAIService {

// Names a stand-in of the service on this machine for the tests. Only an
// address of 127.0.0.1 or ::1 is taken; anything else leaves the real service.
inline constexpr char addressVariable[] = "TALVERA_SORVIK_OPENAI_ADDRESS";

// https://api.openai.com, or the loopback stand-in named by addressVariable.
QUrl baseAddress();

// A JSON POST to path (e.g. "/v1/embeddings") authorised with the key.
QNetworkRequest request(const QString& path, const QString& key, std::chrono::milliseconds timeout);

// Many times the longest answer either endpoint gives (an embedding, or a
// chat response with its schema and text).
inline constexpr qint64 maximumReplyBytes = 8 * 1024 * 1024;

struct Reply {
    // 0 for a reply whose body passed maximumReplyBytes: it is stopped there
    // and kept nowhere, and no status of the service's is taken as success.
    int status = 0;
    QByteArray body;
};

// Sends the request and waits for the whole reply on the calling thread, which
// must own network and run an event loop. The HTTP status is read before Qt's
// error flag, so a 401 or a 500 comes back as a Reply; a request that got no
// whole HTTP reply (no connection, a time-out, an abort, also after the status
// line) throws NetworkError. Once `cancelled` is set the request is aborted and
// the exchange ends in CancelledError.
QCoro::Task<Reply> post(QNetworkAccessManager& network, QNetworkRequest request, QByteArray body,
                        std::shared_ptr<std::atomic_bool> cancelled = {});

} // namespace OpenAIService
