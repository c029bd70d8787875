#include "library/OpenAIService.h"

#include "library/NetworkError.h"

#include <QCoroNetworkReply>
#include <QHostAddress>

#include <memory>
#include <optional>

namespace {

std::optional<QUrl> loopbackAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return std::nullopt;
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()
        || (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return std::nullopt;
    const QHostAddress host(url.host());
    if (host != QHostAddress(QHostAddress::LocalHost) && host != QHostAddress(QHostAddress::LocalHostIPv6))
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
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(int(timeout.count()));
    return request;
}

QCoro::Task<Reply> post(QNetworkAccessManager& network, QNetworkRequest request, QByteArray body)
{
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(network.post(request, body));
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status line followed by a connection lost inside the body is no reply.
    if (status.isValid() && !isTransportFailure(reply->error()))
        co_return Reply{status.toInt(), reply->readAll()};
    throw NetworkError(reply->error(), reply->errorString());
}

} // namespace OpenAIService
