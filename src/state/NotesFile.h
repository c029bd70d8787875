#pragma once

#include "state/Annotation.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

class NotesCopy;
struct sqlite3;

// A failure of the notes file, with SQLite's own message.
struct NotesFileError {
    QString message;
    // The file is not a notes database, or a damaged one.
    bool damaged = false;
};

// The SQLite file that holds the notes and highlights: WAL journal, one
// transaction per change, values always bound, the schema version kept in
// PRAGMA user_version. Every operation throws NotesFileError on failure.
class NotesFile {
public:
    enum class Access { readWrite, readOnly };

    // Opens the file, creating it and its table when new. A file written by a
    // newer schema is refused rather than written over. Read-only, the file
    // must exist with its table, it is read with its log as they were when it
    // was opened (later changes are seen by opening it again), and every write fails.
    explicit NotesFile(const QString& path, Access access = Access::readWrite);
    ~NotesFile();
    NotesFile(const NotesFile&) = delete;
    NotesFile& operator=(const NotesFile&) = delete;

    // Every record, newest modified first; equal times newest stored first.
    QList<Annotation> fetchAll();

    // Runs the changes in one write transaction: all of them are stored, or on
    // the first failure none is and the error is thrown.
    void write(const std::function<void()>& changes);
    void insert(const Annotation& annotation);
    void remove(const QUuid& uuid);
    void updateText(const QUuid& uuid, const QString& text, const QDateTime& modified);
    void updatePlace(const QUuid& uuid, qint64 targetID, qint64 passageID, const TextPlace& place);

    // Changes whenever another connection (of this or another process) has
    // committed to the file since the last call; this connection's own commits
    // leave it as it is.
    qint64 dataVersion();

private:
    void execute(const char* sql);

    // Read-only: the private copy of the file and its log that is read.
    std::unique_ptr<NotesCopy> m_copy;
    sqlite3* m_db = nullptr;
};
