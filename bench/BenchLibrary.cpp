/*
 * Opens the generated library both through a LibraryRepository and through two raw read-only
 * SQLite handles, keeps the matn in normalised form, and draws the query sets from the library's
 * own text. The constructor does this once, on the first call to shared(): connections first, then
 * the matn, then makeQueries, which needs both. One generator feeds the query sets in turn, so an
 * added or dropped draw also changes the sets made after it. rawRowCount stands apart and works on
 * whichever handle the caller passes.
 */
#include "BenchLibrary.h"

#include "BenchRandom.h"

#include "library/ArabicText.h"
#include "library/SearchWords.h"

#include <QDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

const std::uint64_t querySeed = 7;

sqlite3* openRaw(const QString& path)
{
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK)
        throw std::runtime_error("cannot open " + path.toStdString());
    return handle;
}

// The list must not be empty: below(0) returns 0, and there would be no word at that index.
QString pickWord(const QStringList& words, BenchRandom& random)
{
    return words[qsizetype(random.below(std::uint64_t(words.size())))];
}

} // namespace

BenchLibrary& BenchLibrary::shared()
{
    static BenchLibrary instance;
    return instance;
}

BenchLibrary::BenchLibrary()
{
    m_folder = qEnvironmentVariable("SORVIK_BENCH_LIBRARY");
    if (m_folder.isEmpty() || !QFile::exists(QDir(m_folder).filePath(QStringLiteral("library.sqlite")))) {
        std::fprintf(stderr, "SORVIK_BENCH_LIBRARY must name a folder with the benchmark library; bench/run makes it.\n");
        std::exit(2);
    }
    m_rawLibrary = openRaw(QDir(m_folder).filePath(QStringLiteral("library.sqlite")));
    m_rawRoots = openRaw(QDir(m_folder).filePath(QStringLiteral("word-roots.sqlite")));
    m_repository = open();

    // The matn as the plain scans see it.
    const QList<QString> texts = m_repository->rows<QString>(
        QStringLiteral("SELECT text FROM passages ORDER BY position"), {},
        [](const LibraryRepository::Row& row) { return row.text(0); });
    // The leading blank and the one added after each passage put every word between blanks, the
    // first and last included. Each start is recorded before its text is appended, so it points at
    // the passage's first character: passages "a b" and "c" give " a b c " with starts 1 and 5.
    m_matn = QStringLiteral(" ");
    for (const QString& text : texts) {
        const QString normalized = ArabicText::normalize(text);
        m_passageStarts.push_back(m_matn.size());
        m_matn += normalized + QLatin1Char(' ');
        m_passages.push_back(QLatin1Char(' ') + normalized + QLatin1Char(' '));
    }
    makeQueries();
    // This search builds the kept repository's matn index now, so that no timed search pays for
    // it. It has to follow makeQueries, which supplies the query.
    m_repository->searchMatnResult(m_exactQueries.first(), 1, true);
}

BenchLibrary::~BenchLibrary()
{
    // sqlite3_close refuses a connection that still has unfinalized statements, so whoever borrows
    // a raw handle must finalize its statements first.
    sqlite3_close(m_rawLibrary);
    sqlite3_close(m_rawRoots);
}

std::unique_ptr<LibraryRepository> BenchLibrary::open() const
{
    return std::make_unique<LibraryRepository>(QDir(m_folder).filePath(QStringLiteral("library.sqlite")),
                                               QDir(m_folder).filePath(QStringLiteral("word-roots.sqlite")));
}

LibraryRepository& BenchLibrary::repository() { return *m_repository; }

void BenchLibrary::makeQueries()
{
    BenchRandom random(querySeed);
    const QStringList matnWords = SearchWords::split(m_matn.simplified());

    // Exact: a few running words from anywhere in the matn, across passages too.
    for (int i = 0; i < 200; ++i) {
        const auto length = random.between(3, 8);
        // Keeps the whole phrase inside the list: with 1000 words and a length of 8, the start is
        // 0 to 991 and the last word taken is at most number 998, counted from 0. The list must be
        // longer than the phrase, because the difference is cast to unsigned.
        const auto from = qsizetype(random.below(std::uint64_t(matnWords.size() - length)));
        m_exactQueries.append(matnWords.mid(from, length).join(QLatin1Char(' ')));
    }
    // Short: two to five words of one passage in any order, the last one often
    // still being typed.
    for (int i = 0; i < 200; ++i) {
        const QStringList words = SearchWords::split(m_passages[random.below(m_passages.size())].trimmed());
        QStringList query;
        const auto count = random.between(2, 5);
        // Words are drawn with replacement, so a query can hold the same word twice.
        while (query.size() < count)
            query.append(pickWord(words, random));
        QString& last = query.last();
        // A six-letter word is cut to between two and five letters; words under four letters stay
        // whole and use up no random draw.
        if (last.size() >= 4 && random.chance(0.5))
            last.truncate(random.between(2, last.size() - 1));
        m_shortQueries.append(query.join(QLatin1Char(' ')));
    }
    // Long: a pasted quotation of 30 to 40 words with three of them changed.
    for (int i = 0; i < 100; ++i) {
        const auto length = random.between(30, 40);
        QStringList query = matnWords.mid(qsizetype(random.below(std::uint64_t(matnWords.size() - length))), length);
        // The positions are drawn independently and may coincide, so three is the upper limit of
        // changed words.
        for (int change = 0; change < 3; ++change)
            query[qsizetype(random.below(std::uint64_t(length)))] = pickWord(matnWords, random);
        m_longQueries.append(query.join(QLatin1Char(' ')));
    }

    // Commentary queries come from the commentary's own words (after "أي").
    const qint64 units = m_repository->statistics().sourcePages;
    auto unitWords = [&]() {
        // Relies on unit ids running from 1 to the count without gaps: with 500 units the draw
        // gives 1 to 500, and the unit found is dereferenced directly.
        const qint64 id = 1 + qint64(random.below(std::uint64_t(units)));
        const QString text = m_repository->unit(id)->text;
        // Takes everything after the first separator, and nothing if the text has none. The cut
        // comes before normalising, so the separator is matched against the stored spelling.
        return SearchWords::split(ArabicText::normalize(text.section(QStringLiteral(" أي "), 1)));
    };
    auto hasPhraseHit = [&](const QString& query) {
        return !m_repository->searchBooks(query, std::nullopt, 1, true).isEmpty();
    };
    while (m_phraseQueries.size() < 200) {
        const QStringList words = unitWords();
        const auto length = random.between(2, 4);
        m_phraseQueries.append(words.mid(qsizetype(random.below(std::uint64_t(words.size() - length))), length)
                                   .join(QLatin1Char(' ')));
    }
    // Keeps drawing until 100 queries have no phrase hit. Rejected queries have used up random
    // numbers too, so a change in what searchBooks finds also changes the later sets.
    while (m_shortFallbackQueries.size() < 100) {
        const QStringList words = unitWords();
        QStringList query;
        const auto count = random.between(2, 5);
        while (query.size() < count)
            query.append(pickWord(words, random));
        const QString text = query.join(QLatin1Char(' '));
        if (!hasPhraseHit(text))
            m_shortFallbackQueries.append(text);
    }
    while (m_longFallbackQueries.size() < 100) {
        QStringList words = unitWords();
        const auto length = std::min<qsizetype>(words.size(), random.between(8, 15));
        // The + 1 allows a unit to be taken whole: with 10 words and 12 drawn, length becomes 10
        // and below(1) gives start 0.
        words = words.mid(qsizetype(random.below(std::uint64_t(words.size() - length + 1))), length);
        for (int change = 0; change < 2; ++change)
            words[qsizetype(random.below(std::uint64_t(length)))] = pickWord(matnWords, random);
        const QString text = words.join(QLatin1Char(' '));
        if (!hasPhraseHit(text))
            m_longFallbackQueries.append(text);
    }

    // Words a reader clicks on: any word of the matn.
    for (int i = 0; i < 300; ++i)
        m_lookupWords.append(pickWord(matnWords, random));
}

qint64 rawRowCount(sqlite3* handle, const char* sql, const QString& text, qint64 limit)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(handle));
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    // A negative limit means that the statement has no second parameter to bind.
    if (limit >= 0)
        sqlite3_bind_int64(statement, 2, limit);
    qint64 count = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        ++count;
    sqlite3_finalize(statement);
    return count;
}
