#pragma once

#include "library/LibraryRepository.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

struct sqlite3;

// The generated library the benchmarks run on (folder named by
// SORVIK_BENCH_LIBRARY; bench/run makes it), with the query sets drawn from
// its own text, always the same for the same library.
class BenchLibrary {
public:
    static BenchLibrary& shared();

    // A fresh repository, its matn index not built yet.
    std::unique_ptr<LibraryRepository> open() const;
    // One repository kept for the searches, its matn index built.
    LibraryRepository& repository();

    // The raw reference side: direct connections, no repository.
    sqlite3* rawLibrary() const { return m_rawLibrary; }
    sqlite3* rawRoots() const { return m_rawRoots; }

    // Each passage's normalised text with a blank before and after it, in reading order.
    const std::vector<QString>& normalizedPassages() const { return m_passages; }
    // All of them joined by single blanks, with a blank before and after, and
    // where each passage's text starts in it.
    const QString& normalizedMatn() const { return m_matn; }
    const std::vector<qsizetype>& passageStarts() const { return m_passageStarts; }

    const QStringList& exactQueries() const { return m_exactQueries; }
    const QStringList& shortQueries() const { return m_shortQueries; }
    const QStringList& longQueries() const { return m_longQueries; }
    const QStringList& phraseQueries() const { return m_phraseQueries; }
    const QStringList& shortFallbackQueries() const { return m_shortFallbackQueries; }
    const QStringList& longFallbackQueries() const { return m_longFallbackQueries; }
    const QStringList& lookupWords() const { return m_lookupWords; }

    ~BenchLibrary();

private:
    BenchLibrary();
    void makeQueries();

    QString m_folder;
    std::unique_ptr<LibraryRepository> m_repository;
    sqlite3* m_rawLibrary = nullptr;
    sqlite3* m_rawRoots = nullptr;
    std::vector<QString> m_passages;
    QString m_matn;
    std::vector<qsizetype> m_passageStarts;
    QStringList m_exactQueries, m_shortQueries, m_longQueries;
    QStringList m_phraseQueries, m_shortFallbackQueries, m_longFallbackQueries;
    QStringList m_lookupWords;
};

// Runs one statement on a raw connection, reading every row and nothing else.
qint64 rawRowCount(sqlite3* handle, const char* sql, const QString& text, qint64 limit = -1);

// Runs the work on one query per benchmark iteration, cycling through the set.
template <typename Work>
void eachQuery(benchmark::State& state, const QStringList& queries, Work work)
{
    qsizetype index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(work(queries[index]));
        index = (index + 1) % queries.size();
    }
}
