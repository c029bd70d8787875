// Runs the benchmarks, then prints each figure beside its plain reference as a
// ratio, with the goal it is held to.
#include "BenchLibrary.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace {

struct Figure {
    double milliseconds = 0;
    benchmark::UserCounters counters;
};

// Keeps the median of each benchmark (or its only run without repetitions)
// while the console shows everything as usual.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && !(run.run_type == Run::RT_Iteration && run.repetitions <= 1))
                continue;
            m_figures[run.run_name.function_name] =
                Figure{run.GetAdjustedRealTime() * toMilliseconds(run.time_unit), run.counters};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    const std::map<std::string, Figure>& figures() const { return m_figures; }

private:
    static double toMilliseconds(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-6;
        case benchmark::kMicrosecond:
            return 1e-3;
        case benchmark::kMillisecond:
            return 1;
        case benchmark::kSecond:
            return 1e3;
        }
        return 1;
    }

    std::map<std::string, Figure> m_figures;
};

struct Goal {
    const char* name;
    std::optional<double> milliseconds;    // at most this long
    std::optional<double> referenceRatio;  // at most this many times the reference
};

const Goal goals[] = {
    {"MatnIndexBuild", 300, {}},
    {"MatnSearchExact", 1, {}},
    {"MatnSearchShort", 10, {}},
    {"MatnSearchLong", 10, {}},
    {"CommentaryPhrase", {}, 1.5},
    {"CommentaryFallbackShort", 150, {}},
    {"CommentaryFallbackLong", 150, {}},
    {"Roots", {}, {}},
    {"Dictionary", 1, {}},
    {"BookPageStep", 2, {}},
};
const double peakMemoryGoalMB = 60;

// Benchmarks that time their plain reference inside the same loop report the
// ratio as a counter; the meaning ranking is held to twice its plain pass.
const std::map<std::string, double> ratioCounterGoals{{"MeaningRanking", 2.0}};

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

void printSummary(const std::map<std::string, Figure>& figures)
{
    std::printf("\n%-26s %12s %12s %9s   %s\n", "figure (median)", "time", "reference", "ratio", "goal");
    for (const Goal& goal : goals) {
        const auto found = figures.find(goal.name);
        if (found == figures.end())
            continue;
        const double time = found->second.milliseconds;
        const auto reference = figures.find(std::string(goal.name) + "_reference");
        std::optional<double> ratio;
        if (reference != figures.end() && reference->second.milliseconds > 0)
            ratio = time / reference->second.milliseconds;
        std::string target = "-";
        if (goal.milliseconds)
            target = format("<= %g ms: ", *goal.milliseconds) + verdict(time <= *goal.milliseconds);
        if (goal.referenceRatio && ratio)
            target = format("<= %g x reference: ", *goal.referenceRatio) + verdict(*ratio <= *goal.referenceRatio);
        std::printf("%-26s %12s %12s %9s   %s\n", goal.name, format("%.3f ms", time).c_str(),
                    ratio ? format("%.3f ms", reference->second.milliseconds).c_str() : "-",
                    ratio ? format("%.3f", *ratio).c_str() : "-", target.c_str());
        const auto peak = found->second.counters.find("peak_MB");
        const auto kept = found->second.counters.find("kept_MB");
        if (peak != found->second.counters.end() && kept != found->second.counters.end()) {
            std::printf("%-26s %12s %12s %9s   %s\n", "  index peak memory", format("%.1f MB", peak->second.value).c_str(),
                        "", "", (format("<= %g MB: ", peakMemoryGoalMB) + verdict(peak->second.value <= peakMemoryGoalMB)).c_str());
            std::printf("%-26s %12s\n", "  index kept memory", format("%.1f MB", kept->second.value).c_str());
        }
    }
    for (const auto& [name, figure] : figures) {
        const auto ratio = figure.counters.find("ratio");
        if (ratio == figure.counters.end())
            continue;
        std::string target = "-";
        if (const auto goal = ratioCounterGoals.find(name); goal != ratioCounterGoals.end())
            target = format("<= %g x reference: ", goal->second) + verdict(ratio->second.value <= goal->second);
        std::printf("%-26s %12s %12s %9s   %s\n", name.c_str(), format("%.3f ms", figure.milliseconds).c_str(), "in loop",
                    format("%.3f", ratio->second.value).c_str(), target.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchLibrary::shared();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter.figures());
    benchmark::Shutdown();
    return 0;
}
