// The word-study sheet's lookups as the sheet runs them, and the excerpts of a
// page of commentary hits, each beside the plain work it starts from.
#include "BenchLibrary.h"

#include "library/ArabicText.h"
#include "views/HitExcerpt.h"

#include <algorithm>

namespace {

// Times three operations, each against a reference with the same inputs. The lookup and search
// pairs hand eachQuery a lambda that returns a result count. Their references send raw SQL to the
// SQLite handles of the shared BenchLibrary, under the same row limits. The excerpt pair times
// string work alone, on pages that hitPages gathers once and both sides walk in the same order.
const qint64 entryLimit = 30;
const qint64 hitLimit = 100;
// Only HitExcerpts_reference reads this and the length below, both in UTF-16 code units.
const qsizetype excerptBefore = 70;
const qsizetype excerptLength = 340;

// Dictionary entries and then the roots of a word, as one lookup does.
void WordStudyLookup(benchmark::State& state)
{
    LibraryRepository& repository = BenchLibrary::shared().repository();
    eachQuery(state, BenchLibrary::shared().lookupWords(), [&](const QString& word) {
        const QList<DictionaryEntry> entries = repository.dictionary(word, entryLimit);
        return entries.size() + repository.roots(word).roots.size();
    });
}
BENCHMARK(WordStudyLookup)->Unit(benchmark::kMicrosecond);

void WordStudyLookup_reference(benchmark::State& state)
{
    sqlite3* library = BenchLibrary::shared().rawLibrary();
    sqlite3* roots = BenchLibrary::shared().rawRoots();
    eachQuery(state, BenchLibrary::shared().lookupWords(), [&](const QString& word) {
        // The dereference needs a word that keeps some text after normalising, because phraseQuery
        // has no value otherwise.
        return rawRowCount(library, "SELECT rowid FROM dictionary_search WHERE dictionary_search MATCH ? LIMIT ?",
                           *ArabicText::phraseQuery(word), entryLimit)
            + rawRowCount(roots, "SELECT roots FROM word_roots WHERE word=?", ArabicText::normalize(word));
    });
}
BENCHMARK(WordStudyLookup_reference)->Unit(benchmark::kMicrosecond);

// A search of all commentaries with the excerpt of every hit.
void WordStudyHits(benchmark::State& state)
{
    LibraryRepository& repository = BenchLibrary::shared().repository();
    eachQuery(state, BenchLibrary::shared().phraseQueries(), [&](const QString& query) {
        qsizetype characters = 0;
        // Summing the sizes makes the returned count depend on every excerpt, so cutting them is
        // part of the timed work.
        for (const BookHit& hit : repository.searchBooks(query, std::nullopt, hitLimit, false))
            characters += hitExcerpt(hit.unit.text, query).size();
        return characters;
    });
}
BENCHMARK(WordStudyHits)->Unit(benchmark::kMicrosecond);

void WordStudyHits_reference(benchmark::State& state)
{
    sqlite3* raw = BenchLibrary::shared().rawLibrary();
    eachQuery(state, BenchLibrary::shared().phraseQueries(), [&](const QString& query) {
        // Ordering by rank makes SQLite score the matches before the limit applies; no unit text
        // is fetched and no excerpt cut.
        return rawRowCount(raw, "SELECT rowid FROM unit_search WHERE unit_search MATCH ? ORDER BY rank LIMIT ?",
                           *ArabicText::phraseQuery(query), hitLimit);
    });
}
BENCHMARK(WordStudyHits_reference)->Unit(benchmark::kMicrosecond);

// Each text keeps the query that found it, since one page can hold hits of several queries.
struct Excerpted {
    QString text;
    QString query;
};

// Pages of 100 hits with their queries, taken once from the library's own search.
const std::vector<std::vector<Excerpted>>& hitPages()
{
    // Built on the first call, which both benchmarks make before their timing loops, so the
    // searches are not timed.
    static const std::vector<std::vector<Excerpted>> pages = [] {
        LibraryRepository& repository = BenchLibrary::shared().repository();
        std::vector<std::vector<Excerpted>> result;
        std::vector<Excerpted> page;
        for (const QString& query : BenchLibrary::shared().phraseQueries()) {
            for (const BookHit& hit : repository.searchBooks(query, std::nullopt, hitLimit, false)) {
                page.push_back({hit.unit.text, query});
                // A page fills across queries: 60 hits and then 70 give one page of 100 and leave
                // 30 for the next.
                if (page.size() == size_t(hitLimit)) {
                    result.push_back(std::move(page));
                    // A moved-from vector has no guaranteed content, so it is emptied before
                    // reuse.
                    page.clear();
                }
            }
        }
        // Keeps a short last page. With no hits at all it adds an empty one, so that pages[0] and
        // the modulo by pages.size() stay valid.
        if (!page.empty() || result.empty())
            result.push_back(std::move(page));
        return result;
    }();
    return pages;
}

void HitExcerpts(benchmark::State& state)
{
    const auto& pages = hitPages();
    size_t index = 0;
    for (auto _ : state) {
        for (const Excerpted& hit : pages[index])
            benchmark::DoNotOptimize(hitExcerpt(hit.text, hit.query));
        // One iteration is one page, so the time is per page and not per hit.
        index = (index + 1) % pages.size();
    }
}
BENCHMARK(HitExcerpts)->Unit(benchmark::kMicrosecond);

// Cut in code units around a case-insensitive find: no marks ignored, no
// characters counted.
void HitExcerpts_reference(benchmark::State& state)
{
    const auto& pages = hitPages();
    size_t index = 0;
    for (auto _ : state) {
        for (const Excerpted& hit : pages[index]) {
            const qsizetype at = hit.text.indexOf(hit.query, 0, Qt::CaseInsensitive);
            // A match at 200 starts the cut at 130, one at 40 starts it at 0, and so does a query
            // not found as typed.
            const qsizetype start = at < 0 ? 0 : std::max<qsizetype>(0, at - excerptBefore);
            benchmark::DoNotOptimize(hit.text.mid(start, excerptLength));
        }
        index = (index + 1) % pages.size();
    }
}
BENCHMARK(HitExcerpts_reference)->Unit(benchmark::kMicrosecond);

} // namespace
