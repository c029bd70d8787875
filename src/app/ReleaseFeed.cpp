#include "app/ReleaseFeed.h"

#include "BuildInfo.h"
#include "library/LoopbackAddress.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

namespace ReleaseFeed {

QString configuredAddress()
{
    if (qEnvironmentVariableIsSet(addressVariable))
        return qEnvironmentVariable(addressVariable).trimmed();
    return QString::fromUtf8(BuildInfo::releaseFeedUrl).trimmed();
}

std::optional<QUrl> fetchableAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (url.scheme() == QLatin1String("https"))
        return url;
    if (url.scheme() == QLatin1String("http") && isLoopbackAddress(url.host()))
        return url;
    return std::nullopt;
}

std::optional<QVersionNumber> listedVersion(const QByteArray& body)
{
    const QJsonValue value = QJsonDocument::fromJson(body).object().value(QLatin1String("version"));
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    qsizetype end = 0;
    const QVersionNumber version = QVersionNumber::fromString(text, &end);
    if (version.isNull() || end != text.size())
        return std::nullopt;
    return version;
}

QVersionNumber runningVersion() { return QVersionNumber::fromString(QString::fromUtf8(BuildInfo::shortVersion)); }

bool isNewer(const QVersionNumber& listed, const QVersionNumber& running)
{
    return QVersionNumber::compare(listed.normalized(), running.normalized()) > 0;
}

QCoro::Task<std::optional<QVersionNumber>> fetch(QNetworkAccessManager& network, QUrl address,
                                                 std::chrono::milliseconds timeout)
{
    QNetworkRequest request(address);
    // A redirect could lead anywhere, plain http included.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(network.get(request));

    // Stopped as soon as the body is known to be too long, not once it has all come.
    const auto tooLong = std::make_shared<bool>(false);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [reply = reply.get(), tooLong](qint64 received, qint64 total) {
                         if (received > maximumBytes || total > maximumBytes) {
                             *tooLong = true;
                             reply->abort();
                         }
                     });
    // The whole exchange has the time, not each pause in it: a feed that
    // trickles a byte at a time is given up on too.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    deadline.start(timeout);

    co_await reply.get();
    deadline.stop();
    if (*tooLong || reply->error() != QNetworkReply::NoError
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    const QByteArray body = reply->read(maximumBytes + 1);
    if (body.size() > maximumBytes)
        co_return std::nullopt;
    co_return listedVersion(body);
}

} // namespace ReleaseFeed
