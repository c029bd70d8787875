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

// `count` pages spread evenly through a work, each with the unit after it.
std::vector<Turn> turnsThrough(const QString& source, qsizetype count)
{
    LibraryRepository& repository = BenchLibrary::shared().repository();
    const QList<qint64> ids = repository.rows<qint64>(
        QStringLiteral("SELECT id FROM units WHERE source_id=? ORDER BY id"), {source},
        [](const LibraryRepository::Row& row) { return row.integer(0); });
    std::vector<Turn> picked;
    if (ids.size() < 3)
        return picked;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype at = i * (ids.size() - 2) / count;
        picked.push_back({source, ids[at], ids[at + 1]});
    }
    return picked;
}

QStringList worksByUnitCount()
{
    return BenchLibrary::shared().repository().rows<QString>(
        QStringLiteral("SELECT source_id FROM units GROUP BY source_id ORDER BY count(*) DESC"), {},
        [](const LibraryRepository::Row& row) { return row.text(0); });
}

// Pages of the work with the most units, where a turn that sorts the work costs the most.
const std::vector<Turn>& turns()
{
    static const std::vector<Turn> result = turnsThrough(worksByUnitCount().first(), 64);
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


// Pages spread through every work: what the book page does for one turn.
const std::vector<Turn>& turnsInEveryWork()
{
    static const std::vector<Turn> result = [] {
        std::vector<Turn> picked;
        for (const QString& source : worksByUnitCount()) {
            const std::vector<Turn> some = turnsThrough(source, 16);
            picked.insert(picked.end(), some.begin(), some.end());
        }
        return picked;
    }();
    return result;
}

// A whole turn: the target's linked passage ids, then the load of the new
// page: its passages and both its neighbours.
void BookPageTurn(benchmark::State& state)
{
    LibraryRepository& repository = BenchLibrary::shared().repository();
    const std::vector<Turn>& all = turnsInEveryWork();
    size_t index = 0;
    for (auto _ : state) {
        const Turn& turn = all[index];
        const QList<qint64> ids = repository.passageIDs(turn.nextID);
        benchmark::DoNotOptimize(repository.savedPassages(ids));
        benchmark::DoNotOptimize(repository.adjacentBookPage(turn.sourceID, turn.nextID, false, 1, false));
        benchmark::DoNotOptimize(repository.adjacentBookPage(turn.sourceID, turn.nextID, true, 1, false));
        index = (index + 1) % all.size();
    }
}
BENCHMARK(BookPageTurn)->Unit(benchmark::kMicrosecond);

// The same rows read by their keys: the link rows of the unit, the passages
// by id, and the two neighbouring unit rows by id.
void BookPageTurn_reference(benchmark::State& state)
{
    sqlite3* raw = BenchLibrary::shared().rawLibrary();
    const std::vector<Turn>& all = turnsInEveryWork();
    const auto prepare = [raw](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(raw, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(raw));
        return statement;
    };
    const auto readAll = [](sqlite3_stmt* statement) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
        sqlite3_finalize(statement);
    };
    size_t index = 0;
    for (auto _ : state) {
        const Turn& turn = all[index];
        sqlite3_stmt* links = prepare("SELECT passage_id FROM links WHERE unit_id=? AND status<>'rejected'");
        sqlite3_bind_int64(links, 1, turn.nextID);
        QList<qint64> ids;
        while (sqlite3_step(links) == SQLITE_ROW)
            ids.append(sqlite3_column_int64(links, 0));
        sqlite3_finalize(links);
        for (const qint64 id : ids) {
            sqlite3_stmt* passage = prepare("SELECT id,chapter_id,position,text,volume,page FROM passages WHERE id=?");
            sqlite3_bind_int64(passage, 1, id);
            readAll(passage);
        }
        for (const qint64 neighbour : {turn.unitID, turn.nextID + 1}) {
            sqlite3_stmt* unit = prepare(
                "SELECT u.id,u.source_id,s.title,s.author,u.volume,u.page,u.text,u.parent_id "
                "FROM units u JOIN sources s ON s.id=u.source_id WHERE u.id=?");
            sqlite3_bind_int64(unit, 1, neighbour);
            readAll(unit);
        }
        index = (index + 1) % all.size();
    }
}
BENCHMARK(BookPageTurn_reference)->Unit(benchmark::kMicrosecond);

} // namespace
