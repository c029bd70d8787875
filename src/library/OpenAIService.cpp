/*
 * Builds requests to the service and carries out one exchange at a time as a coroutine. The base
 * address comes from the environment if that names a loopback address, otherwise it is the public
 * service. An exchange ends in one of three ways: a Reply, which is empty when the body was too
 * long or incomplete, a CancelledError, or a NetworkError when no usable HTTP answer came.
 */
#include "library/OpenAIService.h"

#include "library/CancelledError.h"
#include "library/LoopbackAddress.h"
#include "library/NetworkError.h"
#include "library/BoundedReply.h"

#include <QCoroNetworkReply>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// Accepts scheme, host and port alone: a lone "/" passes, while a path such as "/v1", a query, a
// fragment or a user name gives nullopt. The result is rebuilt from those three parts, and a
// missing port stays unset.
std::optional<QUrl> loopbackAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return std::nullopt;
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()
        || (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return std::nullopt;
    if (!isLoopbackAddress(url.host()))
        return std::nullopt;
    QUrl address;
    address.setScheme(url.scheme());
    address.setHost(url.host());
    address.setPort(url.port());
    return address;
}

// Connection, time-out, abort and proxy failures; the codes from 201 on are
// Qt's reading of an HTTP status, which the caller reads itself.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// How often a running request looks at its cancellation token, which has no
// signal of its own.
constexpr std::chrono::milliseconds cancellationCheck{20};

// The coroutine may resume, and finish, inside the reply's own finished signal, where deleting it
// at once would destroy an object still in use; the event loop deletes it afterwards.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

namespace OpenAIService {

QUrl baseAddress()
{
    static const QUrl service(QStringLiteral("https://api.openai.com"));
    const QString named = qEnvironmentVariable(addressVariable);
    if (named.isEmpty())
        return service;
    if (const std::optional<QUrl> loopback = loopbackAddress(named))
        return *loopback;
    qWarning("%s is not a loopback address; using the OpenAI service", addressVariable);
    return service;
}

QNetworkRequest request(const QString& path, const QString& key, std::chrono::milliseconds timeout)
{
    QUrl url = baseAddress();
    url.setPath(path);
    QNetworkRequest request(url);
    // Redirects are not followed, so the key goes to no other address; a 3xx status comes back to
    // the caller as it is.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(int(timeout.count()));
    return request;
}

QCoro::Task<Reply> post(QNetworkAccessManager& network, QNetworkRequest request, QByteArray body,
                        std::shared_ptr<std::atomic_bool> cancelled)
{
    const auto isCancelled = [&cancelled] { return cancelled && cancelled->load(); };
    if (isCancelled())
        throw CancelledError();
    // Declared before the two objects that follow it, so that they are destroyed first, while the
    // reply still exists.
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(network.post(request, body));
    const BoundedReply bounded(reply.get(), maximumReplyBytes);
    QTimer watch;
    if (cancelled) {
        // Aborting finishes the reply, which resumes the co_await below. The lambda holds its own
        // share of the token, and the connection ends with the reply.
        QObject::connect(&watch, &QTimer::timeout, reply.get(), [reply = reply.get(), cancelled] {
            if (cancelled->load())
                reply->abort();
        });
        watch.start(cancellationCheck);
    }
    co_await reply.get();
    watch.stop();
    // Tested before the reply's error, so an abort through the token is reported as a cancellation
    // and not as a network failure. A reply that arrived in full is dropped too if the token is
    // set by now.
    if (isCancelled())
        throw CancelledError();
    if (bounded.exceeded())
        co_return Reply{};
    // Both tests are needed: a 404 sets an error on the reply too, yet is returned with its status
    // and body, while a connection closed after a 200 status line has a valid status but throws.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status line followed by a connection lost inside the body is no reply.
    if (status.isValid() && !isTransportFailure(reply->error())) {
        if (const std::optional<QByteArray> whole = bounded.body())
            co_return Reply{status.toInt(), *whole};
        co_return Reply{};
    }
    throw NetworkError(reply->error(), reply->errorString());
}

} // namespace OpenAIService
