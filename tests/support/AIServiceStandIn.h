#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QHttpServerResponder;

// A stand-in of the OpenAI service on 127.0.0.1, at a port the system chooses.
// It answers "/v1/embeddings" and "/v1/responses" from the replies a test
// scripts for each path, in order, and records every request it receives.
// A scripted reply may be computed from its request, held unanswered until the
// client gives up, or cut off before or after its status line.
// While it exists, the program's OpenAI address points at it.
class AIServiceStandIn {
public:
    enum class Delivery { whole, held, cutBeforeStatus, cutAfterStatus };

    struct Reply {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        Delivery delivery = Delivery::whole;
    };

    struct Request {
        QString method;
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // The value of a header, by case-insensitive name; empty when absent.
        QByteArray header(const QByteArray& name) const;
        QJsonObject json() const;
    };

    static inline const QString embeddingsPath = QStringLiteral("/v1/embeddings");
    static inline const QString responsesPath = QStringLiteral("/v1/responses");

    AIServiceStandIn();
    ~AIServiceStandIn();
    AIServiceStandIn(const AIServiceStandIn&) = delete;
    AIServiceStandIn& operator=(const AIServiceStandIn&) = delete;

    QUrl address() const;

    // The next answer to a request on path. A request with nothing scripted gets
    // a 500 whose error message says so.
    void enqueue(const QString& path, Reply reply);
    // A reply made when its request arrives, from that request.
    using Script = std::function<Reply(const Request&)>;
    void enqueue(const QString& path, Script script);

    // Never answered; the connection stays open until the client closes it.
    static Reply held();
    // The connection closes before the status line, or after the status line,
    // the headers and part of the body of a 200.
    static Reply cut(Delivery where);

    static Reply json(const QJsonObject& body, int status = 200);
    // A successful embeddings reply carrying one vector.
    static Reply embedding(const std::vector<float>& vector);
    // An error reply in the service's shape: {"error": {"message": ...}}.
    static Reply error(int status, const QString& message);

    const QList<Request>& requests() const { return m_requests; }
    QList<Request> requests(const QString& path) const;

private:
    void answer(const QString& path, Request request, QHttpServerResponder& responder);

    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, QList<Script>> m_script;
    QList<Request> m_requests;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_held;
    QByteArray m_previousAddress;
    bool m_hadAddress = false;
};
