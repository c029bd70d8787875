/*
 * A search passes through a chain of checks and hops between two threads. After consent and
 * cancellation it goes to the executor, which loads the index if need be and looks for a kept
 * vector of the same query; a hit is ranked there and ends the search. A miss reads the key,
 * fetches the vector from the service on the calling thread and returns to the executor to keep
 * and rank it. The index and the cache are touched in executor calls alone, which is why they have
 * no lock.
 */
#include "library/MeaningSearch.h"

#include "library/APIKeyStore.h"
#include "library/CancelledError.h"
#include "library/EmbeddingsReply.h"
#include "library/MeaningSearchError.h"
#include "library/OpenAIService.h"
#include "library/Resources.h"
#include "settings/AppLanguage.h"
#include "settings/Consent.h"
#include "settings/Defaults.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QJsonObject>

using namespace std::chrono_literals;

namespace {

const QString indexResource = QStringLiteral("matn-embeddings.bin");

// The cache is emptied when a new vector arrives while it holds more than this.
constexpr qsizetype recentLimit = 50;

} // namespace

MeaningSearch::MeaningSearch(std::chrono::milliseconds requestTimeout)
    : m_requestTimeout(requestTimeout)
{
}

MeaningSearch::~MeaningSearch() = default;

bool MeaningSearch::isAvailable() { return Resources::file(indexResource).has_value(); }

QCoro::Task<QList<VectorIndex::Match>> MeaningSearch::search(QString query, qsizetype limit,
                                                             std::shared_ptr<std::atomic_bool> cancelled)
{
    // The order of these tests decides what the user is told: without consent
    // nothing else is looked at, not even the index or the key.
    if (!Consents::given(Consent::meaningSearch, Defaults::standard()))
        throw MeaningSearchError::consentRequired();
    // A null token means the search cannot be cancelled. The reference stays good across
    // suspensions because the parameter lives in the coroutine's frame.
    const auto throwIfCancelled = [&cancelled] {
        if (cancelled && cancelled->load())
            throw CancelledError();
    };
    throwIfCancelled();
    // The trimmed text is both the cache key and the input sent, so " mercy " and "mercy" share
    // one vector, while a difference in case makes a new one.
    const QString trimmed = query.trimmed();
    // Every future and task is made in a statement of its own: GCC 12 may
    // destroy the temporaries of a co_await expression twice.
    const QFuture<Lookup> lookingUp = m_executor.run([this, trimmed, limit] { return lookUp(trimmed, limit); });
    // A failure to load the index comes out here, before the key is read or anything is sent.
    const Lookup lookup = co_await lookingUp;
    if (lookup.matches)
        co_return *lookup.matches;

    // Read only after a cache miss, so a repeated query is answered without key or network.
    const std::optional<QString> key = co_await APIKeyStore::read();
    if (!key)
        throw MeaningSearchError::missingKey();
    // The token may have been set while the index was loading or the key was being read.
    throwIfCancelled();
    QCoro::Task<std::vector<float>> embedding = embed(trimmed, lookup.model, lookup.dimension, *key, cancelled);
    std::vector<float> vector = co_await std::move(embedding);
    const QFuture<QList<VectorIndex::Match>> ranking
        = m_executor.run([this, trimmed, vector = std::move(vector), limit]() mutable {
              return remember(trimmed, std::move(vector), limit);
          });
    co_return co_await ranking;
}

const VectorIndex& MeaningSearch::loadIndex()
{
    // Once set, the index is never replaced, so the returned reference lasts as long as the
    // object.
    if (m_index)
        return *m_index;
    // A failure is not kept: the next search tries the file again.
    try {
        const std::optional<QString> path = Resources::file(indexResource);
        if (!path)
            throw MeaningSearchError::missingIndex(QStringLiteral("%1 is not among the resources").arg(indexResource));
        m_index = VectorIndex::fromFile(*path);
    } catch (const MeaningSearchError& error) {
        qWarning("The meaning index was not loaded: %s", qUtf8Printable(error.reason()));
        throw;
    }
    return *m_index;
}

MeaningSearch::Lookup MeaningSearch::lookUp(const QString& query, qsizetype limit)
{
    // The model and dimension come from the index itself, since a query vector can be ranked only
    // against vectors of its own length.
    const VectorIndex& index = loadIndex();
    Lookup lookup{index.model(), index.dimension(), std::nullopt};
    const auto cached = m_recent.constFind(query);
    if (cached != m_recent.cend())
        lookup.matches = index.search(*cached, limit);
    return lookup;
}

// Dereferences m_index unchecked: it must run after a lookUp that succeeded, as it does in
// search().
QList<VectorIndex::Match> MeaningSearch::remember(const QString& query, std::vector<float> vector, qsizetype limit)
{
    // The size is tested before the insertion: with 50 entries the next makes 51, and the one
    // after that empties the cache and stands alone in it. Two overlapping searches for one query
    // may both miss; the later vector then replaces the earlier.
    if (m_recent.size() > recentLimit)
        m_recent.clear();
    const auto stored = m_recent.insert(query, std::move(vector));
    return m_index->search(*stored, limit);
}

QCoro::Task<std::vector<float>> MeaningSearch::embed(QString text, QString model, qsizetype dimension, QString key,
                                                     std::shared_ptr<std::atomic_bool> cancelled)
{
    const QJsonObject body{
        {QStringLiteral("model"), model},
        {QStringLiteral("input"), text},
        {QStringLiteral("dimensions"), qint64(dimension)},
        {QStringLiteral("encoding_format"), QStringLiteral("float")},
    };
    const QNetworkRequest request = OpenAIService::request(QStringLiteral("/v1/embeddings"), key, m_requestTimeout);
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    QCoro::Task<OpenAIService::Reply> exchange = OpenAIService::post(m_network, request, payload, std::move(cancelled));
    const OpenAIService::Reply reply = co_await std::move(exchange);

    std::optional<EmbeddingsReply> decoded = EmbeddingsReply::read(reply.body);
    if (reply.status == 401)
        throw MeaningSearchError::rejectedKey();
    // A vector of any other length is refused here, before it can reach the cache or the ranking.
    if (decoded && !decoded->embeddings.empty() && qsizetype(decoded->embeddings.front().size()) == dimension)
        co_return std::move(decoded->embeddings.front());
    if (decoded && decoded->errorMessage)
        throw MeaningSearchError::server(*decoded->errorMessage);
    // Also the end of a reply that post() gave back empty because its body was too long or not
    // whole, if decoding it yields no error message.
    throw MeaningSearchError::server(L(QStringLiteral("OpenAI returned an unexpected reply.")));
}
