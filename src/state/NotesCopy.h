#pragma once

#include <QString>

// A private copy of a notes file and its log, for reading a store whose folder
// cannot be written (SQLite reads a log only through a shared-memory file
// beside it, which such a folder may lack). It lies in the temporary folder
// and is removed with this object. While it lives it is held by a lock that
// the system lets go when the process ends however it ends, so a copy that no
// process holds is one a crash left behind.
class NotesCopy {
public:
    // Copies the file and its log, where each is a file: anything else could
    // block the copy, or never end. Throws NotesFileError.
    explicit NotesCopy(const QString& source);
    ~NotesCopy();
    NotesCopy(const NotesCopy&) = delete;
    NotesCopy& operator=(const NotesCopy&) = delete;

    // The copy of the notes file.
    QString path() const;

    // Removes the copies of this user that no process holds.
    static void removeStale();

private:
    void discard();

    QString m_folder;
    int m_lock = -1;
};
