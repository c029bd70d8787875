// Commentary search beside the raw full-text query it starts from.
#include "BenchLibrary.h"

#include "library/ArabicText.h"
#include "library/CommentaryScoring.h"

namespace {

// Times repository.searchBooks on three sets of queries from the shared benchmark library, and
// beside each set the bare full-text statement on the raw connection. Both sides of a pair take
// their queries from the same list and hand a callback to eachQuery, so the gap between them is
// what the search adds to the match itself.
const qint64 homeSearchLimit = 100;
const qint64 scoredCandidates = 300;
// Prepared per query, as a search runs it once.
const char* const rawMatch = "SELECT rowid FROM unit_search WHERE unit_search MATCH ? ORDER BY rank LIMIT ?";

// The repository is fetched once, before eachQuery starts, so the callback holds nothing but the
// search.
void runSearches(benchmark::State& state, const QStringList& queries)
{
    LibraryRepository& repository = BenchLibrary::shared().repository();
    eachQuery(state, queries, [&](const QString& query) {
        return repository.searchBooks(query, std::nullopt, homeSearchLimit, false);
    });
}

void CommentaryPhrase(benchmark::State& state) { runSearches(state, BenchLibrary::shared().phraseQueries()); }
void CommentaryFallbackShort(benchmark::State& state)
{
    runSearches(state, BenchLibrary::shared().shortFallbackQueries());
}
void CommentaryFallbackLong(benchmark::State& state) { runSearches(state, BenchLibrary::shared().longFallbackQueries()); }
BENCHMARK(CommentaryPhrase)->Unit(benchmark::kMicrosecond);
BENCHMARK(CommentaryFallbackShort)->Unit(benchmark::kMicrosecond);
BENCHMARK(CommentaryFallbackLong)->Unit(benchmark::kMicrosecond);

void CommentaryPhrase_reference(benchmark::State& state)
{
    sqlite3* raw = BenchLibrary::shared().rawLibrary();
    eachQuery(state, BenchLibrary::shared().phraseQueries(), [&](const QString& query) {
        // The phrase is dereferenced without a test, so each query in the phrase set has to give
        // one.
        return rawRowCount(raw, rawMatch, *ArabicText::phraseQuery(query), homeSearchLimit);
    });
}

// The raw query for the same candidates the fallback scores.
void rawCandidates(benchmark::State& state, const QStringList& queries)
{
    sqlite3* raw = BenchLibrary::shared().rawLibrary();
    eachQuery(state, queries, [&](const QString& query) {
        // The scoring object is a temporary, but it lives until the end of the full expression, so
        // whatever candidateQuery returns stays valid while rawRowCount runs.
        return rawRowCount(raw, rawMatch, CommentaryScoring(ArabicText::normalize(query)).candidateQuery(),
                           scoredCandidates);
    });
}
void CommentaryFallbackShort_reference(benchmark::State& state)
{
    rawCandidates(state, BenchLibrary::shared().shortFallbackQueries());
}
void CommentaryFallbackLong_reference(benchmark::State& state)
{
    rawCandidates(state, BenchLibrary::shared().longFallbackQueries());
}
BENCHMARK(CommentaryPhrase_reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(CommentaryFallbackShort_reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(CommentaryFallbackLong_reference)->Unit(benchmark::kMicrosecond);

} // namespace
