#include "library/OpenAIService.h"

#include <gtest/gtest.h>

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

} // namespace
