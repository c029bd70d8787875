#include "chat/OpenAIStudyTransport.h"

#include "chat/ChatConnectionError.h"
#include "library/APIKeyStore.h"
#include "library/NetworkError.h"
#include "library/OpenAIService.h"
#include "settings/Consent.h"
#include "settings/Defaults.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>
#include <optional>

namespace {

const QString responsesPath = QStringLiteral("/v1/responses");

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

ChatConnectionError::Kind failureFor(int status)
{
    switch (status) {
    case 401:
    case 403:
        return ChatConnectionError::Kind::rejectedKey;
    case 429:
        return ChatConnectionError::Kind::rateLimit;
    default:
        return ChatConnectionError::Kind::service;
    }
}

} // namespace

QCoro::Task<QByteArray> OpenAIStudyTransport::respond(QByteArray body, ChatStopToken stop)
{
    stop->check();
    if (!Consents::given(Consent::studyChat, Defaults::standard()))
        throw ChatConnectionError(ChatConnectionError::Kind::consent);
    QCoro::Task<std::optional<QString>> reading = APIKeyStore::read();
    const std::optional<QString> key = co_await std::move(reading);
    // The key store answers through the event loop, where a stop may have come in.
    stop->check();
    if (!key || key->isEmpty())
        throw ChatConnectionError(ChatConnectionError::Kind::missingKey);

    const std::unique_ptr<QNetworkAccessManager, DeleteLater> network(new QNetworkAccessManager);
    // The manager's replies are its children: a stop aborts the one in flight,
    // which then ends as a network failure that the stop turns into CancelledError.
    QNetworkAccessManager* manager = network.get();
    const QMetaObject::Connection aborting = QObject::connect(stop.get(), &ChatStop::stopped, manager, [manager] {
        for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>())
            reply->abort();
    });
    const QNetworkRequest request = OpenAIService::request(responsesPath, *key, m_timeout);
    OpenAIService::Reply reply;
    try {
        QCoro::Task<OpenAIService::Reply> posting = OpenAIService::post(*network, request, body);
        reply = co_await std::move(posting);
    } catch (const NetworkError& error) {
        QObject::disconnect(aborting);
        // Qt ends a transfer time-out as a cancelled operation too: only the
        // stop switch tells the two apart, and the user is told which it was
        // in words of the chat's own, never the network layer's "canceled".
        stop->check();
        if (error.code() == QNetworkReply::OperationCanceledError || error.code() == QNetworkReply::TimeoutError)
            throw ChatConnectionError(ChatConnectionError::Kind::timedOut);
        throw;
    }
    QObject::disconnect(aborting);
    if (reply.status == 200)
        co_return reply.body;
    throw ChatConnectionError(failureFor(reply.status));
}
