// Matn search through the in-memory index, beside a plain linear scan of the
// normalised matn text doing the same kind of work.
#include "BenchLibrary.h"
#include "BenchMemory.h"

#include "library/ArabicText.h"
#include "library/SearchWords.h"

#include <algorithm>

namespace {

// Measures matn search in two stages: the first search of a newly opened repository, with its
// memory use, and searches on the shared repository that stays open. The first stage opens and
// drops a repository in each iteration with the clock paused. The second runs whole lists of
// queries, and its references scan normalised text held by BenchLibrary, so they pay for reading
// and normalising the queries but not the passages.
const qint64 homeSearchLimit = 150;
const double megabyte = 1e6;

// The first matn search of a fresh repository: loading every passage and
// building the index, then the search itself.
void MatnIndexBuild(benchmark::State& state)
{
    BenchLibrary& library = BenchLibrary::shared();
    const QString query = library.exactQueries().first();
    double peak = 0;
    double retained = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto repository = library.open();
        // Taken after the repository is open, so that what opening it allocates is left out of
        // both counters. The peak is reset afterwards for the same reason.
        const std::int64_t before = BenchMemory::current();
        BenchMemory::resetPeak();
        state.ResumeTiming();
        // The repository must be new here, since a second search on it would no longer include the
        // first-time work. The result is a temporary and is gone before the memory is read below.
        benchmark::DoNotOptimize(repository->searchMatnResult(query, homeSearchLimit, false));
        state.PauseTiming();
        peak += double(BenchMemory::peak() - before);
        retained += double(BenchMemory::current() - before);
        // Dropped while the clock is paused, so teardown is not timed, and before the next
        // iteration takes its starting memory figure.
        repository.reset();
        state.ResumeTiming();
    }
    // The sums become a mean per iteration: three iterations that each add 80,000,000 give
    // 240,000,000, shown as 80.
    state.counters["peak_MB"] = peak / double(state.iterations()) / megabyte;
    state.counters["kept_MB"] = retained / double(state.iterations()) / megabyte;
}
BENCHMARK(MatnIndexBuild)->Unit(benchmark::kMillisecond);

// What any scan needs first: every passage read and normalised.
void MatnIndexBuild_reference(benchmark::State& state)
{
    BenchLibrary& library = BenchLibrary::shared();
    for (auto _ : state) {
        state.PauseTiming();
        auto repository = library.open();
        state.ResumeTiming();
        const QList<QString> texts = repository->rows<QString>(
            QStringLiteral("SELECT p.text FROM passages p ORDER BY p.position"), {},
            [](const LibraryRepository::Row& row) { return ArabicText::normalize(row.text(0)); });
        benchmark::DoNotOptimize(texts.size());
        state.PauseTiming();
        repository.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(MatnIndexBuild_reference)->Unit(benchmark::kMillisecond);

void runSearches(benchmark::State& state, const QStringList& queries)
{
    LibraryRepository& repository = BenchLibrary::shared().repository();
    eachQuery(state, queries,
              [&](const QString& query) { return repository.searchMatnResult(query, homeSearchLimit, false); });
}

void MatnSearchExact(benchmark::State& state) { runSearches(state, BenchLibrary::shared().exactQueries()); }
void MatnSearchShort(benchmark::State& state) { runSearches(state, BenchLibrary::shared().shortQueries()); }
void MatnSearchLong(benchmark::State& state) { runSearches(state, BenchLibrary::shared().longQueries()); }
BENCHMARK(MatnSearchExact)->Unit(benchmark::kMicrosecond);
BENCHMARK(MatnSearchShort)->Unit(benchmark::kMicrosecond);
BENCHMARK(MatnSearchLong)->Unit(benchmark::kMicrosecond);

// The phrase found anywhere in the joined normalised matn, mapped back to passages.
void MatnSearchExact_reference(benchmark::State& state)
{
    BenchLibrary& library = BenchLibrary::shared();
    const QString& matn = library.normalizedMatn();
    const std::vector<qsizetype>& starts = library.passageStarts();
    // The last passage starting at or before a position. With starts 0, 12 and 30, position 12 has
    // its upper bound at index 2 and so belongs to passage 1, as does position 29.
    const auto passageAt = [&](qsizetype at) { return std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1; };
    eachQuery(state, library.exactQueries(), [&](const QString& query) {
        // The spaces on both sides let the phrase match whole words only.
        const QString needle = QLatin1Char(' ') + ArabicText::normalize(query) + QLatin1Char(' ');
        std::vector<qsizetype> passages;
        // The search resumes one character on, not after the needle, because neighbouring matches
        // share a space. In " a a a " the needle " a " is at 0, 2 and 4; resuming at 3 would lose
        // the second.
        for (qsizetype at = matn.indexOf(needle); at >= 0; at = matn.indexOf(needle, at + 1)) {
            // From the first letter to the last, leaving out the two added spaces. A needle of 8
            // characters found at 10 covers 11 to 16, and a phrase that crosses a boundary counts
            // for both passages.
            for (auto p = passageAt(at + 1); p <= passageAt(at + needle.size() - 2); ++p)
                passages.push_back(p);
        }
        // Overlapping matches can repeat a passage out of order, and unique drops only adjacent
        // duplicates, so the sort has to come first.
        std::sort(passages.begin(), passages.end());
        passages.erase(std::unique(passages.begin(), passages.end()), passages.end());
        return passages.size();
    });
}
BENCHMARK(MatnSearchExact_reference)->Unit(benchmark::kMicrosecond);

// Every passage's text searched for every query word, the last as a prefix,
// keeping the passages with two thirds of the words.
void scanForWords(benchmark::State& state, const QStringList& queries)
{
    const std::vector<QString>& passages = BenchLibrary::shared().normalizedPassages();
    eachQuery(state, queries, [&](const QString& query) {
        QStringList needles;
        for (const QString& word : SearchWords::split(ArabicText::normalize(query)))
            needles.append(QLatin1Char(' ') + word + QLatin1Char(' '));
        // Without its trailing space the last word also matches the beginning of a longer one.
        // This needs at least one word in the query, as last() may not be called on an empty list.
        needles.last().chop(1);
        std::vector<std::pair<qsizetype, qsizetype>> scored;
        for (std::size_t p = 0; p < passages.size(); ++p) {
            const auto found = std::count_if(needles.cbegin(), needles.cend(),
                                             [&](const QString& needle) { return passages[p].contains(needle); });
            // Two thirds in whole numbers: of 4 words 3 are enough (9 >= 8), but 2 are not (6 <
            // 8).
            if (found * 3 >= needles.size() * 2)
                scored.emplace_back(-found, qsizetype(p));
        }
        // The count is stored negated, so ascending order puts the passages with the most words
        // first and keeps equal ones in passage order.
        std::sort(scored.begin(), scored.end());
        return scored.size();
    });
}

void MatnSearchShort_reference(benchmark::State& state) { scanForWords(state, BenchLibrary::shared().shortQueries()); }
void MatnSearchLong_reference(benchmark::State& state) { scanForWords(state, BenchLibrary::shared().longQueries()); }
BENCHMARK(MatnSearchShort_reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(MatnSearchLong_reference)->Unit(benchmark::kMicrosecond);

} // namespace
