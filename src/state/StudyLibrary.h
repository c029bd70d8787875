#pragma once

#include "library/LibraryActor.h"
#include "library/LibraryRecords.h"
#include "library/LibraryRepository.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

// What the study store, the screens, the chat and the re-anchoring of notes
// need of the library. Each
// call runs off the main thread and may end in a LibraryError, which the future
// carries; callers await it from the main thread.
class StudyLibrary {
public:
    virtual ~StudyLibrary() = default;

    virtual QFuture<QList<Chapter>> chapters() = 0;
    virtual QFuture<QList<BookSource>> sources() = 0;
    virtual QFuture<LibraryStatistics> statistics() = 0;
    // Stored ids, old ones included, as current ids; ids that no longer exist are dropped.
    virtual QFuture<QList<qint64>> migratedPassageIDs(const QList<qint64>& ids) = 0;
    // In reading order.
    virtual QFuture<QList<Passage>> savedPassages(const QList<qint64>& ids) = 0;
    // Old ids are resolved through the legacy map, so the passage may carry another id.
    virtual QFuture<std::optional<Passage>> passage(qint64 id) = 0;
    virtual QFuture<QList<Commentary>> commentaries(qint64 passageID) = 0;
    virtual QFuture<MatnSearchResult> searchMatnResult(const QString& query, qint64 limit, bool exactOnly) = 0;
    // Ends in CancelledError once the token is set while the candidates are scored.
    virtual QFuture<QList<BookHit>> searchBooks(const QString& query, const std::optional<QString>& sourceID,
                                                qint64 limit, bool exactOnly,
                                                const std::shared_ptr<std::atomic_bool>& cancelled) = 0;
    virtual QFuture<std::optional<Passage>> adjacentPassage(qint64 position, bool forward) = 0;
    virtual QFuture<std::optional<LibraryRepository::BookPageStep>>
    adjacentBookPage(const QString& sourceID, qint64 unitID, bool forward, qint64 nearPosition, bool checkedOnly) = 0;
    virtual QFuture<std::optional<Commentary>> unit(qint64 id) = 0;
    virtual QFuture<QList<Commentary>> units(const QString& sourceID, qint64 volume, qint64 page) = 0;
    virtual QFuture<QList<qint64>> passageIDs(qint64 unitID) = 0;
    // The chapter's passages in reading order.
    virtual QFuture<QList<Passage>> passages(qint64 chapterID) = 0;
    virtual QFuture<DerivedRoots> roots(const QString& word) = 0;
    virtual QFuture<QList<DictionaryEntry>> dictionary(const QString& word, qint64 limit) = 0;
    // The study chat's filtered searches; their limits are clamped by the library.
    virtual QFuture<QList<Passage>> chatPassages(const QString& query, std::optional<qint64> chapterID,
                                                 std::optional<qint64> start, std::optional<qint64> end,
                                                 std::optional<qint64> volume, std::optional<qint64> page,
                                                 qint64 limit) = 0;
    virtual QFuture<QList<Commentary>> chatCommentaries(const QString& query, const std::optional<QString>& sourceID,
                                                        std::optional<qint64> chapterID, std::optional<qint64> start,
                                                        std::optional<qint64> end, bool checkedOnly,
                                                        qint64 limit) = 0;
};

// The library as the application holds it: the repository behind its actor.
class ActorStudyLibrary : public StudyLibrary {
public:
    explicit ActorStudyLibrary(std::unique_ptr<LibraryRepository> repository) : m_actor(std::move(repository)) {}

    // Opens the library file off the calling thread; the future ends in a
    // LibraryError when there is no file or it cannot be opened. The actor is
    // made on the calling thread, which must run an event loop.
    static QFuture<std::shared_ptr<StudyLibrary>> open(const std::optional<QString>& path);

    QFuture<QList<Chapter>> chapters() override;
    QFuture<QList<BookSource>> sources() override;
    QFuture<LibraryStatistics> statistics() override;
    QFuture<QList<qint64>> migratedPassageIDs(const QList<qint64>& ids) override;
    QFuture<QList<Passage>> savedPassages(const QList<qint64>& ids) override;
    QFuture<std::optional<Passage>> passage(qint64 id) override;
    QFuture<QList<Commentary>> commentaries(qint64 passageID) override;
    QFuture<MatnSearchResult> searchMatnResult(const QString& query, qint64 limit, bool exactOnly) override;
    QFuture<QList<BookHit>> searchBooks(const QString& query, const std::optional<QString>& sourceID, qint64 limit,
                                        bool exactOnly, const std::shared_ptr<std::atomic_bool>& cancelled) override;
    QFuture<std::optional<Passage>> adjacentPassage(qint64 position, bool forward) override;
    QFuture<std::optional<LibraryRepository::BookPageStep>> adjacentBookPage(const QString& sourceID, qint64 unitID,
                                                                             bool forward, qint64 nearPosition,
                                                                             bool checkedOnly) override;
    QFuture<std::optional<Commentary>> unit(qint64 id) override;
    QFuture<QList<Commentary>> units(const QString& sourceID, qint64 volume, qint64 page) override;
    QFuture<QList<qint64>> passageIDs(qint64 unitID) override;
    QFuture<QList<Passage>> passages(qint64 chapterID) override;
    QFuture<DerivedRoots> roots(const QString& word) override;
    QFuture<QList<DictionaryEntry>> dictionary(const QString& word, qint64 limit) override;
    QFuture<QList<Passage>> chatPassages(const QString& query, std::optional<qint64> chapterID,
                                         std::optional<qint64> start, std::optional<qint64> end,
                                         std::optional<qint64> volume, std::optional<qint64> page,
                                         qint64 limit) override;
    QFuture<QList<Commentary>> chatCommentaries(const QString& query, const std::optional<QString>& sourceID,
                                                std::optional<qint64> chapterID, std::optional<qint64> start,
                                                std::optional<qint64> end, bool checkedOnly, qint64 limit) override;

private:
    LibraryActor m_actor;
};
