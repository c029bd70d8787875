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
// answer is worked out when it is delivered, so a failure set meanwhile applies.
class FakeStudyLibrary : public StudyLibrary {
public:
    FakeStudyLibrary();

    QList<Chapter> chapterList;
    QList<BookSource> sourceList;
    LibraryStatistics counts;
    QList<Passage> passages;
    QHash<qint64, qint64> legacyIDs;           // old passage id -> current id
    QList<Commentary> allUnits;                // every unit, for stepping, search and re-anchoring
    QHash<qint64, QList<Commentary>> linked;   // passage id -> its units with their link fields
    QHash<qint64, qint64> pageLinks;           // unit id -> the passage a step opens
    QHash<QString, QList<VectorIndex::Match>> meaningMatches; // query -> matches

    QSet<QString> held;                                // method names
    QHash<QString, std::exception_ptr> failures;       // method name -> what it throws
    QStringList calls;

    // The held calls, oldest first.
    QStringList pending() const;
    // Delivers the oldest held call that starts with `call` (a method name or a
    // whole logged call); the test fails when there is none.
    void release(const QString& call);
    void releaseAll();

    // Meaning search as the store's searcher sees it.
    QFuture<QList<VectorIndex::Match>> meaning(const QString& query, qsizetype limit);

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
