#pragma once

#include "library/SerialExecutor.h"
#include "library/VectorIndex.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// Finds matn passages close in meaning to a free-text query: the query's
// embedding from the OpenAI embeddings endpoint, ranked against the meaning
// index. It needs the user's consent (Consent::meaningSearch, checked on every
// search), the stored API key and the index among the resources.
//
// The index and the cache of query vectors belong to the search's own serial
// executor, where they are read, kept and ranked one call at a time; the
// exchange with the service runs on the thread that made the object (the main
// thread), whose event loop drives it. The object must outlive its searches.
class MeaningSearch {
public:
    // A request the service has not finished within the time-out fails.
    explicit MeaningSearch(std::chrono::milliseconds requestTimeout = std::chrono::seconds(30));
    ~MeaningSearch();
    MeaningSearch(const MeaningSearch&) = delete;
    MeaningSearch& operator=(const MeaningSearch&) = delete;

    // Whether the meaning index is among the resources; checked anew on every
    // call, without reading the file.
    static bool isAvailable();

    // The best matches for the query, at most limit of them. Awaited on the
    // thread that made the object. Fails with MeaningSearchError, or with
    // NetworkError when the service could not be reached; once `cancelled` is
    // set it aborts its request and ends in CancelledError.
    QCoro::Task<QList<VectorIndex::Match>> search(QString query, qsizetype limit,
                                                  std::shared_ptr<std::atomic_bool> cancelled = {});

private:
    struct Lookup {
        QString model;
        qsizetype dimension = 0;
        std::optional<QList<VectorIndex::Match>> matches;
    };

    // On the executor.
    const VectorIndex& loadIndex();
    Lookup lookUp(const QString& query, qsizetype limit);
    QList<VectorIndex::Match> remember(const QString& query, std::vector<float> vector, qsizetype limit);

    QCoro::Task<std::vector<float>> embed(QString text, QString model, qsizetype dimension, QString key,
                                          std::shared_ptr<std::atomic_bool> cancelled);

    std::optional<VectorIndex> m_index;
    QHash<QString, std::vector<float>> m_recent;
    std::chrono::milliseconds m_requestTimeout;
    QNetworkAccessManager m_network;
    // Last, so that it is destroyed first and waits for the work that uses the rest.
    SerialExecutor m_executor;
};
