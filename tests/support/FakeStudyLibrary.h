#pragma once

#include "library/VectorIndex.h"
#include "state/StudyLibrary.h"

#include <QHash>
#include <QList>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

// A library in memory whose answers the test can hold back and release in any
// order. Every call is logged as "method(arguments)"; a call of a held method
// waits in `pending` until released, any other is answered at once. The
// answer is worked out when it is delivered, so a failure or data set
// meanwhile applies. Its records are public: a test replaces them with its own.
class FakeStudyLibrary : public StudyLibrary {
public:
    FakeStudyLibrary();

    QList<Chapter> chapterList;
    QList<BookSource> sourceList;
    LibraryStatistics counts;
    QList<Passage> matn;                       // in reading order
    QHash<qint64, qint64> legacyIDs;           // old passage id -> current id
    QList<Commentary> allUnits;                // every unit, for stepping, search and re-anchoring
    QHash<qint64, QList<Commentary>> linked;   // passage id -> its units with their link fields
    // Unit id -> the passages linked to it, ascending; a step to the unit opens the first.
    QHash<qint64, QList<qint64>> unitPassages;
    QHash<QString, DerivedRoots> wordRoots;    // word -> its roots; none for any other
    QList<DictionaryEntry> entries;            // the dictionary
    QHash<QString, QList<VectorIndex::Match>> meaningMatches; // query -> matches

    QSet<QString> held;                                // method names
    // A method name, or one whole logged call such as "unit(666)" -> what it throws.
    QHash<QString, std::exception_ptr> failures;
    QStringList calls;
    // The calls whose cancellation token was set by the time they were answered.
    QStringList cancelledCalls;

    // The held calls, oldest first.
    QStringList pending() const;
    // Delivers the oldest held call that starts with `call` (a method name or a
    // whole logged call); the test fails when there is none.
    void release(const QString& call);
    void releaseAll();

    // Meaning search as the store's searcher sees it; ends in CancelledError
    // when the token is set by the time the answer is delivered.
    QFuture<QList<VectorIndex::Match>> meaning(const QString& query, qsizetype limit,
                                               const std::shared_ptr<std::atomic_bool>& cancelled = {});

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

    static Passage makePassage(qint64 id, qint64 position, const QString& text);
    static Commentary makeUnit(qint64 id, const QString& sourceID, qint64 volume, qint64 page, const QString& status,
                               const QString& text = QString());

private:
    struct Held {
        QString call;
        std::function<void()> deliver;
    };

    template <typename T>
    QFuture<T> answer(const QString& method, const QString& arguments, std::function<T()> compute);
    std::optional<Passage> find(qint64 id) const;

    QList<Held> m_pending;
};
