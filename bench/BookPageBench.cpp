// Turning a page of the largest commentary, beside reading the next page's row
// by its key on a raw connection.
#include "BenchLibrary.h"

#include <sqlite3.h>

#include <stdexcept>

namespace {

struct Turn {
    QString sourceID;
    qint64 unitID = 0;
    qint64 nextID = 0;
};

// Pages spread evenly through the work with the most units, where a turn that
// sorts the work costs the most.
const std::vector<Turn>& turns()
{
    static const std::vector<Turn> result = [] {
        LibraryRepository& repository = BenchLibrary::shared().repository();
        const auto text = [](const LibraryRepository::Row& row) { return row.text(0); };
        const QString source = repository.rows<QString>(
            QStringLiteral("SELECT source_id FROM units GROUP BY source_id ORDER BY count(*) DESC LIMIT 1"), {}, text)
                                   .first();
        const QList<qint64> ids = repository.rows<qint64>(
            QStringLiteral("SELECT id FROM units WHERE source_id=? ORDER BY id"), {source},
            [](const LibraryRepository::Row& row) { return row.integer(0); });
        std::vector<Turn> picked;
        const qsizetype count = 64;
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype at = i * (ids.size() - 2) / count;
            picked.push_back({source, ids[at], ids[at + 1]});
        }
        return picked;
    }();
    return result;
}

void BookPageStep(benchmark::State& state)
{
    LibraryRepository& repository = BenchLibrary::shared().repository();
    const std::vector<Turn>& all = turns();
    size_t index = 0;
    for (auto _ : state) {
        const Turn& turn = all[index];
        benchmark::DoNotOptimize(repository.adjacentBookPage(turn.sourceID, turn.unitID, true, 1, false));
        index = (index + 1) % all.size();
    }
}
BENCHMARK(BookPageStep)->Unit(benchmark::kMicrosecond);

void BookPageStep_reference(benchmark::State& state)
{
    sqlite3* raw = BenchLibrary::shared().rawLibrary();
    const std::vector<Turn>& all = turns();
    size_t index = 0;
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(raw,
                               "SELECT u.id,u.source_id,s.title,s.author,u.volume,u.page,u.text,u.parent_id "
                               "FROM units u JOIN sources s ON s.id=u.source_id WHERE u.id=?",
                               -1, &statement, nullptr)
            != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(raw));
        sqlite3_bind_int64(statement, 1, all[index].nextID);
        while (sqlite3_step(statement) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 6));
        sqlite3_finalize(statement);
        index = (index + 1) % all.size();
    }
}
BENCHMARK(BookPageStep_reference)->Unit(benchmark::kMicrosecond);

} // namespace
