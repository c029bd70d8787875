// Prints one table of benchmark figures: each median beside its reference (the
// benchmark named "<name>_reference", or the ratio a benchmark measured in its
// own loop), the ratio, and "met" or "MISSED" against the goals file.
//   sorvik-bench-report goals.tsv results.json [results.json ...]
// The goals file is tab-separated: name, at most this many milliseconds (for a
// counter row "<benchmark>.<counter>", at most this value of the counter), at
// most this ratio to the reference, a short description; a goal left empty is
// none. Lines starting with '#' are comments. Exits 1 when a goal is missed.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace {

// Joins benchmark results to goals by name and prints one row for each goal, followed by the
// figures no goal row has shown. All result files are first read into one map, where a later
// figure replaces an earlier one of the same name. While rows are printed, one map records which
// figures have appeared, so that nothing is listed again at the end, and a flag gathers missed
// goals for the exit code. Unusable arguments or goals end the program with 2 before any row is
// printed.
struct Figure {
    double milliseconds = 0;
    QJsonObject run;

    // Google Benchmark writes user counters as plain fields of the run, beside its own. An absent
    // field, or one turned into null while reading, is not a number and so gives no value.
    std::optional<double> counter(const QString& name) const
    {
        const QJsonValue value = run.value(name);
        return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
    }
};

struct Goal {
    QString name;
    std::optional<double> maximum;
    std::optional<double> ratio;
    QString description;
};

// The factor that turns a time into milliseconds: 2,500 us times 1e-3 is 2.5. Any unit not listed,
// "ms" among them, leaves the time as it is.
double toMilliseconds(const QString& unit)
{
    if (unit == QLatin1String("ns"))
        return 1e-6;
    if (unit == QLatin1String("us"))
        return 1e-3;
    if (unit == QLatin1String("s"))
        return 1e3;
    return 1;
}

// The flag is only ever cleared, so one flag can cover several columns in turn. An empty column is
// no error and leaves it alone. After a failed conversion the returned value is 0, so callers must
// look at the flag before using it.
std::optional<double> number(const QString& text, bool& ok)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    bool parsed = false;
    const double value = text.trimmed().toDouble(&parsed);
    ok = ok && parsed;
    return value;
}

// The benchmark's name with its arguments, without the run options Google
// Benchmark appends ("/min_time:2.000/manual_time").
QString benchmarkName(const QString& runName)
{
    QStringList parts = runName.split(u'/');
    static const QStringList options{QStringLiteral("min_time:"), QStringLiteral("min_warmup_time:"),
                                     QStringLiteral("iterations:"), QStringLiteral("repeats:"),
                                     QStringLiteral("threads:"), QStringLiteral("manual_time"),
                                     QStringLiteral("real_time"), QStringLiteral("process_time")};
    // Options are recognised by how they begin, as most carry a value:
    // "Rank/64/min_time:2.000/manual_time" becomes "Rank/64". The arguments stay, since they tell
    // one benchmark from another.
    parts.removeIf([](const QString& part) {
        return std::any_of(options.begin(), options.end(), [&](const QString& o) { return part.startsWith(o); });
    });
    return parts.join(u'/');
}

// The median of each benchmark, or its only run when it ran once.
bool readResults(const QString& path, std::map<QString, Figure>& figures)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The benchmark library writes a counter's spread over equal repetitions
    // (0 / 0) as a bare NaN, which JSON has no word for; the figure itself
    // is read, and the spread is not.
    QString text = QString::fromUtf8(file.readAll());
    // The pattern needs the word directly after a colon, so quoted text is left alone. Without the
    // replacement the parser would reject the whole file for one such value.
    text.replace(QRegularExpression(QStringLiteral(":\\s*-?(NaN|nan|Infinity|inf)\\b")), QStringLiteral(": null"));
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return false;
    for (const QJsonValue& value : document.object().value(QStringLiteral("benchmarks")).toArray()) {
        const QJsonObject run = value.toObject();
        // Left out altogether, so a failed benchmark appears as not run instead of with a
        // meaningless time.
        if (run.value(QStringLiteral("error_occurred")).toBool())
            continue;
        const QString type = run.value(QStringLiteral("run_type")).toString();
        const bool median = type == QLatin1String("aggregate")
            && run.value(QStringLiteral("aggregate_name")).toString() == QLatin1String("median");
        // A missing repetitions field reads as 0 and counts as a single run. With five repetitions
        // the separate runs are passed over and only their median is kept.
        const bool single = type == QLatin1String("iteration") && run.value(QStringLiteral("repetitions")).toInt() <= 1;
        if (!median && !single)
            continue;
        // The run name is used because the plain name of an aggregate ends in "_median" and would
        // not match the goals.
        const QString name = benchmarkName(run.value(QStringLiteral("run_name")).toString());
        figures[name] = Figure{run.value(QStringLiteral("real_time")).toDouble()
                                   * toMilliseconds(run.value(QStringLiteral("time_unit")).toString()),
                               run};
    }
    return true;
}

std::optional<std::vector<Goal>> readGoals(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    std::vector<Goal> goals;
    QTextStream stream(&file);
    int line = 0;
    while (!stream.atEnd()) {
        const QString text = stream.readLine();
        ++line;
        // The comment sign must be the first character; an indented one is read as a goal.
        if (text.trimmed().isEmpty() || text.startsWith(u'#'))
            continue;
        const QStringList fields = text.split(u'\t');
        // Three columns are enough, as the description may be missing. Tabs inside a description
        // become spaces when its parts are joined again.
        bool ok = fields.size() >= 3;
        Goal goal;
        if (ok) {
            goal.name = fields[0].trimmed();
            goal.maximum = number(fields[1], ok);
            goal.ratio = number(fields[2], ok);
            goal.description = fields.mid(3).join(u' ').trimmed();
        }
        // One malformed line rejects the whole file, so that a goal cannot drop out unnoticed.
        if (!ok || goal.name.isEmpty()) {
            std::fprintf(stderr, "%s:%d: expected name, maximum, ratio and description separated by tabs\n",
                         qUtf8Printable(path), line);
            return std::nullopt;
        }
        goals.push_back(goal);
    }
    return goals;
}

QString format(const char* pattern, double value) { return QString::asprintf(pattern, value); }

QString verdict(bool met) { return met ? QStringLiteral("met") : QStringLiteral("MISSED"); }

void printRow(const QString& name, const QString& value, const QString& reference, const QString& ratio,
              const QString& goal, const QString& description)
{
    std::printf("%-30s %12s %12s %8s   %-32s %s\n", qUtf8Printable(name), qUtf8Printable(value),
                qUtf8Printable(reference), qUtf8Printable(ratio), qUtf8Printable(goal), qUtf8Printable(description));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s goals.tsv results.json [results.json ...]\n", argv[0]);
        return 2;
    }
    const std::optional<std::vector<Goal>> goals = readGoals(QString::fromLocal8Bit(argv[1]));
    if (!goals)
        return 2;
    std::map<QString, Figure> figures;
    for (int i = 2; i < argc; ++i) {
        // A file that cannot be read is reported but does not stop the report; benchmarks found in
        // no other file then show as not run.
        if (!readResults(QString::fromLocal8Bit(argv[i]), figures))
            std::fprintf(stderr, "%s: no benchmark results\n", argv[i]);
    }

    bool missed = false;
    std::map<QString, bool> shown;
    printRow(QStringLiteral("figure (median)"), QStringLiteral("value"), QStringLiteral("reference"),
             QStringLiteral("ratio"), QStringLiteral("goal"), QStringLiteral(""));
    const auto show = [&](const Goal& goal) {
        const qsizetype dot = goal.name.indexOf(u'.');
        if (dot > 0) { // a counter of a benchmark, such as its peak memory
            const auto found = figures.find(goal.name.left(dot));
            // A benchmark that did not run and a counter it did not write end the same way, as a
            // row saying "not run" without a verdict.
            const std::optional<double> value =
                found == figures.end() ? std::nullopt : found->second.counter(goal.name.mid(dot + 1));
            QString target = QStringLiteral("-");
            if (goal.maximum && value) {
                target = format("<= %g: ", *goal.maximum) + verdict(*value <= *goal.maximum);
                // The counter row does not mark its benchmark as shown, so a benchmark with
                // counter goals alone is still listed at the end.
                missed = missed || *value > *goal.maximum;
            }
            printRow(QStringLiteral("  ") + goal.name.mid(dot + 1), value ? format("%.3f", *value) : QStringLiteral("not run"),
                     QString(), QString(), target, goal.description);
            return;
        }
        const auto found = figures.find(goal.name);
        // A goal whose benchmark has no figure does not count as missed, so a partial run can
        // still exit with 0.
        if (found == figures.end()) {
            printRow(goal.name, QStringLiteral("not run"), QString(), QString(), QString(), goal.description);
            return;
        }
        shown[goal.name] = true;
        const double time = found->second.milliseconds;
        QString reference = QStringLiteral("-");
        std::optional<double> ratio;
        const auto plain = figures.find(goal.name + QStringLiteral("_reference"));
        // A separate reference takes precedence over a ratio measured in the loop. The test for a
        // positive time keeps the division below from dividing by zero.
        if (plain != figures.end() && plain->second.milliseconds > 0) {
            shown[plain->first] = true;
            reference = format("%.3f ms", plain->second.milliseconds);
            ratio = time / plain->second.milliseconds;
        } else if (const std::optional<double> inLoop = found->second.counter(QStringLiteral("ratio"))) {
            reference = QStringLiteral("in loop");
            ratio = inLoop;
        }
        QStringList targets;
        // Stays true when the goal sets no limit, so such a row never affects the exit code.
        bool met = true;
        if (goal.maximum) {
            targets.append(format("<= %g ms", *goal.maximum));
            met = met && time <= *goal.maximum;
        }
        if (goal.ratio) {
            targets.append(format("<= %g x", *goal.ratio));
            // A ratio goal with no ratio to compare counts as missed: a reference that was not run
            // cannot pass.
            met = met && ratio && *ratio <= *goal.ratio;
        }
        const QString target = targets.isEmpty() ? QStringLiteral("-") : targets.join(QStringLiteral(", ")) + QStringLiteral(": ") + verdict(met);
        missed = missed || !met;
        printRow(goal.name, format("%.3f ms", time), reference, ratio ? format("%.3f", *ratio) : QStringLiteral("-"),
                 target, goal.description);
    };
    for (const Goal& goal : *goals)
        show(goal);
    // Figures without a line in the goals file still show.
    for (const auto& [name, figure] : figures) {
        // References are held back here because their own benchmark, if it comes later in the map,
        // will show them in its row.
        if (!shown.contains(name) && !name.endsWith(QStringLiteral("_reference")))
            show(Goal{name, std::nullopt, std::nullopt, QStringLiteral("(not in the goals file)")});
    }
    // Has to come last: only after all benchmarks are shown is a reference still unmarked one that
    // no row has used.
    for (const auto& [name, figure] : figures) {
        if (!shown.contains(name))
            printRow(name, format("%.3f ms", figure.milliseconds), QString(), QString(), QStringLiteral("-"),
                     QStringLiteral("(a reference without its benchmark)"));
    }
    return missed ? 1 : 0;
}
