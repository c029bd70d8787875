#include "library/NetworkError.h"
#include "library/OpenAIService.h"
#include "support/AwaitTask.h"
#include "support/KeptLog.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

using namespace std::chrono_literals;

struct AddressCase {
    const char* name;
    const char* named;
    const char* expected;
};

void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }

class ServiceAddress : public ::testing::TestWithParam<AddressCase> {
protected:
    void TearDown() override { qunsetenv(OpenAIService::addressVariable); }
};

// Only a loopback stand-in may take the real service's place: anything else
// named there could receive the user's key.
TEST_P(ServiceAddress, IsTheRealServiceUnlessALoopbackStandInIsNamed)
{
    qputenv(OpenAIService::addressVariable, GetParam().named);
    EXPECT_EQ(OpenAIService::baseAddress().toString().toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceAddress,
    ::testing::Values(AddressCase{"unset", "", "https://api.openai.com"},
                      AddressCase{"loopbackIPv4", "http://127.0.0.1:8123", "http://127.0.0.1:8123"},
                      AddressCase{"loopbackIPv6", "http://[::1]:8123/", "http://[::1]:8123"},
                      AddressCase{"localhostName", "http://localhost:8123", "https://api.openai.com"},
                      AddressCase{"otherLoopbackAddress", "http://127.0.0.2:8123", "https://api.openai.com"},
                      AddressCase{"remoteHost", "https://10.0.0.7", "https://api.openai.com"},
                      AddressCase{"hostStartingWithLoopback", "http://127.0.0.1.example.com", "https://api.openai.com"},
                      AddressCase{"credentials", "http://user:secret@127.0.0.1:8123", "https://api.openai.com"},
                      AddressCase{"path", "http://127.0.0.1:8123/proxy", "https://api.openai.com"},
                      AddressCase{"otherScheme", "ftp://127.0.0.1:8123", "https://api.openai.com"},
                      AddressCase{"notAnAddress", "127.0.0.1", "https://api.openai.com"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceRequest, CarriesTheKeyOnlyToThePathAndFollowsNoRedirect)
{
    const QNetworkRequest request = OpenAIService::request(QStringLiteral("/v1/embeddings"), QStringLiteral("sk-abc"), 30s);
    EXPECT_EQ(request.url(), QUrl(QStringLiteral("https://api.openai.com/v1/embeddings")));
    EXPECT_EQ(request.rawHeader("Authorization"), QByteArrayLiteral("Bearer sk-abc"));
    EXPECT_EQ(request.header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("application/json"));
    EXPECT_EQ(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(), int(QNetworkRequest::ManualRedirectPolicy));
    EXPECT_EQ(request.transferTimeout(), 30000);
}

// A reply whose head announces a body longer than the cap is refused on its
// head: the service sends the head and the body's first bytes, then closes.
// Refused, the exchange ends as a reply stopped for its size; read on, it
// would end as a connection lost inside the body.
TEST(ServiceReply, AnnouncingABodyOverTheCapIsStoppedOnItsHead)
{
    const qint64 announced = OpenAIService::maximumReplyBytes + 1;
    QTcpServer service;
    ASSERT_TRUE(service.listen(QHostAddress::LocalHost));
    QObject::connect(&service, &QTcpServer::newConnection, &service, [&] {
        QTcpSocket* socket = service.nextPendingConnection();
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, received, announced] {
            *received += socket->readAll();
            const qsizetype headEnd = received->indexOf("\r\n\r\n");
            // The request's body is "{}", after its head.
            if (headEnd < 0 || received->size() < headEnd + 4 + 2)
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                          + QByteArray::number(announced) + "\r\n\r\n{\"data\": [");
            socket->disconnectFromHost();
        });
    });
    qputenv(OpenAIService::addressVariable, "http://127.0.0.1:" + QByteArray::number(service.serverPort()));

    const KeptLog log;
    QNetworkAccessManager network;
    const QNetworkRequest request = OpenAIService::request(QStringLiteral("/v1/embeddings"), QStringLiteral("sk-abc"), 1h);
    try {
        const OpenAIService::Reply reply = awaitTask(OpenAIService::post(network, request, QByteArrayLiteral("{}")));
        EXPECT_EQ(reply.status, 0);
        EXPECT_TRUE(reply.body.isEmpty());
    } catch (const NetworkError& error) {
        ADD_FAILURE() << "read on, until the connection was lost: " << error.description().toStdString();
    }
    EXPECT_TRUE(log.text().contains(QStringLiteral("it announced %1 bytes, over the limit of %2")
                                        .arg(announced)
                                        .arg(OpenAIService::maximumReplyBytes)))
        << log.text().toStdString();
    qunsetenv(OpenAIService::addressVariable);
}

} // namespace
