#include "library/APIKeyStore.h"
#include "library/CancelledError.h"
#include "library/MeaningSearch.h"
#include "library/MeaningSearchError.h"
#include "library/NetworkError.h"
#include "library/OpenAIService.h"
#include "settings/Defaults.h"
#include "support/AIServiceStandIn.h"
#include "support/AwaitTask.h"
#include "support/FloodServer.h"
#include "support/KeptLog.h"
#include "support/MeaningIndexFile.h"
#include "support/PrivateSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QCoreApplication>
#include <QPointer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTemporaryDir>

#include <optional>

namespace {

const QString consentKey = QStringLiteral("meaningSearchConsent.v1");
// A fixed value, so that the tests can look for it in the request header and in the log.
const QString apiKey = QStringLiteral("sk-test-4f9a2c");
// The text expected when a reply cannot be used and carries no message of its own.
const QString genericReply = QStringLiteral("OpenAI returned an unexpected reply.");

// Three passages; a query along the second axis ranks 102, then 103, then 101.
const QByteArray indexFile = MeaningIndexFile::encode("text-embedding-3-small", 4, {101, 102, 103},
                                                      {1, 0, 0, 0, 0, 1, 0, 0, 0.6f, 0.8f, 0, 0});
// Its length is 2, not 1, so the expected scores hold only if the query vector is normalised:
// passage 102 then scores 1, 103 scores 0.8 and 101 scores 0.
const std::vector<float> secondAxis{0, 2, 0, 0};

// Gives each test a temporary resource folder with a valid index, recorded consent and a stored
// key. GoogleTest builds a new fixture object for each test, so no two tests share a MeaningSearch
// object.
class MeaningSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SORVIK_USE_PRIVATE_SESSION();
        // Set after the session macro, so TearDown can tell whether SetUp got past it.
        m_entered = true;
        // Read before the variable is overwritten, because TearDown puts this value back.
        m_previousResources = qgetenv("TALVERA_SORVIK_RESOURCES");
        qputenv("TALVERA_SORVIK_RESOURCES", m_resources.path().toUtf8());
        writeIndex(indexFile);
        Defaults::standard().setValue(consentKey, true);
        ASSERT_TRUE(awaitTask(APIKeyStore::save(apiKey)));
    }

    void TearDown() override
    {
        // If SetUp stopped early, nothing was saved, and restoring would overwrite the variable
        // with an empty value.
        if (!m_entered)
            return;
        qputenv("TALVERA_SORVIK_RESOURCES", m_previousResources);
        Defaults::standard().remove(consentKey);
    }

    // Replaces the whole file, so a shorter index leaves no old bytes behind. The file is flushed
    // and closed when the local QFile goes out of scope, before a search can read it.
    void writeIndex(const QByteArray& bytes)
    {
        QFile file(QDir(m_resources.path()).filePath(QStringLiteral("matn-embeddings.bin")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    void removeIndex() { QFile::remove(QDir(m_resources.path()).filePath(QStringLiteral("matn-embeddings.bin"))); }

    // Waits for the search to finish and lets its exception through, which failure() and the
    // network tests rely on.
    QList<VectorIndex::Match> search(const QString& query, qsizetype limit = 40)
    {
        return awaitTask(meaning.search(query, limit));
    }

    // The failure of a search, which must fail with a MeaningSearchError.
    MeaningSearchError failure(const QString& query)
    {
        // Other exception types are not caught here, so a NetworkError where a MeaningSearchError
        // was expected still fails the test.
        try {
            search(query);
        } catch (const MeaningSearchError& error) {
            return error;
        }
        // The test is already marked as failed at this point. The error returned next just gives
        // the caller a value to go on with.
        ADD_FAILURE() << "the search did not fail";
        return MeaningSearchError::server(QString());
    }

    // Counts requests to the embeddings path alone, whereas service.requests() without a path also
    // includes those sent elsewhere.
    qsizetype embeddingRequests() const { return service.requests(AIServiceStandIn::embeddingsPath).size(); }

    bool m_entered = false;
    QTemporaryDir m_resources;
    QByteArray m_previousResources;
    // Declared before the search, so the service is there first and outlives it.
    AIServiceStandIn service;
    MeaningSearch meaning;
};

TEST_F(MeaningSearchTest, RanksPassagesByTheQueryVectorFromTheService)
{
    service.enqueue(AIServiceStandIn::embeddingsPath, AIServiceStandIn::embedding(secondAxis));
    // The spaces and the line break around the query are there to be trimmed: the request below
    // must carry the bare text. The limit of 2 leaves out passage 101, which ranks last.
    const auto matches = search(QStringLiteral("  حكم الطهارة \n"), 2);
    EXPECT_EQ(MeaningIndexFile::idsOf(matches), (std::vector<qint64>{102, 103}));
    ASSERT_EQ(matches.size(), 2);
    EXPECT_FLOAT_EQ(matches[0].score, 1.0f);
    EXPECT_FLOAT_EQ(matches[1].score, 0.8f);

    // An ASSERT, because first() on an empty list is undefined.
    ASSERT_EQ(service.requests().size(), 1);
    const AIServiceStandIn::Request& request = service.requests().first();
    EXPECT_EQ(request.method, QStringLiteral("POST"));
    EXPECT_EQ(request.path, AIServiceStandIn::embeddingsPath);
    EXPECT_EQ(request.header("Authorization"), "Bearer " + apiKey.toUtf8());
    EXPECT_EQ(request.header("Content-Type"), QByteArrayLiteral("application/json"));
    // The whole object is compared, so an extra field would fail too. The model and the 4
    // dimensions agree with the index file, since vectors of another model or length could not be
    // compared with the stored ones.
    EXPECT_EQ(request.json(), (QJsonObject{{QStringLiteral("model"), QStringLiteral("text-embedding-3-small")},
                                           {QStringLiteral("input"), QStringLiteral("حكم الطهارة")},
                                           {QStringLiteral("dimensions"), 4},
                                           {QStringLiteral("encoding_format"), QStringLiteral("float")}}));
}

TEST_F(MeaningSearchTest, ReusesTheVectorOfAQuerySeenBeforeWithoutKeyOrNetwork)
{
    service.enqueue(AIServiceStandIn::embeddingsPath, AIServiceStandIn::embedding(secondAxis));
    const auto first = search(QStringLiteral("حكم الطهارة"));
    // Saving an empty string leaves no key stored, so the next search can succeed only from the
    // cache.
    ASSERT_TRUE(awaitTask(APIKeyStore::save(QString())));
    // Different white space around the same words still hits the cache, so the entry is kept under
    // the trimmed query. No second reply is queued for it.
    EXPECT_EQ(search(QStringLiteral(" حكم الطهارة\t")), first);
    EXPECT_EQ(embeddingRequests(), 1);
}

TEST_F(MeaningSearchTest, EmptiesTheCacheWhenANewQueryFindsItOverFifty)
{
    // Queues a reply on each call, even when the answer comes from the cache. An unused reply
    // stays in the queue and does no harm, because all of them carry the same vector.
    auto ask = [this](int n) {
        service.enqueue(AIServiceStandIn::embeddingsPath, AIServiceStandIn::embedding(secondAxis));
        search(QStringLiteral("query %1").arg(n));
    };
    // Queries 0 to 50 make 51 entries. The size is tested before storing, and the last of these
    // finds 50, which is not over fifty, so nothing is emptied yet.
    for (int n = 0; n <= 50; ++n)
        ask(n);
    EXPECT_EQ(embeddingRequests(), 51);
    ask(0); // still cached: 51 entries are kept
    EXPECT_EQ(embeddingRequests(), 51);
    // This query finds 51 entries, so the cache is emptied and request 52 is sent. Query 0 is gone
    // by then and costs request 53.
    ask(51); // the cache is emptied before this one is stored
    ask(0);
    EXPECT_EQ(embeddingRequests(), 53);
    // Still cached, which shows that the emptying happened before query 51 was stored and not
    // after.
    ask(51);
    EXPECT_EQ(embeddingRequests(), 53);
}

TEST_F(MeaningSearchTest, AsksForConsentOnEverySearchBeforeAnythingElse)
{
    // Fills the cache first, so the refusal below shows that a cached answer does not get round
    // the consent check.
    service.enqueue(AIServiceStandIn::embeddingsPath, AIServiceStandIn::embedding(secondAxis));
    search(QStringLiteral("حكم الطهارة"));

    Defaults::standard().setValue(consentKey, false);
    EXPECT_EQ(failure(QStringLiteral("حكم الطهارة")).kind(), MeaningSearchError::Kind::consentRequired);
    // A setting that was never written counts as no consent. With the index gone as well, the
    // consent error still comes first.
    Defaults::standard().remove(consentKey);
    removeIndex();
    EXPECT_EQ(failure(QStringLiteral("سؤال جديد")).kind(), MeaningSearchError::Kind::consentRequired);
    EXPECT_EQ(embeddingRequests(), 1);
}

TEST_F(MeaningSearchTest, AsksForAKeyWhenNoneIsStored)
{
    ASSERT_TRUE(awaitTask(APIKeyStore::save(QString())));
    EXPECT_EQ(failure(QStringLiteral("حكم الطهارة")).kind(), MeaningSearchError::Kind::missingKey);
    // The missing key is noticed before anything is sent.
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(MeaningSearchTest, ReportsAMissingOrBrokenIndexAndTriesAgainNextTime)
{
    removeIndex();
    EXPECT_FALSE(MeaningSearch::isAvailable());
    // The key is removed too, so the error below shows that the index is checked before the key.
    ASSERT_TRUE(awaitTask(APIKeyStore::save(QString())));
    EXPECT_EQ(failure(QStringLiteral("حكم الطهارة")).kind(), MeaningSearchError::Kind::missingIndex);

    // One byte short, the file is still there, so isAvailable() says yes, while loading it fails.
    // The former looks at presence, not at content.
    writeIndex(indexFile.chopped(1));
    EXPECT_TRUE(MeaningSearch::isAvailable());
    EXPECT_EQ(failure(QStringLiteral("حكم الطهارة")).kind(), MeaningSearchError::Kind::missingIndex);

    // The same MeaningSearch object now succeeds, so an earlier failure to load is not remembered.
    writeIndex(indexFile);
    ASSERT_TRUE(awaitTask(APIKeyStore::save(apiKey)));
    service.enqueue(AIServiceStandIn::embeddingsPath, AIServiceStandIn::embedding(secondAxis));
    EXPECT_EQ(search(QStringLiteral("حكم الطهارة")).size(), 3);
    // The two failed searches sent nothing; the one request belongs to the search that worked.
    EXPECT_EQ(service.requests().size(), 1);
}

TEST_F(MeaningSearchTest, ARefusedKeyIsToldApartFromTheServiceMessage)
{
    // Status 401 gets its own kind, even though the reply has a message that could have been shown
    // as a server error.
    service.enqueue(AIServiceStandIn::embeddingsPath,
                    AIServiceStandIn::error(401, QStringLiteral("Incorrect API key provided.")));
    EXPECT_EQ(failure(QStringLiteral("حكم الطهارة")).kind(), MeaningSearchError::Kind::rejectedKey);
}

// A reply that cannot be used, with the text the user should see for it.
struct UnexpectedReply {
    const char* name;
    AIServiceStandIn::Reply reply;
    QString shown;
};

void PrintTo(const UnexpectedReply& c, std::ostream* out) { *out << c.name; }

// Takes the parameter from WithParamInterface because MeaningSearchTest already derives from
// testing::Test. TestWithParam would bring in that base a second time.
class MeaningSearchReply : public MeaningSearchTest, public ::testing::WithParamInterface<UnexpectedReply> {};

// Each fails with the service's own message when it gave one, else the
// generic text, and leaves nothing in the cache.
TEST_P(MeaningSearchReply, FailsWithTheMessageToShow)
{
    service.enqueue(AIServiceStandIn::embeddingsPath, GetParam().reply);
    const MeaningSearchError error = failure(QStringLiteral("حكم الطهارة"));
    EXPECT_EQ(error.kind(), MeaningSearchError::Kind::server);
    EXPECT_EQ(error.description(), GetParam().shown);

    // The same query is asked again with a good reply. Had the failure been cached, no second
    // request would be counted.
    service.enqueue(AIServiceStandIn::embeddingsPath, AIServiceStandIn::embedding(secondAxis));
    EXPECT_EQ(search(QStringLiteral("حكم الطهارة")).size(), 3);
    EXPECT_EQ(embeddingRequests(), 2);
}

// Puts an error message beside whatever the body already holds and keeps the status, so a reply
// can carry both a vector and a message. The body has to be a JSON object; otherwise just the
// error is left in it.
AIServiceStandIn::Reply withError(AIServiceStandIn::Reply reply, const QString& message)
{
    QJsonObject body = QJsonDocument::fromJson(reply.body).object();
    body.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message}});
    return AIServiceStandIn::json(body, reply.status);
}

// A whole answer, made longer than any reply the search keeps.
AIServiceStandIn::Reply beyondTheCap(AIServiceStandIn::Reply reply)
{
    // White space after a JSON value is allowed, so the body would still parse, and its size is
    // the sole reason to refuse it. Adding the full cap to a body that is not empty always goes
    // over it.
    reply.body += QByteArray(OpenAIService::maximumReplyBytes, ' ');
    return reply;
}

// The index has 4 dimensions, so a vector of 3 is refused even with a good status, and a message
// in the same reply is preferred to the generic text. The last case has the right count of 4 but
// holds strings, so checking the length alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeaningSearchReply,
    ::testing::Values(
        UnexpectedReply{"notJson", AIServiceStandIn::Reply{200, "<html>busy</html>", {}}, genericReply},
        UnexpectedReply{"overTheCap", beyondTheCap(AIServiceStandIn::embedding({0, 1, 0, 0})), genericReply},
        UnexpectedReply{"serverError", AIServiceStandIn::error(500, QStringLiteral("The server had an error.")),
                        QStringLiteral("The server had an error.")},
        UnexpectedReply{"rateLimited", AIServiceStandIn::error(429, QStringLiteral("Rate limit reached.")),
                        QStringLiteral("Rate limit reached.")},
        UnexpectedReply{"oneComponentShort", AIServiceStandIn::embedding({0, 1, 0}), genericReply},
        UnexpectedReply{"oneComponentShortWithMessage",
                        withError(AIServiceStandIn::embedding({0, 1, 0}), QStringLiteral("Wrong dimensions.")),
                        QStringLiteral("Wrong dimensions.")},
        UnexpectedReply{"emptyData", AIServiceStandIn::json(QJsonObject{{QStringLiteral("data"), QJsonArray()}}), genericReply},
        UnexpectedReply{"embeddingNotNumbers",
                        AIServiceStandIn::json(QJsonObject{
                            {QStringLiteral("data"),
                             QJsonArray{QJsonObject{{QStringLiteral("embedding"), QJsonArray{"a", "b", "c", "d"}}}}}}),
                        genericReply}),
    [](const auto& info) { return std::string(info.param.name); });

// A reply sent as fast as the connection takes it, with no true length to
// refuse it by ahead: stopped at the cap and told as an unexpected reply.
TEST_F(MeaningSearchTest, AFloodingReplyIsStoppedAtTheCapWithLittleMemory)
{
    // Repeated for each framing the flood server offers, since the way a body is delimited affects
    // how its end and length are known.
    for (const FloodServer::Framing framing : FloodServer::framings) {
        SCOPED_TRACE(FloodServer::name(framing));
        FloodServer flood(framing);
        qputenv(OpenAIService::addressVariable, flood.address().toString().toUtf8());
        expectFloodStopped(
            flood, OpenAIService::maximumReplyBytes,
            [&] { EXPECT_EQ(failure(QStringLiteral("حكم الطهارة")).description(), genericReply); }, apiKey);
    }
}

TEST_F(MeaningSearchTest, FollowsNoRedirectWithTheKey)
{
    const QByteArray elsewhere = service.address().toString().toUtf8() + AIServiceStandIn::responsesPath.toUtf8();
    service.enqueue(AIServiceStandIn::embeddingsPath, AIServiceStandIn::Reply{307, {}, {{"Location", elsewhere}}});
    EXPECT_EQ(failure(QStringLiteral("حكم الطهارة")).description(), genericReply);
    // Counts requests on all paths, because a followed redirect would not show up among the
    // embedding requests.
    EXPECT_EQ(service.requests().size(), 1);
}

TEST_F(MeaningSearchTest, AnUnreachableServiceGivesTheNetworkError)
{
    // Listening and then closing yields a port that was free a moment ago, so a connection to it
    // is refused at once instead of timing out. The port is read before close(), after which
    // serverPort() returns 0.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    qputenv(OpenAIService::addressVariable, QByteArrayLiteral("http://127.0.0.1:") + QByteArray::number(port));
    try {
        search(QStringLiteral("حكم الطهارة"));
        ADD_FAILURE() << "the search did not fail";
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.code(), QNetworkReply::ConnectionRefusedError);
        EXPECT_FALSE(error.description().isEmpty());
    }
}

// The status line has arrived, then the connection drops inside the body: a
// transport failure all the same, not a reply to read.
TEST_F(MeaningSearchTest, AConnectionLostInsideTheReplyGivesTheNetworkError)
{
    // Answered only once the whole request is in: a reply cut while the client
    // still sends would end in another error under a loaded machine.
    service.enqueue(AIServiceStandIn::embeddingsPath,
                    {200, QByteArrayLiteral("{\"data\": ["), {}, AIServiceStandIn::Delivery::cutAfterStatus});
    try {
        search(QStringLiteral("حكم الطهارة"));
        ADD_FAILURE() << "the search did not fail";
    } catch (const NetworkError& error) {
        // The status was a good 200, so the error has to come from the transport and not from the
        // status.
        EXPECT_EQ(error.code(), QNetworkReply::RemoteHostClosedError);
    } catch (const MeaningSearchError& error) {
        // Landing here would mean that the half body had been read as a finished reply. It is
        // caught separately so that the failure shows its description.
        ADD_FAILURE() << "reported as " << error.description().toStdString();
    }
}

// A search nobody waits for any more: the request in flight is dropped at once,
// not left to run until the service answers or times out.
TEST_F(MeaningSearchTest, ACancelledSearchAbortsItsRequest)
{
    QTcpServer silent; // takes the request and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Shared between the socket handler, which sets it, and the search, which watches it.
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    bool closedByClient = false;
    // QPointer turns null when a socket is deleted, so the clean-up further down can skip those
    // that are already gone.
    QList<QPointer<QTcpSocket>> connections;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        QTcpSocket* socket = silent.nextPendingConnection();
        connections.append(socket);
        // The flag is set once request bytes arrive, so the cancellation falls while the request
        // is in flight and not before it was sent.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, cancelled] {
            socket->readAll();
            cancelled->store(true);
        });
        // This side does not close the connection before the wait is over, so a disconnect seen
        // during it comes from the client.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [&closedByClient] { closedByClient = true; });
    });
    qputenv(OpenAIService::addressVariable, QByteArrayLiteral("http://127.0.0.1:") + QByteArray::number(silent.serverPort()));

    // Its requests would time out only after an hour: nothing but the abort can end the search.
    MeaningSearch patient(std::chrono::hours(1));
    bool ended = false;
    bool endedCancelled = false;
    // The lambda is a coroutine that captures by reference, and its captures live in the closure
    // object. It therefore needs a name and must outlive the task; calling a temporary would leave
    // the suspended coroutine with dangling captures.
    const auto run = [&]() -> QCoro::Task<> {
        try {
            [[maybe_unused]] const QList<VectorIndex::Match> found =
                co_await patient.search(QStringLiteral("حكم الطهارة"), 40, cancelled);
        } catch (const CancelledError&) {
            // Tells a cancellation apart from other failures, which the next handler swallows so
            // that ended is still set and the wait can finish.
            endedCancelled = true;
        } catch (...) {
        }
        ended = true;
    };
    QCoro::Task<> running = run();
    // Server and client both run on this thread's event loop, which qWaitFor keeps turning. Both
    // conditions are awaited because the search may end before the server sees the disconnect.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended && closedByClient; }, 10000))
        << "ended " << ended << ", connection closed by the client " << closedByClient;
    // The coroutine refers to locals of this test, so the test should not return while it is still
    // suspended. Aborting the sockets makes the request fail and lets it finish.
    if (!ended) {
        // Ended from this side instead, so that the test can go on.
        for (const QPointer<QTcpSocket>& socket : connections)
            if (socket)
                socket->abort();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
    }
    EXPECT_TRUE(endedCancelled);

    // Set before the search: nothing is sent.
    const qsizetype before = embeddingRequests();
    // The flag is still true from the first search, so this one has to throw without being
    // cancelled again.
    EXPECT_THROW(awaitTask(meaning.search(QStringLiteral("سؤال آخر"), 40, cancelled)), CancelledError);
    EXPECT_EQ(embeddingRequests(), before);
}

TEST_F(MeaningSearchTest, WritesNoRequestHeaderAndNoKeyToTheLog)
{
    // Held in an optional so that keeping the log can be ended by hand, before the expectations
    // below write any output of their own.
    std::optional<KeptLog> log(std::in_place);
    // A probe: without proof that messages reach the kept log, the absence of the key would show
    // nothing.
    qDebug("the log is being kept");

    // One good and one refused reply, so both the normal and the error path run while the log is
    // kept.
    service.enqueue(AIServiceStandIn::embeddingsPath, AIServiceStandIn::embedding(secondAxis));
    service.enqueue(AIServiceStandIn::embeddingsPath, AIServiceStandIn::error(401, QStringLiteral("Incorrect API key.")));
    // Saving and reading the key are covered as well. Their results go into variables because the
    // checks wait until the log has been released.
    const bool saved = awaitTask(APIKeyStore::save(apiKey));
    search(QStringLiteral("حكم الطهارة"));
    // A different query from the one before, since a repeated one would be answered from the cache
    // and the refused reply would not be used.
    failure(QStringLiteral("سؤال آخر"));
    const std::optional<QString> read = awaitTask(APIKeyStore::read());

    // Both the text and the verdict are taken before reset(), which destroys the kept log.
    const QString logged = log->text();
    const bool secret = log->showsSecret(apiKey);
    log.reset();
    EXPECT_TRUE(saved);
    // The key really was stored and read back, so the log was tested while the key was in use.
    EXPECT_EQ(read, apiKey);
    EXPECT_EQ(service.requests().size(), 2);

    EXPECT_TRUE(logged.contains(QStringLiteral("the log is being kept")));
    EXPECT_FALSE(secret) << logged.toStdString();
}

} // namespace
