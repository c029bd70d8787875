#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <vector>

// A release feed on 127.0.0.1 at a port the system chooses. "/feed" answers
// with what the test set; "/moved" is where a redirect points. Every path
// requested is recorded.
class FeedServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        // A redirect's target, as the Location header.
        QByteArray location;
        // Never answered; the connection stays open until the client leaves.
        bool held = false;
    };

    FeedServer()
    {
        for (const QString& path : {QStringLiteral("/feed"), QStringLiteral("/moved")}) {
            m_server.route(path, [this, path](const QHttpServerRequest&, QHttpServerResponder&& responder) {
                requests.append(path);
                const Reply answer = path == QLatin1String("/moved") ? Reply{200, R"({"version": "99.0"})"} : reply;
                if (answer.held) {
                    m_held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
                    return;
                }
                responder.writeStatusLine(QHttpServerResponder::StatusCode(answer.status));
                responder.writeHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
                responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(answer.body.size()));
                if (!answer.location.isEmpty())
                    responder.writeHeader(QByteArrayLiteral("Location"), answer.location);
                responder.writeBody(answer.body);
            });
        }
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }

    QString address(const QString& path = QStringLiteral("/feed")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }

    Reply reply;
    QStringList requests;

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_held;
};
