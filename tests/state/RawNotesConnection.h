#pragma once

#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

// A connection of its own to a notes file, standing for another program.
class RawNotesConnection {
public:
    explicit RawNotesConnection(const QString& path) { sqlite3_open(path.toUtf8().constData(), &m_db); }
    ~RawNotesConnection() { sqlite3_close(m_db); }
    RawNotesConnection(const RawNotesConnection&) = delete;
    RawNotesConnection& operator=(const RawNotesConnection&) = delete;

    // Leaves what is written in the file's log when the connection closes, as
    // a program killed before the log was copied into the file does.
    void keepLogOnClose()
    {
        ASSERT_EQ(sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
        execute("PRAGMA wal_autocheckpoint=0");
    }

    void execute(const char* sql) { ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

    qint64 integer(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        const qint64 result = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* m_db = nullptr;
};
