#include "support/AIServiceStandIn.h"

#include "library/OpenAIService.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QTcpSocket>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>

#include <stdexcept>

namespace {

QString methodName(QHttpServerRequest::Method method)
{
    const QMetaEnum names = QMetaEnum::fromType<QHttpServerRequest::Method>();
    return QString::fromLatin1(names.valueToKey(int(method))).toUpper();
}

} // namespace

QByteArray AIServiceStandIn::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

QJsonObject AIServiceStandIn::Request::json() const { return QJsonDocument::fromJson(body).object(); }

AIServiceStandIn::AIServiceStandIn()
{
    for (const QString& path : {embeddingsPath, responsesPath}) {
        m_server.route(path, [this, path](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            answer(path, Request{methodName(request.method()), path, request.headers(), request.body()}, responder);
        });
    }
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        throw std::runtime_error("the AI service stand-in could not listen on 127.0.0.1");

    m_hadAddress = qEnvironmentVariableIsSet(OpenAIService::addressVariable);
    m_previousAddress = qgetenv(OpenAIService::addressVariable);
    qputenv(OpenAIService::addressVariable, address().toString().toUtf8());
}

AIServiceStandIn::~AIServiceStandIn()
{
    m_held.clear();
    if (m_hadAddress)
        qputenv(OpenAIService::addressVariable, m_previousAddress);
    else
        qunsetenv(OpenAIService::addressVariable);
}

QUrl AIServiceStandIn::address() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    return url;
}

void AIServiceStandIn::enqueue(const QString& path, Reply reply)
{
    m_script[path].append([reply = std::move(reply)](const Request&) { return reply; });
}

void AIServiceStandIn::enqueue(const QString& path, Script script) { m_script[path].append(std::move(script)); }

AIServiceStandIn::Reply AIServiceStandIn::held() { return Reply{200, {}, {}, Delivery::held}; }

AIServiceStandIn::Reply AIServiceStandIn::cut(Delivery where) { return Reply{200, QByteArrayLiteral("{\"output\": ["), {}, where}; }

void AIServiceStandIn::answer(const QString& path, Request request, QHttpServerResponder& responder)
{
    m_requests.append(request);
    const Reply reply = m_script[path].isEmpty()
        ? error(500, QStringLiteral("The stand-in has no reply scripted for ") + path)
        : m_script[path].takeFirst()(m_requests.last());
    switch (reply.delivery) {
    case Delivery::held:
        m_held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
        return;
    case Delivery::cutBeforeStatus:
        responder.socket()->disconnectFromHost();
        return;
    case Delivery::cutAfterStatus:
        // Promises more body than it sends.
        responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
        responder.writeHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
        responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(reply.body.size() + 400));
        responder.writeBody(reply.body);
        responder.socket()->flush();
        responder.socket()->disconnectFromHost();
        return;
    case Delivery::whole:
        break;
    }
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    responder.writeHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(reply.body.size()));
    for (const auto& [name, value] : reply.headers)
        responder.writeHeader(name, value);
    responder.writeBody(reply.body);
}

AIServiceStandIn::Reply AIServiceStandIn::json(const QJsonObject& body, int status)
{
    return Reply{status, QJsonDocument(body).toJson(QJsonDocument::Compact), {}};
}

AIServiceStandIn::Reply AIServiceStandIn::embedding(const std::vector<float>& vector)
{
    QJsonArray numbers;
    for (float component : vector)
        numbers.append(double(component));
    const QJsonObject item{{QStringLiteral("object"), QStringLiteral("embedding")},
                           {QStringLiteral("index"), 0},
                           {QStringLiteral("embedding"), numbers}};
    return json(QJsonObject{{QStringLiteral("object"), QStringLiteral("list")}, {QStringLiteral("data"), QJsonArray{item}}});
}

AIServiceStandIn::Reply AIServiceStandIn::error(int status, const QString& message)
{
    return json(QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message}}}}, status);
}

QList<AIServiceStandIn::Request> AIServiceStandIn::requests(const QString& path) const
{
    QList<Request> found;
    for (const Request& request : m_requests) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}
