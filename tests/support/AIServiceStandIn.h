#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <vector>

// A stand-in of the OpenAI service on 127.0.0.1, at a port the system chooses.
// It answers "/v1/embeddings" and "/v1/responses" from the replies a test
// scripts for each path, in order, and records every request it receives.
// While it exists, the program's OpenAI address points at it.
class AIServiceStandIn {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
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

    static Reply json(const QJsonObject& body, int status = 200);
    // A successful embeddings reply carrying one vector.
    static Reply embedding(const std::vector<float>& vector);
    // An error reply in the service's shape: {"error": {"message": ...}}.
    static Reply error(int status, const QString& message);

    const QList<Request>& requests() const { return m_requests; }
    QList<Request> requests(const QString& path) const;

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, QList<Reply>> m_script;
    QList<Request> m_requests;
    QByteArray m_previousAddress;
    bool m_hadAddress = false;
};
