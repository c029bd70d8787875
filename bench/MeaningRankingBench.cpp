#include "library/VectorIndex.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

// Ranking a meaning index of 10,000 passages with 1,536-dimension vectors,
// beside a plain pass that only sums the same floats, timed alternately in the
// same run so that both meet the same cache and memory state. The ratio is the
// cost of ranking over what merely reading the vectors costs.
namespace {

constexpr qsizetype passages = 10'000;
constexpr qsizetype dimension = 1'536;
constexpr int meaningLimit = 40;

const VectorIndex& largeIndex()
{
    static const VectorIndex index = [] {
        std::mt19937 random(1536);
        std::normal_distribution<float> component(0.0f, 1.0f);
        std::vector<qint64> ids(passages);
        std::vector<float> vectors(size_t(passages * dimension));
        for (qsizetype i = 0; i < passages; ++i)
            ids[i] = i + 1;
        for (float& value : vectors)
            value = component(random);
        return VectorIndex(QStringLiteral("text-embedding-3-small"), dimension, std::move(ids), std::move(vectors));
    }();
    return index;
}

// The reference: every float read once, into independent sums the compiler can
// keep in vector registers, as fast as a plain loop over memory gets.
float plainSum(const std::vector<float>& values)
{
    constexpr int lanes = 16;
    float sums[lanes] = {};
    const size_t size = values.size();
    size_t i = 0;
    for (; i + lanes <= size; i += lanes) {
        for (int lane = 0; lane < lanes; ++lane)
            sums[lane] += values[i + lane];
    }
    float total = 0;
    for (; i < size; ++i)
        total += values[i];
    for (float sum : sums)
        total += sum;
    return total;
}

void MeaningRanking(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const VectorIndex& index = largeIndex();
    std::mt19937 random(7);
    std::normal_distribution<float> component(0.0f, 1.0f);
    std::vector<float> query(dimension);
    for (float& value : query)
        value = component(random);

    double rankingSeconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto matches = index.search(query, meaningLimit);
        benchmark::DoNotOptimize(matches);
        const auto ranked = Clock::now();
        float sum = plainSum(index.vectors());
        benchmark::DoNotOptimize(sum);
        const auto summed = Clock::now();

        const double ranking = std::chrono::duration<double>(ranked - start).count();
        rankingSeconds += ranking;
        plainSeconds += std::chrono::duration<double>(summed - ranked).count();
        state.SetIterationTime(ranking);
    }
    const double iterations = double(state.iterations());
    state.counters["plain_pass_ms"] = plainSeconds / iterations * 1e3;
    state.counters["ranking_ms"] = rankingSeconds / iterations * 1e3;
    state.counters["ratio"] = rankingSeconds / plainSeconds;
}

BENCHMARK(MeaningRanking)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
