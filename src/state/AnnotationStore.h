#pragma once

#include "settings/PrivateFiles.h"
#include "state/Annotation.h"

#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class NotesFile;
class StudyLibrary;

// The notes and highlights of the user, kept in "Notes.store" in the edition's
// folder. Lives on the main thread. Every change is written at once in one
// transaction; `all` then shows what the file really holds, newest change
// first. Nothing here throws: a failure becomes the text of `error`, and the
// change operations return false when what they were asked to store was not
// stored (also when the file could not be opened at all).
class AnnotationStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Annotation> all READ all NOTIFY allChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    // GenericDataLocation/<edition storage directory>/Notes.store
    static QString defaultPath();

    explicit AnnotationStore(QObject* parent = nullptr);
    explicit AnnotationStore(const QString& filePath, QObject* parent = nullptr);
    ~AnnotationStore() override;

    // Every record, newest modified first (equal times: the later stored first).
    const QList<Annotation>& all() const { return m_all; }
    // The message of the last failure, empty when there was none; never cleared.
    QString error() const { return m_error; }
    bool isOpen() const { return m_file != nullptr; }
    // Open for reading only: its folder cannot be written, so every change is
    // refused. What another program writes to the file is still shown.
    bool isReadOnly() const { return m_readOnly; }

    // The notes file that could not be read or opened when the store opened,
    // and where it was kept when a new store took its place, once: the first
    // call hands it on so the user is told only once.
    std::optional<PrivateFiles::UnreadableFile> takeUnreadable() { return std::exchange(m_unreadable, std::nullopt); }

    // The marks of one target resolved in the text as shown, by position. A
    // highlight whose wording is gone from the text is left out; such a note
    // stays, at (0, 0).
    QList<AnnotationMark> marks(const AnnotationTarget& target, const QString& text) const;

    // Adds a highlight of `range` in `text`, merged with the highlights of the
    // target it overlaps into one new record. Nothing is written when the range
    // is empty or already highlighted.
    bool highlight(const TextRange& range, const QString& quote, const QString& text, const AnnotationTarget& target,
                   qint64 passageID, const TextPlace& place);
    // Adds a note with the trimmed text; a blank text or an empty range adds nothing.
    bool addNote(const AnnotationTarget& target, qint64 passageID, const TextRange& range, const QString& quote,
                 const QString& text, const TextPlace& place);
    // Replaces a note's text with the trimmed one, or deletes the note when that
    // is blank. An unknown id is ignored.
    bool updateNote(const QUuid& id, const QString& text);
    // Deletes a note or highlight. An unknown id is ignored.
    bool remove(const QUuid& id);

    // Points every record at the passage or unit that now holds its wording in
    // the library. Run once at start-up; library failures land in `error` and
    // the pass goes on. Only the moved fields of records still stored are
    // written, so notes edited or deleted during the pass stay as the user left them.
    QCoro::Task<> reconcile(StudyLibrary& library);

Q_SIGNALS:
    void allChanged();
    void errorChanged();

private:
    void open();
    void reload();
    // Writes the changes in one transaction, then reloads whatever happened.
    bool save(const std::function<void(NotesFile&)>& changes);
    void setAll(QList<Annotation> records);
    void setError(const QString& message);
    const Annotation* find(const QUuid& id) const;
    void watchFile();
    void checkForRemoteChange();

    QString m_path;
    bool m_readOnly = false;
    std::optional<PrivateFiles::UnreadableFile> m_unreadable;
    QList<Annotation> m_all;
    QString m_error;
    std::unique_ptr<NotesFile> m_file;
    QFileSystemWatcher m_watcher;
    QTimer m_remoteCheck;
    qint64 m_dataVersion = 0;
};
