/*
 * Builds SQLite files from SQL text. A small owner of the connection turns SQLite failures into
 * exceptions, and the build functions drive it in a fixed order: settings and an open transaction,
 * the table layout, the caller's scripts, then the commit and compaction. For a library, the
 * full-text tables are filled between scripts and commit, so they cover every row the scripts
 * inserted. An exception on the way closes the connection with the transaction uncommitted.
 */
#include "LibraryBuilder.h"

#include "library/ArabicText.h"

#include <QFile>

#include <sqlite3.h>

#include <stdexcept>

namespace {

// Owns one connection from constructor to destructor.
class Database {
public:
    explicit Database(const QString& path, bool fresh = true)
    {
        // A fresh build drops the old file together with its rollback journal, which belongs to
        // that file's content and not to the new one. Without fresh, existing tables and rows
        // stay.
        if (fresh) {
            QFile::remove(path);
            QFile::remove(path + QStringLiteral("-journal"));
        }
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK) {
            // The message is copied before the close, because its text belongs to the connection.
            // The handle is null only if SQLite could not allocate it.
            const std::string message = m_db ? sqlite3_errmsg(m_db) : "cannot open";
            // A constructor that throws never reaches its destructor, so the handle is closed
            // here.
            sqlite3_close(m_db);
            throw std::runtime_error("cannot create " + path.toStdString() + ": " + message);
        }
    }
    ~Database() { sqlite3_close(m_db); }

    void exec(const QString& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            // SQLite allocates the error text and leaves it to the caller to free, so it is copied
            // first.
            const std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }

    // Reads (rowid, text) pairs and writes their normalised text into a full-text table.
    void fillSearchTable(const char* select, const char* insert)
    {
        sqlite3_stmt* reader = prepare(select);
        sqlite3_stmt* writer = prepare(insert);
        int status;
        while ((status = sqlite3_step(reader)) == SQLITE_ROW) {
            sqlite3_bind_int64(writer, 1, sqlite3_column_int64(reader, 0));
            const int columns = sqlite3_column_count(reader);
            for (int column = 1; column < columns; ++column) {
                const auto* raw = reinterpret_cast<const char*>(sqlite3_column_text(reader, column));
                // A NULL column comes back as a null pointer and is indexed as empty text.
                const QByteArray normalized = ArabicText::normalize(QString::fromUtf8(raw ? raw : "")).toUtf8();
                // SQLITE_TRANSIENT makes SQLite take its own copy, as normalized is gone before
                // the statement is stepped.
                sqlite3_bind_text(writer, column + 1, normalized.constData(), int(normalized.size()), SQLITE_TRANSIENT);
            }
            if (sqlite3_step(writer) != SQLITE_DONE) {
                const std::string message = sqlite3_errmsg(m_db);
                sqlite3_finalize(reader);
                sqlite3_finalize(writer);
                throw std::runtime_error(message);
            }
            // A stepped statement must be reset before the next row's values can be bound to it.
            sqlite3_reset(writer);
        }
        // A read that stops early would leave the full-text table short and
        // searches quietly missing what it left out.
        const std::string message = status == SQLITE_DONE ? std::string() : sqlite3_errmsg(m_db);
        sqlite3_finalize(reader);
        sqlite3_finalize(writer);
        if (status != SQLITE_DONE)
            throw std::runtime_error(message);
    }

private:
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return statement;
    }

    sqlite3* m_db = nullptr;
};

void runScripts(Database& database, const QStringList& scripts)
{
    // A rollback journal, so the finished file opens read-only from a read-only folder.
    database.exec(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; BEGIN;"));
    for (const QString& script : scripts)
        database.exec(script);
}

} // namespace

namespace LibraryBuilder {

// Each INTEGER PRIMARY KEY is the table's rowid, so the ids stay fixed through VACUUM and can
// serve as rowids in the search tables. IF NOT EXISTS lets a script repeat these statements
// without an error.
QString librarySchema()
{
    return QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS chapters (id INTEGER PRIMARY KEY, title TEXT NOT NULL, position INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS passages (id INTEGER PRIMARY KEY, chapter_id INTEGER NOT NULL REFERENCES chapters(id),
  position INTEGER NOT NULL, text TEXT NOT NULL, volume INTEGER, page INTEGER);
CREATE TABLE IF NOT EXISTS source_notes (passage_id INTEGER NOT NULL, note TEXT, source_id TEXT, kind TEXT);
CREATE TABLE IF NOT EXISTS legacy_passage_map (legacy_id INTEGER PRIMARY KEY, passage_id INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sources (id TEXT PRIMARY KEY, title TEXT, author TEXT, url TEXT, version TEXT, note TEXT);
CREATE TABLE IF NOT EXISTS units (id INTEGER PRIMARY KEY, source_id TEXT NOT NULL, volume INTEGER, page INTEGER,
  text TEXT, parent_id INTEGER);
CREATE TABLE IF NOT EXISTS links (passage_id INTEGER NOT NULL, unit_id INTEGER NOT NULL, evidence TEXT, method TEXT,
  status TEXT, review_note TEXT, source_excerpt TEXT);
CREATE TABLE IF NOT EXISTS dictionary (id INTEGER PRIMARY KEY, headword TEXT, text TEXT, volume INTEGER, page INTEGER,
  root TEXT);
CREATE INDEX IF NOT EXISTS passages_position ON passages(position);
CREATE INDEX IF NOT EXISTS links_passage ON links(passage_id);
CREATE INDEX IF NOT EXISTS links_unit ON links(unit_id);
CREATE INDEX IF NOT EXISTS units_place ON units(source_id, volume, page);
CREATE INDEX IF NOT EXISTS units_source ON units(source_id, id);
CREATE INDEX IF NOT EXISTS dictionary_root ON dictionary(root);
CREATE INDEX IF NOT EXISTS source_notes_passage ON source_notes(passage_id);
)sql");
}

void buildLibrary(const QString& path, const QStringList& sqlScripts)
{
    Database database(path);
    // The layout goes first, so scripts can insert straight away.
    runScripts(database, QStringList{librarySchema()} + sqlScripts);
    // The text arrives already normalised, so the tokenizer only has to split at blanks.
    database.exec(QStringLiteral(
        "CREATE VIRTUAL TABLE passage_search USING fts5(text, tokenize='unicode61 remove_diacritics 0');"
        "CREATE VIRTUAL TABLE unit_search USING fts5(text, tokenize='unicode61 remove_diacritics 0');"
        "CREATE VIRTUAL TABLE dictionary_search USING fts5(headword, text, tokenize='unicode61 remove_diacritics 0');"));
    // A search hit's rowid is the id of its passage, unit or dictionary entry, which leads back to
    // the original text.
    database.fillSearchTable("SELECT id, text FROM passages", "INSERT INTO passage_search(rowid, text) VALUES (?, ?)");
    database.fillSearchTable("SELECT id, text FROM units", "INSERT INTO unit_search(rowid, text) VALUES (?, ?)");
    database.fillSearchTable("SELECT id, headword, text FROM dictionary",
                             "INSERT INTO dictionary_search(rowid, headword, text) VALUES (?, ?, ?)");
    // VACUUM fails inside a transaction, so COMMIT comes first. It runs last to reclaim the pages
    // freed by merging the unit index.
    database.exec(QStringLiteral("COMMIT; INSERT INTO unit_search(unit_search) VALUES('optimize'); VACUUM;"));
}

// Runs without an explicit transaction, so statements before a failing one stay applied unless the
// SQL opens its own. Search tables are not refilled: changed text is found by its new words only
// if the SQL updates them too.
void amend(const QString& path, const QString& sql)
{
    Database database(path, false);
    database.exec(sql);
}

void buildRoots(const QString& path, const QStringList& sqlScripts)
{
    Database database(path);
    runScripts(database, QStringList{QStringLiteral("CREATE TABLE IF NOT EXISTS word_roots (word TEXT PRIMARY KEY, roots TEXT);")}
                             + sqlScripts);
    database.exec(QStringLiteral("COMMIT; VACUUM;"));
}

} // namespace LibraryBuilder
