#include "state/AnnotationStore.h"
#include "state/ChangeNotification.h"

#include "library/SorvikEdition.h"
#include "settings/AppLanguage.h"
#include "state/FileEntry.h"
#include "state/NotesCopy.h"
#include "state/NotesFile.h"
#include "settings/PrivateFiles.h"
#include "state/TextAnchor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>

#include <cstdio>

namespace {

// Another process commits in several writes; wait for the writes to settle
// before asking the file whether anything changed.
constexpr int remoteCheckDelayMs = 100;

// SQLite opens the log and the shared memory beside the notes file as they
// are: what is not a file there holds no notes and goes out of the way.
void moveAsideUnlessAFile(const QString& journal)
{
    const FileEntry entry = FileEntry::at(journal);
    if (!entry.isNeitherFileNorFolder() && entry.kind != FileEntry::Kind::folder)
        return;
    const std::optional<QString> kept = PrivateFiles::setAside(journal);
    qWarning("%s stood at %s; it was moved to %s", qUtf8Printable(entry.description()), qUtf8Printable(journal),
             qUtf8Printable(kept.value_or(QStringLiteral("nowhere"))));
}

} // namespace

QString AnnotationStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
        + SorvikEdition::current().storageDirectory() + QStringLiteral("/Notes.store");
}

AnnotationStore::AnnotationStore(QObject* parent) : AnnotationStore(defaultPath(), parent) {}

AnnotationStore::AnnotationStore(const QString& filePath, QObject* parent) : QObject(parent), m_path(filePath)
{
    try {
        open();
    } catch (const NotesFileError&) {
        // Logged, and kept for the user, by open().
        m_file.reset();
        setError(L(QStringLiteral("Notes could not be opened on this device.")));
        return;
    }
    reload();

    m_remoteCheck.setSingleShot(true);
    m_remoteCheck.setInterval(remoteCheckDelayMs);
    connect(&m_remoteCheck, &QTimer::timeout, this, &AnnotationStore::checkForRemoteChange);
    const auto changed = [this] {
        watchFile(); // the journal comes and goes with the connections
        m_remoteCheck.start();
    };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    watchFile();
}

AnnotationStore::~AnnotationStore() = default;

void AnnotationStore::open()
{
    NotesCopy::removeStale();
    const QString folder = QFileInfo(m_path).absolutePath();
    PrivateFiles::makeFolder(folder); // a failure shows when the file is opened
    const QString log = m_path + QStringLiteral("-wal");
    const QString shared = m_path + QStringLiteral("-shm");
    // Made before the files were owner-only, or copied in with a looser mode
    // (a pipe, a device or what a link leads to keeps its own).
    for (const QString& path : {folder, m_path, log, shared})
        PrivateFiles::makeOwnerOnly(path);
    // The notes already written stay readable; the changes are refused.
    m_readOnly = QFileInfo(folder).isDir() && !QFileInfo(folder).isWritable();
    using Cause = PrivateFiles::UnreadableFile::Cause;
    if (!m_readOnly) {
        for (const QString& journal : {log, shared})
            moveAsideUnlessAFile(journal);
    }
    const FileEntry entry = FileEntry::at(m_path);
    std::optional<PrivateFiles::UnreadableFile> unreadable = entry.isNeitherFileNorFolder()
        ? PrivateFiles::UnreadableFile{m_path, Cause::notAFile, entry.description() + QStringLiteral(" stands in its place"),
                                       std::nullopt}
        : PrivateFiles::whyUnreadable(m_path);
    if (!unreadable) {
        try {
            if (m_readOnly) {
                m_file = std::make_unique<NotesFile>(m_path, NotesFile::Access::readOnly);
                qWarning("The notes folder %s cannot be written; notes are shown but cannot be changed",
                         qUtf8Printable(folder));
            } else {
                PrivateFiles::makeFile(m_path);
                m_file = std::make_unique<NotesFile>(m_path);
            }
            m_dataVersion = m_file->dataVersion();
            return;
        } catch (const NotesFileError& failure) {
            unreadable = PrivateFiles::UnreadableFile{m_path, failure.damaged ? Cause::damaged : Cause::other,
                                                      failure.message, std::nullopt};
        }
    }
    const QString& why = unreadable->detail;
    // Refused, a file that cannot be read would refuse every note from now on.
    // One written by a newer version, or that failed for a passing reason, is
    // not damaged: it stays for the version or the moment that can open it.
    if (unreadable->cause != Cause::other && !m_readOnly)
        unreadable->keptAs = PrivateFiles::setAside(m_path);
    m_unreadable = unreadable;
    if (!unreadable->keptAs) {
        qWarning("Notes could not be opened (%s); the file %s is left as it is", qUtf8Printable(why),
                 qUtf8Printable(m_path));
        throw NotesFileError{why};
    }
    // Its journal goes with it, or it would be replayed into the new file.
    for (const QString& journal : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        ::rename(QFile::encodeName(m_path + journal).constData(), QFile::encodeName(*unreadable->keptAs + journal).constData());
    qWarning("Notes could not be read (%s); the file was kept as %s and a new notes store was started",
             qUtf8Printable(why), qUtf8Printable(*unreadable->keptAs));
    PrivateFiles::makeFile(m_path);
    m_file = std::make_unique<NotesFile>(m_path);
    m_dataVersion = m_file->dataVersion();
}

void AnnotationStore::watchFile()
{
    const QFileInfo info(m_path);
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    QStringList missing;
    for (const QString& path : {info.absolutePath(), info.absoluteFilePath(), info.absoluteFilePath() + QStringLiteral("-wal")}) {
        if (!watched.contains(path) && QFileInfo::exists(path))
            missing.append(path);
    }
    if (!missing.isEmpty())
        m_watcher.addPaths(missing);
}

void AnnotationStore::checkForRemoteChange()
{
    if (!m_file)
        return;
    if (m_readOnly) {
        // What is read is a copy: the file and its log are copied anew.
        try {
            auto fresh = std::make_unique<NotesFile>(m_path, NotesFile::Access::readOnly);
            m_file = std::move(fresh);
        } catch (const NotesFileError& failure) {
            // Caught half written, or gone: the next change of the file tries again.
            qWarning("The notes in %s could not be read again: %s", qUtf8Printable(m_path), qUtf8Printable(failure.message));
            return;
        }
        reload();
        return;
    }
    qint64 version = 0;
    try {
        version = m_file->dataVersion();
    } catch (const NotesFileError&) {
        return; // the next change of the file asks again
    }
    if (version == m_dataVersion)
        return; // only this store's own writes
    m_dataVersion = version;
    reload();
}

void AnnotationStore::reload()
{
    if (!m_file)
        return;
    QList<Annotation> records;
    try {
        records = m_file->fetchAll();
    } catch (const NotesFileError& failure) {
        setError(L(QStringLiteral("Notes could not be read: %@"), failure.message));
    }
    setAll(std::move(records));
}

bool AnnotationStore::save(const std::function<void(NotesFile&)>& changes)
{
    if (!m_file)
        return false;
    const auto refused = [this](const QString& why) {
        qWarning("A change to the notes in %s was not saved: %s", qUtf8Printable(m_path), qUtf8Printable(why));
        setError(L(QStringLiteral("Notes could not be saved: %@"), why));
    };
    if (m_readOnly) {
        refused(PrivateFiles::whyNotWritten(m_path, 0, QString()));
        return false;
    }
    bool saved = true;
    try {
        m_file->write([&] { changes(*m_file); });
    } catch (const NotesFileError& failure) {
        refused(failure.message);
        saved = false;
    }
    reload();
    return saved;
}

void AnnotationStore::setAll(QList<Annotation> records)
{
    assignIfChanged(*this, m_all, std::move(records), &AnnotationStore::allChanged);
}

void AnnotationStore::setError(const QString& message) { assignIfChanged(*this, m_error, message, &AnnotationStore::errorChanged); }

const Annotation* AnnotationStore::find(const QUuid& id) const
{
    const auto found = std::find_if(m_all.cbegin(), m_all.cend(), [&](const Annotation& a) { return a.uuid == id; });
    return found == m_all.cend() ? nullptr : &*found;
}

QList<AnnotationMark> AnnotationStore::marks(const AnnotationTarget& target, const QString& text) const
{
    QList<AnnotationMark> result;
    const CanonicalText searched(text);
    for (const Annotation& record : m_all) {
        if (record.targetID != target.id || record.targetKind != target.kind)
            continue;
        std::optional<TextRange> range = TextAnchor::locate(record.quote, record.range(), searched);
        if (!range) {
            if (!record.isNote())
                continue;
            range = TextRange{};
        }
        result.append(AnnotationMark{record.uuid, record.isNote(), *range, record.quote, record.text});
    }
    std::stable_sort(result.begin(), result.end(), [](const AnnotationMark& a, const AnnotationMark& b) {
        return a.range.start < b.range.start;
    });
    return result;
}

bool AnnotationStore::highlight(const TextRange& range, const QString& quote, const QString& text,
                                const AnnotationTarget& target, qint64 passageID, const TextPlace& place)
{
    if (range.length <= 0)
        return true;
    if (!m_file)
        return false;

    // Where each highlight of the target stands in this text; a highlight whose
    // wording is gone cannot be merged. Of two records sharing a uuid the first wins.
    QHash<QUuid, TextRange> resolved;
    for (const AnnotationMark& mark : marks(target, text)) {
        if (!resolved.contains(mark.id))
            resolved.insert(mark.id, mark.range);
    }
    QList<QPair<QUuid, TextRange>> overlapping;
    for (const Annotation& record : m_all) {
        if (record.kind != Annotation::highlightKind || record.target() != target)
            continue;
        const auto found = resolved.constFind(record.uuid);
        if (found != resolved.cend() && found->intersects(range))
            overlapping.append({record.uuid, *found});
    }
    for (const auto& [uuid, existing] : overlapping) {
        if (existing.united(range) == existing)
            return true; // already highlighted
    }

    TextRange merged = range;
    for (const auto& [uuid, existing] : overlapping)
        merged = merged.united(existing);
    const QString mergedQuote = merged.end() <= text.size() ? text.mid(merged.start, merged.length) : quote;
    Annotation record(Annotation::highlightKind, target, passageID, merged, mergedQuote, QString());
    place.stamp(record);
    return save([&](NotesFile& file) {
        for (const auto& [uuid, existing] : overlapping)
            file.remove(uuid);
        file.insert(record);
    });
}

bool AnnotationStore::addNote(const AnnotationTarget& target, qint64 passageID, const TextRange& range,
                              const QString& quote, const QString& text, const TextPlace& place)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || range.length < 1)
        return true;
    if (!m_file)
        return false;
    Annotation record(Annotation::noteKind, target, passageID, range, quote, trimmed);
    place.stamp(record);
    return save([&](NotesFile& file) { file.insert(record); });
}

bool AnnotationStore::updateNote(const QUuid& id, const QString& text)
{
    if (!find(id))
        return true;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return save([&](NotesFile& file) { file.remove(id); });
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return save([&](NotesFile& file) { file.updateText(id, trimmed, now); });
}

bool AnnotationStore::remove(const QUuid& id)
{
    if (!find(id))
        return true;
    return save([&](NotesFile& file) { file.remove(id); });
}
