/*
 * Opens the SQLite files, runs statements on them and turns the resulting rows into records. The
 * constructor must first set the main handle, since the check for source notes reads through it,
 * and that flag then shapes the columns of every passage query here. Query methods assemble SQL
 * with its values and hand both to rows(), which collects what forEachRow() visits. Row mappers
 * read columns by position, so a SELECT list and its mapper have to change together.
 */
#include "library/LibraryRepository.h"

#include "library/LibraryError.h"
#include "library/LibraryRepositorySql.h"
#include "library/Resources.h"

#include <QCoreApplication>
#include <QThread>

#include <sqlite3.h>

#include <atomic>

using LibrarySql::passageFrom;
using LibrarySql::unitColumns;

namespace {

// Atomic and shared by all instances, so it can be read from a thread other than the one that
// counts.
std::atomic<qint64> mainThreadUseCount{0};

// Counts nothing while no application object exists, because there is then no main thread to
// compare with.
void countMainThreadUse()
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread())
        ++mainThreadUseCount;
}

// Opens read-only in serialised mode; on failure closes what was returned and
// throws with SQLite's message.
sqlite3* openReadOnly(const QString& path)
{
    sqlite3* handle = nullptr;
    const int status = sqlite3_open_v2(path.toUtf8().constData(), &handle,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (status == SQLITE_OK && handle)
        return handle;
    QString message = QStringLiteral("Cannot open database");
    if (handle) {
        // SQLite can return a handle even when opening fails. Its message belongs to that handle,
        // so it is copied before the close.
        if (status != SQLITE_OK)
            message = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_close(handle);
    }
    throw LibraryError::database(message);
}

} // namespace

LibraryRepository::LibraryRepository(const std::optional<QString>& path, const std::optional<QString>& rootsPath)
{
    countMainThreadUse();
    if (!path)
        throw LibraryError::missingDatabase();
    // Nothing is open yet if this throws, so there is nothing to release.
    m_db = openReadOnly(*path);
    if (rootsPath) {
        // The exception must not leave the constructor: the destructor would not run and the main
        // handle, already open, would leak. The handle stays null instead, and hasRootsDatabase()
        // reports false.
        try {
            m_rootsDB = openReadOnly(*rootsPath);
        } catch (const LibraryError&) {
            m_rootsDB = nullptr;
        }
    }
    // Succeeds only if the table and its column both exist. passageColumns() relies on the result,
    // since naming a missing table would make every passage query fail to prepare.
    m_hasSourceNotes = sqlite3_table_column_metadata(m_db, nullptr, "source_notes", "note", nullptr, nullptr, nullptr,
                                                     nullptr, nullptr)
        == SQLITE_OK;
}

LibraryRepository::~LibraryRepository()
{
    // Closing works because forEachRow() finalizes its statement on every way out; SQLite refuses
    // to close a connection that still has open statements.
    sqlite3_close(m_db);
    if (m_rootsDB)
        sqlite3_close(m_rootsDB);
}

std::optional<QString> LibraryRepository::bundledURL() { return Resources::file(QStringLiteral("library.sqlite")); }

std::optional<QString> LibraryRepository::bundledRootsURL()
{
    return Resources::file(QStringLiteral("word-roots.sqlite"));
}

qint64 LibraryRepository::mainThreadUses() { return mainThreadUseCount.load(); }

// SQL NULL reads as 0 here, so a caller that must tell them apart asks isNull() first.
qint64 LibraryRepository::Row::integer(int column) const { return sqlite3_column_int64(m_statement, column); }

QString LibraryRepository::Row::text(int column) const
{
    // The text is fetched before its size: this call may convert the value to UTF-8, and the byte
    // count has to describe the converted form. NULL becomes a null QString.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (!bytes)
        return QString();
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
}

bool LibraryRepository::Row::isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

// Runs one statement from start to end, calling visit once for each row. A null handle selects the
// main library.
void LibraryRepository::forEachRow(const QString& sql, const QList<Argument>& arguments, sqlite3* handle,
                                   const std::function<void(const Row&)>& visit)
{
    countMainThreadUse();
    sqlite3* connection = handle ? handle : m_db;
    sqlite3_stmt* statement = nullptr;
    // SQL with nothing in it, such as a lone comment, prepares successfully but leaves the
    // statement null, hence the second test.
    if (sqlite3_prepare_v2(connection, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK || !statement) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(connection));
        sqlite3_finalize(statement);
        throw LibraryError::database(message);
    }
    // SQLite numbers placeholders from 1, and the arguments must follow the order of the question
    // marks in the SQL.
    int index = 1;
    for (const Argument& argument : arguments) {
        if (const auto* number = std::get_if<qint64>(&argument)) {
            sqlite3_bind_int64(statement, index, *number);
        } else {
            const QByteArray utf8 = std::get<QString>(argument).toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because the buffer
            // is destroyed at the end of this branch, before the statement is stepped.
            sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        ++index;
    }
    // One Row serves the whole loop: it reads whichever row the statement is on, so a visitor must
    // copy out what it needs and not keep the Row.
    const Row row(statement);
    int status;
    try {
        while ((status = sqlite3_step(statement)) == SQLITE_ROW)
            visit(row);
    } catch (...) {
        // A visitor that throws would otherwise leave the statement open and block closing the
        // connection.
        sqlite3_finalize(statement);
        throw;
    }
    // Rows may already have been visited when a step fails. In rows() the exception discards the
    // partial list, so its callers get a full result or an error.
    if (status != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(connection));
        sqlite3_finalize(statement);
        throw LibraryError::database(message);
    }
    sqlite3_finalize(statement);
}

// Yields nine columns in the order passageRow() reads them. Both branches add exactly two, so the
// mapper works with or without source notes.
QString LibraryRepository::passageColumns() const
{
    QString columns = QStringLiteral("p.id,p.chapter_id,c.title,p.position,p.text,p.volume,p.page,");
    if (m_hasSourceNotes) {
        // Several notes are joined with line breaks into one value: "a" and "b" become two lines.
        // The source falls back to 'matn' when the passage has no 'edition-provenance' note.
        columns += QStringLiteral(
            "COALESCE((SELECT group_concat(note,char(10)) FROM source_notes WHERE passage_id=p.id),''),"
            "COALESCE((SELECT source_id FROM source_notes WHERE passage_id=p.id AND kind='edition-provenance' LIMIT 1),'matn')");
    } else {
        columns += QStringLiteral("'','matn'");
    }
    return columns;
}

Passage LibraryRepository::passageRow(const Row& row)
{
    return Passage{row.integer(0), row.integer(1), row.text(2), row.integer(3), row.text(4),
                   row.integer(5), row.integer(6), row.text(7), row.text(8)};
}

// Columns 8 to 12 exist only in queries that also select from links. Pass linked as true only for
// those; otherwise the link fields keep their defaults, with status "unreviewed".
Commentary LibraryRepository::commentaryRow(const Row& row, bool linked)
{
    Commentary unit;
    unit.id = row.integer(0);
    unit.sourceID = row.text(1);
    unit.title = row.text(2);
    unit.author = row.text(3);
    unit.volume = row.integer(4);
    unit.page = row.integer(5);
    unit.text = row.text(6);
    // Without this test a unit with no parent would appear to have parent 0.
    if (!row.isNull(7))
        unit.parentID = row.integer(7);
    if (linked) {
        unit.evidence = row.text(8);
        unit.method = row.text(9);
        unit.status = row.text(10);
        unit.reviewNote = row.text(11);
        unit.sourceExcerpt = row.text(12);
    }
    return unit;
}

QList<Chapter> LibraryRepository::chapters()
{
    // The inner join leaves out chapters that have no passages, so a count is at least 1.
    return rows<Chapter>(
        QStringLiteral("SELECT c.id,c.title,count(p.id) FROM chapters c JOIN passages p ON p.chapter_id=c.id "
                       "GROUP BY c.id ORDER BY c.position"),
        {}, [](const Row& row) { return Chapter{row.integer(0), row.text(1), row.integer(2)}; });
}

QList<BookSource> LibraryRepository::sources()
{
    return rows<BookSource>(QStringLiteral("SELECT id,title,author,url,version,note FROM sources ORDER BY rowid"), {},
                            [](const Row& row) {
                                BookSource source{row.text(0), row.text(1), row.text(2), std::nullopt, row.text(4),
                                                  row.text(5)};
                                const QString address = row.text(3);
                                const QUrl url(address, QUrl::StrictMode);
                                // A relative address such as "books/page" parses as valid, so the
                                // scheme is tested as well. Sources that fail keep an absent url.
                                if (!address.isEmpty() && url.isValid() && !url.scheme().isEmpty())
                                    source.url = url;
                                return source;
                            });
}

QList<Passage> LibraryRepository::passages(qint64 chapterID)
{
    return rows<Passage>(QStringLiteral("SELECT ") + passageColumns() + passageFrom
                             + QStringLiteral(" WHERE c.id=? ORDER BY p.position"),
                         {chapterID}, &LibraryRepository::passageRow);
}

std::optional<Passage> LibraryRepository::passage(qint64 id)
{
    // The id is bound twice: it is tried as a current id first and looked up in the legacy map
    // only if no passage has it. When both lookups fail the comparison is with NULL, which matches
    // no row.
    const QList<Passage> found = rows<Passage>(
        QStringLiteral("SELECT ") + passageColumns() + passageFrom
            + QStringLiteral(" WHERE p.id=COALESCE((SELECT id FROM passages WHERE id=?),"
                             "(SELECT passage_id FROM legacy_passage_map WHERE legacy_id=?))"),
        {id, id}, &LibraryRepository::passageRow);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// Keeps the order of the input and drops ids that resolve to nothing. Two old ids that lead to the
// same passage give its id twice.
QList<qint64> LibraryRepository::migratedPassageIDs(const QList<qint64>& ids)
{
    QList<qint64> migrated;
    for (qint64 id : ids) {
        if (const auto found = passage(id))
            migrated.append(found->id);
    }
    return migrated;
}

// Returns passages by position, not in the order asked for, and a repeated id gives one passage.
// Legacy ids are not resolved here; migratedPassageIDs() does that.
QList<Passage> LibraryRepository::savedPassages(const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return {};
    // One placeholder per id: three ids give "?,?,?".
    QStringList placeholders;
    QList<Argument> arguments;
    for (qint64 id : ids) {
        placeholders.append(QStringLiteral("?"));
        arguments.append(id);
    }
    return rows<Passage>(QStringLiteral("SELECT ") + passageColumns() + passageFrom + QStringLiteral(" WHERE p.id IN (")
                             + placeholders.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY p.position"),
                         arguments, &LibraryRepository::passageRow);
}

// Joins through links, so each unit carries the evidence and status of its link to this passage.
// Rejected links are left out.
QList<Commentary> LibraryRepository::commentaries(qint64 passageID)
{
    return rows<Commentary>(
        QStringLiteral("SELECT ") + unitColumns
            + QStringLiteral(",l.evidence,l.method,l.status,l.review_note,l.source_excerpt FROM links l "
                             "JOIN units u ON u.id=l.unit_id JOIN sources s ON s.id=u.source_id "
                             "WHERE l.passage_id=? AND l.status!='rejected' ORDER BY u.volume,u.page,u.id"),
        {passageID}, [](const Row& row) { return commentaryRow(row, true); });
}

std::optional<Commentary> LibraryRepository::unit(qint64 id)
{
    // No link is joined, so the same unit read through commentaries() can differ in its link
    // fields.
    const QList<Commentary> found = rows<Commentary>(
        QStringLiteral("SELECT ") + unitColumns + QStringLiteral(" FROM units u JOIN sources s ON s.id=u.source_id WHERE u.id=?"),
        {id}, [](const Row& row) { return commentaryRow(row, false); });
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<Commentary> LibraryRepository::units(const QString& sourceID, qint64 volume, qint64 page)
{
    return rows<Commentary>(QStringLiteral("SELECT ") + unitColumns
                                + QStringLiteral(" FROM units u JOIN sources s ON s.id=u.source_id "
                                                 "WHERE u.source_id=? AND u.volume=? AND u.page=? ORDER BY u.id"),
                            {sourceID, volume, page}, [](const Row& row) { return commentaryRow(row, false); });
}

QList<qint64> LibraryRepository::passageIDs(qint64 unitID)
{
    return rows<qint64>(
        QStringLiteral("SELECT passage_id FROM links WHERE unit_id=? AND status!='rejected' ORDER BY passage_id"),
        {unitID}, [](const Row& row) { return row.integer(0); });
}

qint64 LibraryRepository::singleCount(const QString& sql)
{
    const QList<qint64> values = rows<qint64>(sql, {}, [](const Row& row) { return row.integer(0); });
    return values.isEmpty() ? 0 : values.first();
}

// A passage with three accepted links adds 1 to linkedPassages but 3 to links. Each figure comes
// from its own statement.
LibraryStatistics LibraryRepository::statistics()
{
    LibraryStatistics statistics;
    statistics.passages = singleCount(QStringLiteral("SELECT count(*) FROM passages"));
    statistics.linkedPassages = singleCount(QStringLiteral(
        "SELECT count(DISTINCT passage_id) FROM links JOIN units ON units.id=unit_id WHERE status!='rejected'"));
    statistics.dictionaryEntries = singleCount(QStringLiteral("SELECT count(*) FROM dictionary"));
    statistics.sourcePages = singleCount(QStringLiteral("SELECT count(*) FROM units"));
    statistics.links = singleCount(QStringLiteral("SELECT count(*) FROM links WHERE status!='rejected'"));
    statistics.sourceCheckedLinks =
        singleCount(QStringLiteral("SELECT count(*) FROM links WHERE status IN ('source-checked','reviewed')"));
    return statistics;
}
