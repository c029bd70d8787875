#include "chat/ChatConnectionError.h"
#include "chat/OpenAIStudyTransport.h"
#include "library/APIKeyStore.h"
#include "library/NetworkError.h"
#include "settings/AppLanguage.h"
#include "settings/Consent.h"
#include "settings/Defaults.h"
#include "support/AIServiceStandIn.h"
#include "library/OpenAIService.h"
#include "support/AwaitTask.h"
#include "support/FloodServer.h"
#include "support/PrivateSession.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <exception>

using namespace std::chrono_literals;

namespace {

const QString transportConsentKey = Consents::key(Consent::studyChat);
const QString transportAPIKey = QStringLiteral("sk-chat-77c1");
using Kind = ChatConnectionError::Kind;

class OpenAIStudyTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SORVIK_USE_PRIVATE_SESSION();
        // GoogleTest runs TearDown even when SetUp ends early. The flag stays false if the line
        // above ends it, and the defaults outside a private session are then left alone.
        m_entered = true;
        Defaults::standard().setValue(transportConsentKey, true);
        ASSERT_TRUE(awaitTask(APIKeyStore::save(transportAPIKey)));
    }

    void TearDown() override
    {
        if (m_entered)
            Defaults::standard().remove(transportConsentKey);
    }

    // Builds a new transport for each call, so the time-out can differ within one test. The stop
    // token is the fixture's own: once stopped, it stays so for the later calls of that test.
    QByteArray respond(const QByteArray& body, std::chrono::milliseconds timeout = OpenAIStudyTransport::defaultTimeout)
    {
        OpenAIStudyTransport transport(timeout);
        return awaitTask(transport.respond(body, stop));
    }

    // What a call failed with: the connection error's kind, "network",
    // "cancelled" or "none".
    std::string outcome(std::chrono::milliseconds timeout = OpenAIStudyTransport::defaultTimeout)
    {
        // Only these three exception types become text. Another type passes through and fails the
        // test, so it cannot be mistaken for an expected outcome.
        try {
            respond(QByteArrayLiteral("{}"), timeout);
        } catch (const ChatConnectionError& error) {
            return std::string(error.what());
        } catch (const NetworkError&) {
            return "network";
        } catch (const CancelledError&) {
            return "cancelled";
        }
        return "none";
    }

    // Takes the expected text from the same what() that outcome() returns. Two kinds with equal
    // wording could not be told apart this way.
    static std::string text(Kind kind) { return ChatConnectionError(kind).what(); }

    bool m_entered = false;
    AIServiceStandIn service;
    ChatStopToken stop = std::make_shared<ChatStop>();
};

TEST_F(OpenAIStudyTransportTest, PostsTheBodyWithTheKeyAndReturnsTheReplyByteForByte)
{
    // The double space, the escaped letter and the final line feed would not survive parsing and
    // writing the JSON again, so equality shows that the bytes were passed on as they came.
    const QByteArray reply = QByteArrayLiteral("{\"output\":[],  \"status\":\"completed\",\"x\":\"\\u0645\"}\n");
    service.enqueue(AIServiceStandIn::responsesPath, AIServiceStandIn::Reply{200, reply, {}});
    const QByteArray body = QStringLiteral("{\"input\":\"ما الطهارة؟\"}").toUtf8();
    EXPECT_EQ(respond(body), reply);

    ASSERT_EQ(service.requests().size(), 1);
    const AIServiceStandIn::Request& request = service.requests().first();
    EXPECT_EQ(request.method, QStringLiteral("POST"));
    EXPECT_EQ(request.path, AIServiceStandIn::responsesPath);
    EXPECT_EQ(request.body, body);
    EXPECT_EQ(request.header("Authorization"), "Bearer " + transportAPIKey.toUtf8());
    EXPECT_EQ(request.header("Content-Type"), QByteArrayLiteral("application/json"));
}

struct StatusCase {
    int status;
    Kind kind;
};

TEST_F(OpenAIStudyTransportTest, MapsEveryOtherStatusToItsConnectionError)
{
    // 201 and 204 are successes in HTTP but count here as service failures, since only a 200
    // returns a body to the caller in these tests.
    const StatusCase cases[] = {{401, Kind::rejectedKey}, {403, Kind::rejectedKey}, {429, Kind::rateLimit},
                                {201, Kind::service},     {204, Kind::service},     {302, Kind::service},
                                {500, Kind::service}};
    for (const StatusCase& c : cases) {
        // A 204 has no body by the HTTP standard, so its reply is queued empty.
        service.enqueue(AIServiceStandIn::responsesPath,
                        AIServiceStandIn::Reply{c.status, c.status == 204 ? QByteArray() : QByteArrayLiteral("{}"), {}});
        EXPECT_EQ(outcome(), text(c.kind)) << c.status;
    }
}

// A redirect could carry the key to another host.
TEST_F(OpenAIStudyTransportTest, FollowsNoRedirect)
{
    const QByteArray elsewhere = service.address().toString().toUtf8() + AIServiceStandIn::embeddingsPath.toUtf8();
    service.enqueue(AIServiceStandIn::responsesPath, AIServiceStandIn::Reply{307, {}, {{"Location", elsewhere}}});
    EXPECT_EQ(outcome(), text(Kind::service));
    EXPECT_EQ(service.requests().size(), 1);
}

TEST_F(OpenAIStudyTransportTest, SendsNothingWithoutConsentKeyOrWhenAlreadyStopped)
{
    // With consent and key both absent, the error shows which is asked first. The steps below then
    // restore one condition at a time, so each outcome has a single cause.
    Defaults::standard().setValue(transportConsentKey, false);
    ASSERT_TRUE(awaitTask(APIKeyStore::save(QString())));
    EXPECT_EQ(outcome(), text(Kind::consent)) << "consent is asked before the key";
    Defaults::standard().remove(transportConsentKey);
    EXPECT_EQ(outcome(), text(Kind::consent));
    // QVariant would convert this text to true, so the case fails if the setting is merely read
    // with toBool().
    Defaults::standard().setValue(transportConsentKey, QStringLiteral("true"));
    EXPECT_EQ(outcome(), text(Kind::consent)) << "only a stored yes counts";

    Defaults::standard().setValue(transportConsentKey, true);
    EXPECT_EQ(outcome(), text(Kind::missingKey));

    ASSERT_TRUE(awaitTask(APIKeyStore::save(transportAPIKey)));
    stop->stop();
    EXPECT_EQ(outcome(), "cancelled");
    // Covers the five refusals above together: three for consent, one for the key and one for the
    // stop.
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(OpenAIStudyTransportTest, ReadsConsentAgainOnEveryCall)
{
    service.enqueue(AIServiceStandIn::responsesPath, AIServiceStandIn::json({}));
    EXPECT_EQ(outcome(), "none");
    // The key and the transport's address are unchanged, so the refusal can only come from reading
    // the setting again.
    Defaults::standard().setValue(transportConsentKey, false);
    EXPECT_EQ(outcome(), text(Kind::consent));
    EXPECT_EQ(service.requests().size(), 1);
}

// A connection that fails is the network's failure and the time-out is told
// as one, never as a stop: only the stop switch makes a cancellation.
TEST_F(OpenAIStudyTransportTest, ACutConnectionIsANetworkFailureAndTheTimeOutIsToldAsSuch)
{
    // Qt sends a request once more when the connection closes before any reply.
    service.enqueue(AIServiceStandIn::responsesPath, AIServiceStandIn::cut(AIServiceStandIn::Delivery::cutBeforeStatus));
    service.enqueue(AIServiceStandIn::responsesPath, AIServiceStandIn::cut(AIServiceStandIn::Delivery::cutBeforeStatus));
    EXPECT_EQ(outcome(), "network");
    service.enqueue(AIServiceStandIn::responsesPath, AIServiceStandIn::cut(AIServiceStandIn::Delivery::cutAfterStatus));
    EXPECT_EQ(outcome(), "network");
    service.enqueue(AIServiceStandIn::responsesPath, AIServiceStandIn::held());
    EXPECT_EQ(outcome(300ms), text(Kind::timedOut));
    // Two requests for the cut before the status, because of Qt's repeat, one for the cut after it
    // and one for the held reply.
    EXPECT_EQ(service.requests().size(), 4);
}

TEST_F(OpenAIStudyTransportTest, AStopAbortsTheRequestInFlight)
{
    // The handler runs once the request has arrived, which puts the stop in flight. The zero timer
    // lets the handler return its held reply before the stop fires.
    service.enqueue(AIServiceStandIn::responsesPath, [this](const AIServiceStandIn::Request&) {
        QTimer::singleShot(0, stop.get(), &ChatStop::stop);
        return AIServiceStandIn::held();
    });
    EXPECT_EQ(outcome(), "cancelled");
    EXPECT_EQ(service.requests().size(), 1);
}

// A reply sent as fast as the connection takes it, with no true length to
// refuse it by ahead: it is stopped at the cap and told as the service's
// failure, the log says why, and the program never holds more than a little
// of it.
TEST_F(OpenAIStudyTransportTest, AFloodingReplyIsStoppedAtTheCapWithLittleMemory)
{
    for (const FloodServer::Framing framing : FloodServer::framings) {
        SCOPED_TRACE(FloodServer::name(framing));
        FloodServer flood(framing);
        qputenv(OpenAIService::addressVariable, flood.address().toString().toUtf8());
        expectFloodStopped(
            flood, OpenAIService::maximumReplyBytes, [&] { EXPECT_EQ(outcome(), text(Kind::service)); }, transportAPIKey);
    }
}

TEST(ChatConnectionError, LooksItsTextUpAtEveryReadAndComparesByKind)
{
    // One object is read under both languages. A text stored at construction would give the same
    // words twice.
    const ChatConnectionError error(Kind::rateLimit);
    AppLanguages::setCurrent(AppLanguage::arabic);
    const QString arabic = error.description();
    AppLanguages::setCurrent(AppLanguage::english);
    EXPECT_EQ(error.description(),
              QStringLiteral("OpenAI is rate limited or your API credit is exhausted. Check your account and try again."));
    EXPECT_NE(arabic, error.description());
    EXPECT_EQ(error, ChatConnectionError(Kind::rateLimit));
    EXPECT_NE(error, ChatConnectionError(Kind::service));
}

// A time-out has words of its own in either language, which never speak of
// stopping or cancelling: the user did neither.
TEST(ChatConnectionError, TheTimeOutIsToldInItsOwnWordsInBothLanguages)
{
    const ChatConnectionError error(Kind::timedOut);
    AppLanguages::setCurrent(AppLanguage::arabic);
    const QString arabic = error.description();
    // L() answers in the current language, so both words must be fetched before the switch to
    // English below.
    const QString stoppedArabic = L(QStringLiteral("Stopped"));
    const QString stopArabic = L(QStringLiteral("Stop"));
    AppLanguages::setCurrent(AppLanguage::english);
    const QString english = error.description();

    EXPECT_EQ(english, QStringLiteral("The chat service did not answer in time. Please try again."));
    EXPECT_EQ(arabic, QStringLiteral("لم تُجب خدمة المحادثة في الوقت المحدد. يُرجى المحاولة مرة أخرى."));
    for (const QString& word : {QStringLiteral("cancel"), QStringLiteral("stop")})
        EXPECT_FALSE(english.contains(word, Qt::CaseInsensitive)) << word.toStdString();
    for (const QString& word : {stoppedArabic, stopArabic, QStringLiteral("ألغ")})
        EXPECT_FALSE(arabic.contains(word)) << word.toStdString();
    for (const QString& text : {english, arabic})
        EXPECT_NE(text, ChatConnectionError(Kind::service).description());
}

} // namespace
