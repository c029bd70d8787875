/*
 * Finds the feed's address, decides whether it may be requested, and reads the version it lists.
 * The steps are separate: fetch requests the address as given, so a caller puts the text from
 * configuredAddress through fetchableAddress first. A failure of any kind comes back as an empty
 * optional, without a reason.
 */
#include "app/ReleaseFeed.h"

#include "BuildInfo.h"
#include "library/LoopbackAddress.h"
#include "library/BoundedReply.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

// Lets a unique_ptr own a reply: a reply may still be delivering signals when its owner goes, so
// it is deleted from the event loop and not on the spot.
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
    // Strict mode refuses malformed text where the default mode would try to repair it, so a
    // mistyped address is not turned into another one.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (url.scheme() == QLatin1String("https"))
        return url;
    if (url.scheme() == QLatin1String("http") && isLoopbackAddress(url.host()))
        return url;
    return std::nullopt;
}

QVersionNumber runningVersion() { return QVersionNumber::fromString(QString::fromUtf8(BuildInfo::shortVersion)); }

QCoro::Task<std::optional<QVersionNumber>> fetch(QNetworkAccessManager& network, QUrl address,
                                                 std::chrono::milliseconds timeout)
{
    QNetworkRequest request(address);
    // A redirect could lead anywhere, plain http included.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    // Declared before the bounded reader and the timer that refer to it, so it is released after
    // both on every way out.
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(network.get(request));

    const BoundedReply bounded(reply.get(), maximumBytes);
    // The whole exchange has the time, not each pause in it: a feed that
    // trickles a byte at a time is given up on too.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    deadline.start(timeout);

    co_await reply.get();
    deadline.stop();
    // An answer cut short by the deadline or by the size limit ends here too: abort() leaves the
    // reply with an error, and the size limit is asked for by itself.
    if (bounded.exceeded() || reply->error() != QNetworkReply::NoError
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    const std::optional<QByteArray> body = bounded.body();
    if (!body)
        co_return std::nullopt;
    co_return listedVersion(*body);
}

} // namespace ReleaseFeed
