// Root and dictionary lookups of words clicked in the matn, beside the raw
// single queries they contain.
#include "BenchLibrary.h"

#include "library/ArabicText.h"

namespace {

// Times the repository's root and dictionary lookups over one shared list of words, each beside a
// single SQL query on a raw connection. Roots are compared with the roots database and dictionary
// entries with the full-text table of the library. The two dictionary benchmarks share this limit,
// so both ask for at most 30 entries.
const qint64 wordStudyLimit = 30;

void Roots(benchmark::State& state)
{
    LibraryRepository& repository = BenchLibrary::shared().repository();
    eachQuery(state, BenchLibrary::shared().lookupWords(), [&](const QString& word) { return repository.roots(word); });
}
BENCHMARK(Roots)->Unit(benchmark::kMicrosecond);

void Roots_reference(benchmark::State& state)
{
    sqlite3* raw = BenchLibrary::shared().rawRoots();
    eachQuery(state, BenchLibrary::shared().lookupWords(), [&](const QString& word) {
        // The table is keyed by normalised words, so the reference has to normalise the word
        // itself before the exact comparison.
        return rawRowCount(raw, "SELECT roots FROM word_roots WHERE word=?", ArabicText::normalize(word));
    });
}
BENCHMARK(Roots_reference)->Unit(benchmark::kMicrosecond);

void Dictionary(benchmark::State& state)
{
    LibraryRepository& repository = BenchLibrary::shared().repository();
    eachQuery(state, BenchLibrary::shared().lookupWords(),
              [&](const QString& word) { return repository.dictionary(word, wordStudyLimit); });
}
BENCHMARK(Dictionary)->Unit(benchmark::kMicrosecond);

void Dictionary_reference(benchmark::State& state)
{
    sqlite3* raw = BenchLibrary::shared().rawLibrary();
    eachQuery(state, BenchLibrary::shared().lookupWords(), [&](const QString& word) {
        // With no ORDER BY, SQLite can stop at the limit instead of ranking all matches first.
        return rawRowCount(raw, "SELECT rowid FROM dictionary_search WHERE dictionary_search MATCH ? LIMIT ?",
                           *ArabicText::phraseQuery(word), wordStudyLimit);
    });
}
BENCHMARK(Dictionary_reference)->Unit(benchmark::kMicrosecond);

} // namespace
