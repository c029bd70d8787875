/*
 * Stores annotations in one SQLite table and reads them back over a single connection, which the
 * constructor opens and checks and the destructor closes. Each operation builds a Statement, which
 * prepares the SQL and binds its values, then steps it; a status other than a row or the end is
 * thrown as NotesFileError. The inserting, updating and removing methods open no transaction
 * themselves, so each commits on its own unless it is called inside write(), which groups them.
 * Read-only access works on a NotesCopy that has to outlive the connection.
 */
#include "state/NotesFile.h"

#include "state/NotesCopy.h"

#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <variant>

namespace {

// Compared with the file's user_version: 0, which SQLite gives a new database, gets the table, 1
// is used as it stands, and 2 or more is refused.
constexpr int schemaVersion = 1;
// How long SQLite keeps retrying a lock held by another connection before the call fails and the
// failure is thrown.
constexpr int busyTimeoutMs = 500;

const char* const createTable =
    "CREATE TABLE annotations ("
    "id INTEGER PRIMARY KEY,"
    "uuid TEXT NOT NULL,"
    "kind TEXT NOT NULL DEFAULT 'highlight',"
    "target_kind TEXT NOT NULL DEFAULT 'passage',"
    "target_id INTEGER NOT NULL DEFAULT 0,"
    "passage_id INTEGER NOT NULL DEFAULT 0,"
    "start INTEGER NOT NULL DEFAULT 0,"
    "length INTEGER NOT NULL DEFAULT 0,"
    "quote TEXT NOT NULL DEFAULT '',"
    "text TEXT NOT NULL DEFAULT '',"
    "created INTEGER NOT NULL DEFAULT 0,"
    "modified INTEGER NOT NULL DEFAULT 0,"
    "source_id TEXT NOT NULL DEFAULT '',"
    "volume INTEGER NOT NULL DEFAULT 0,"
    "page INTEGER NOT NULL DEFAULT 0)";

using Value = std::variant<QString, qint64>;

QString errorMessage(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// Call it before anything else uses the connection, since SQLite keeps only the outcome of the
// latest call.
NotesFileError failureOf(sqlite3* db)
{
    // The low byte is the primary code, so an extended one still matches: 267 (11 + 256) becomes
    // 11, SQLITE_CORRUPT.
    const int code = sqlite3_errcode(db) & 0xff;
    return NotesFileError{errorMessage(db), code == SQLITE_NOTADB || code == SQLITE_CORRUPT};
}

// One prepared statement, finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql, const QList<Value>& values = {}) : m_db(db)
    {
        // If this throws, the destructor does not run, but a failed prepare leaves no statement to
        // finalize. The null check catches SQL text that holds no statement.
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK || !m_statement)
            throw failureOf(db);
        // Parameters are numbered from 1, while the result columns read below are numbered from 0.
        int index = 1;
        for (const Value& value : values) {
            if (const auto* number = std::get_if<qint64>(&value)) {
                sqlite3_bind_int64(m_statement, index++, *number);
            } else {
                const QByteArray utf8 = std::get<QString>(value).toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is gone at the end of
                // this block, before the statement is stepped.
                sqlite3_bind_text(m_statement, index++, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while there is a row to read.
    bool step()
    {
        // Nothing runs until the first step, so an INSERT that is never stepped stores nothing.
        // Statements without rows report SQLITE_DONE at once and return false.
        const int status = sqlite3_step(m_statement);
        if (status == SQLITE_ROW)
            return true;
        if (status != SQLITE_DONE)
            throw failureOf(m_db);
        return false;
    }

    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    QString text(int column) const
    {
        // The text is fetched before its length: fetching may convert the value to UTF-8, and the
        // byte count has to be that of the converted form. A NULL column gives a null string.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column)) : QString();
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

qint64 singleInteger(sqlite3* db, const char* sql)
{
    Statement statement(db, sql);
    return statement.step() ? statement.integer(0) : 0;
}

qint64 milliseconds(const QDateTime& time) { return time.toMSecsSinceEpoch(); }
QDateTime fromMilliseconds(qint64 value) { return QDateTime::fromMSecsSinceEpoch(value, Qt::UTC); }

// Records are found by comparing this text, so inserting and looking up have to write a uuid the
// same way.
QString storedUuid(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces); }

} // namespace

NotesFile::NotesFile(const QString& path, Access access)
{
    int status = SQLITE_OK;
    if (access == Access::readWrite) {
        status = sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    } else {
        // Notes saved just before a crash may still be only in the store's log.
        // SQLite reads a log only through a shared-memory file beside it, which
        // a folder that cannot be written may lack, and as immutable it skips
        // the log: the store and its log are read from a private copy.
        if (!QFileInfo::exists(path))
            throw NotesFileError{QStringLiteral("there is no notes file, and its folder cannot be written")};
        // Kept as a member because the copy's folder is removed with it. The destructor closes the
        // connection in its body, before members are destroyed.
        m_copy = std::make_unique<NotesCopy>(path);
        const QString copy = m_copy->path();
        // Encoding as a URL keeps characters of the path from being read as URI syntax: a #
        // becomes %23 instead of starting a fragment.
        const QByteArray uri = QUrl::fromLocalFile(copy).toEncoded() + "?mode=ro";
        status = sqlite3_open_v2(uri.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    }
    try {
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed; it is null only when it could not be allocated.
        if (status != SQLITE_OK || !m_db)
            throw m_db ? failureOf(m_db) : NotesFileError{QStringLiteral("out of memory")};
        sqlite3_busy_timeout(m_db, busyTimeoutMs);
        // Asked twice: before the first write, and again under the write lock, where the answer
        // can no longer change.
        const auto refuseNewer = [this] {
            const qint64 version = singleInteger(m_db, "PRAGMA user_version");
            if (version > schemaVersion)
                throw NotesFileError{QStringLiteral("the notes file was written by a newer version")};
            return version;
        };
        // A damaged file is refused before anything is written to it: what it
        // still holds may be rescued, and a write would only bury it deeper.
        {
            // The argument stops the check at the first problem found. The enclosing block
            // finalizes the statement, whose open read would otherwise stand in the way of the
            // journal mode change.
            Statement check(m_db, "PRAGMA quick_check(1)");
            const QString verdict = check.step() ? check.text(0) : QString();
            if (verdict != QLatin1String("ok"))
                throw verdict.isEmpty() ? failureOf(m_db) : NotesFileError{verdict, true};
        }
        // Before anything is written to the file, its journal mode included.
        if (refuseNewer() == schemaVersion)
            return; // in use already: opening takes no write lock that another writer holds
        if (access == Access::readOnly)
            throw NotesFileError{QStringLiteral("the notes file holds no notes table and cannot be written")};
        // SQLite cannot switch to WAL inside a transaction, so this comes before write(). The mode
        // stays with the file, so later openings need not set it.
        Statement(m_db, "PRAGMA journal_mode=WAL").step();
        write([&] {
            // Two processes may both have seen 0 above. The second waits for the lock, then reads
            // 1 here and does not create the table again.
            if (refuseNewer() == 0) {
                execute(createTable);
                execute(QByteArray("PRAGMA user_version=" + QByteArray::number(schemaVersion)).constData());
            }
        });
    } catch (...) {
        // A constructor that throws gets no destructor call, so the connection is closed here;
        // closing null does nothing.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

NotesFile::~NotesFile() { sqlite3_close(m_db); }

void NotesFile::execute(const char* sql)
{
    Statement statement(m_db, sql);
    while (statement.step()) {
    }
}

QList<Annotation> NotesFile::fetchAll()
{
    Statement statement(m_db,
                        "SELECT uuid,kind,target_kind,target_id,passage_id,start,length,quote,text,created,modified,"
                        "source_id,volume,page FROM annotations ORDER BY modified DESC,id DESC");
    QList<Annotation> result;
    while (statement.step()) {
        // The record is filled in place, and the column numbers follow the SELECT list, so a
        // column added in its middle shifts those after it.
        Annotation& record = result.emplace_back();
        record.uuid = QUuid::fromString(statement.text(0));
        record.kind = statement.text(1);
        record.targetKind = statement.text(2);
        record.targetID = statement.integer(3);
        record.passageID = statement.integer(4);
        record.start = statement.integer(5);
        record.length = statement.integer(6);
        record.quote = statement.text(7);
        record.text = statement.text(8);
        record.created = fromMilliseconds(statement.integer(9));
        record.modified = fromMilliseconds(statement.integer(10));
        record.sourceID = statement.text(11);
        record.volume = statement.integer(12);
        record.page = statement.integer(13);
    }
    return result;
}

void NotesFile::write(const std::function<void()>& changes)
{
    // IMMEDIATE takes the write lock now, so waiting for another writer happens before any change
    // runs. SQLite transactions do not nest: changes must not call write() itself.
    execute("BEGIN IMMEDIATE");
    try {
        changes();
        execute("COMMIT");
    } catch (...) {
        // The result is ignored so that the caller gets the original error; SQLite may already
        // have rolled back by itself.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void NotesFile::insert(const Annotation& a)
{
    // Columns, placeholders and values are fourteen each and have to stay in the same order. The
    // id is left to SQLite.
    Statement(m_db,
              "INSERT INTO annotations (uuid,kind,target_kind,target_id,passage_id,start,length,quote,text,created,"
              "modified,source_id,volume,page) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
              {storedUuid(a.uuid), a.kind, a.targetKind, a.targetID, a.passageID, a.start, a.length, a.quote, a.text,
               milliseconds(a.created), milliseconds(a.modified), a.sourceID, a.volume, a.page})
        .step();
}

void NotesFile::remove(const QUuid& uuid)
{
    // A uuid that is not stored removes nothing and is no error; the updates below behave
    // likewise.
    Statement(m_db, "DELETE FROM annotations WHERE uuid=?", {storedUuid(uuid)}).step();
}

void NotesFile::updateText(const QUuid& uuid, const QString& text, const QDateTime& modified)
{
    Statement(m_db, "UPDATE annotations SET text=?,modified=? WHERE uuid=?",
              {text, milliseconds(modified), storedUuid(uuid)})
        .step();
}

void NotesFile::updatePlace(const QUuid& uuid, qint64 targetID, qint64 passageID, const TextPlace& place)
{
    // The modified time is left alone, so a record given a new place keeps its position in
    // fetchAll(), unlike one whose text is edited.
    Statement(m_db, "UPDATE annotations SET target_id=?,passage_id=?,source_id=?,volume=?,page=? WHERE uuid=?",
              {targetID, passageID, place.sourceID, place.volume, place.page, storedUuid(uuid)})
        .step();
}

// Values can be compared only within this connection. Read-only, it watches the private copy, so
// commits to the original file do not show.
qint64 NotesFile::dataVersion() { return singleInteger(m_db, "PRAGMA data_version"); }
