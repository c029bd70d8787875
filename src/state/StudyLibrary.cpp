/*
 * Opens the library file in a pool thread, wraps the repository in an actor on the calling thread,
 * and then serves each query by sending that actor a closure. A query method only packs its
 * arguments and returns the actor's future, so results and errors surface where the future is
 * awaited. The repository is reached solely through the reference the actor gives the closure.
 * Opening is the one step with its own thread handling, since the actor does not exist until it
 * succeeds.
 */
#include "state/StudyLibrary.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

QFuture<std::shared_ptr<StudyLibrary>> ActorStudyLibrary::open(const std::optional<QString>& path)
{
    // The actor's thread pool is a QObject: it is made on the calling thread,
    // which then owns and destroys it, while the file is opened off that thread.
    // The opened repository is handed back by a call queued to the calling
    // thread, not by a continuation of the opening's future: Qt 6.4 can run
    // such a continuation twice when the opening ends just as it is attached,
    // and the second run crashes on a promise the first has taken.
    auto promise = std::make_shared<QPromise<std::shared_ptr<StudyLibrary>>>();
    // Started before the worker is queued, so the returned future already reads as running.
    promise->start();
    QFuture<std::shared_ptr<StudyLibrary>> future = promise->future();
    // The queued call below runs in the thread the application object lives in, so open must be
    // called from that thread for the actor to be made on the calling one.
    const QPointer<QObject> caller = QCoreApplication::instance();
    QThreadPool::globalInstance()->start([path, promise, caller] {
        LibraryRepository* repository = nullptr;
        try {
            // The slow work happens here. An exception must not leave a pool task, where it would
            // end the program, so all of them are caught.
            repository = new LibraryRepository(path);
        } catch (...) {
            // The original exception is kept with its type, for whoever reads the future.
            promise->setException(std::current_exception());
            // Recording the failure does not finish the future; this does. It happens on the pool
            // thread, while success finishes on the calling thread, so a continuation attached
            // without a context must not assume which thread it runs in.
            promise->finish();
            return;
        }
        // A raw pointer, because a queued call must be copyable; it is owned
        // again at once on the calling thread.
        QMetaObject::invokeMethod(caller, [promise, repository] {
            // The LibraryActor is a member of the object built here, so this line decides the
            // thread its pool belongs to. The result must be added before finish, since a finished
            // promise takes no more results.
            promise->addResult(std::make_shared<ActorStudyLibrary>(std::unique_ptr<LibraryRepository>(repository)));
            promise->finish();
        }, Qt::QueuedConnection);
    });
    // Returned before the file is open. Success is delivered through the calling thread's event
    // queue, so blocking that thread on this future would keep it from ever finishing.
    return future;
}

QFuture<QList<Chapter>> ActorStudyLibrary::chapters()
{
    return m_actor.call([](LibraryRepository& repository) { return repository.chapters(); });
}

QFuture<QList<BookSource>> ActorStudyLibrary::sources()
{
    return m_actor.call([](LibraryRepository& repository) { return repository.sources(); });
}

QFuture<LibraryStatistics> ActorStudyLibrary::statistics()
{
    return m_actor.call([](LibraryRepository& repository) { return repository.statistics(); });
}

QFuture<QList<qint64>> ActorStudyLibrary::migratedPassageIDs(const QList<qint64>& ids)
{
    // Copying the list into the closure is cheap, as QList shares its elements until one side
    // changes them.
    return m_actor.call([ids](LibraryRepository& repository) { return repository.migratedPassageIDs(ids); });
}

QFuture<QList<Passage>> ActorStudyLibrary::savedPassages(const QList<qint64>& ids)
{
    return m_actor.call([ids](LibraryRepository& repository) { return repository.savedPassages(ids); });
}

QFuture<std::optional<Passage>> ActorStudyLibrary::passage(qint64 id)
{
    return m_actor.call([id](LibraryRepository& repository) { return repository.passage(id); });
}

QFuture<QList<Commentary>> ActorStudyLibrary::commentaries(qint64 passageID)
{
    return m_actor.call([passageID](LibraryRepository& repository) { return repository.commentaries(passageID); });
}

QFuture<MatnSearchResult> ActorStudyLibrary::searchMatnResult(const QString& query, qint64 limit, bool exactOnly)
{
    return m_actor.call([query, limit, exactOnly](LibraryRepository& repository) {
        return repository.searchMatnResult(query, limit, exactOnly);
    });
}

QFuture<QList<BookHit>> ActorStudyLibrary::searchBooks(const QString& query, const std::optional<QString>& sourceID,
                                                       qint64 limit, bool exactOnly,
                                                       const std::shared_ptr<std::atomic_bool>& cancelled)
{
    // Capturing by value copies even the parameters that are references, so the closure can
    // outlive this call. The copied shared pointer keeps the cancel flag alive and still points to
    // the caller's own flag, so setting it reaches a search already under way.
    return m_actor.call([=](LibraryRepository& repository) {
        return repository.searchBooks(query, sourceID, limit, exactOnly, cancelled);
    });
}

QFuture<std::optional<Passage>> ActorStudyLibrary::adjacentPassage(qint64 position, bool forward)
{
    return m_actor.call(
        [position, forward](LibraryRepository& repository) { return repository.adjacentPassage(position, forward); });
}

QFuture<std::optional<LibraryRepository::BookPageStep>>
ActorStudyLibrary::adjacentBookPage(const QString& sourceID, qint64 unitID, bool forward, qint64 nearPosition,
                                    bool checkedOnly)
{
    // Only parameters are named inside, so this object is not captured. Naming a member here would
    // tie the closure to the object's lifetime.
    return m_actor.call([=](LibraryRepository& repository) {
        return repository.adjacentBookPage(sourceID, unitID, forward, nearPosition, checkedOnly);
    });
}

QFuture<std::optional<Commentary>> ActorStudyLibrary::unit(qint64 id)
{
    return m_actor.call([id](LibraryRepository& repository) { return repository.unit(id); });
}

QFuture<QList<Commentary>> ActorStudyLibrary::units(const QString& sourceID, qint64 volume, qint64 page)
{
    return m_actor.call(
        [sourceID, volume, page](LibraryRepository& repository) { return repository.units(sourceID, volume, page); });
}

QFuture<QList<qint64>> ActorStudyLibrary::passageIDs(qint64 unitID)
{
    return m_actor.call([unitID](LibraryRepository& repository) { return repository.passageIDs(unitID); });
}

QFuture<QList<Passage>> ActorStudyLibrary::passages(qint64 chapterID)
{
    return m_actor.call([chapterID](LibraryRepository& repository) { return repository.passages(chapterID); });
}

QFuture<DerivedRoots> ActorStudyLibrary::roots(const QString& word)
{
    return m_actor.call([word](LibraryRepository& repository) { return repository.roots(word); });
}

QFuture<QList<DictionaryEntry>> ActorStudyLibrary::dictionary(const QString& word, qint64 limit)
{
    return m_actor.call([word, limit](LibraryRepository& repository) { return repository.dictionary(word, limit); });
}

QFuture<QList<Passage>> ActorStudyLibrary::chatPassages(const QString& query, std::optional<qint64> chapterID,
                                                        std::optional<qint64> start, std::optional<qint64> end,
                                                        std::optional<qint64> volume, std::optional<qint64> page,
                                                        qint64 limit)
{
    // The filters stay optional all the way, so an unset page reaches the repository as unset and
    // not as page 0.
    return m_actor.call([=](LibraryRepository& repository) {
        return repository.chatPassages(query, chapterID, start, end, volume, page, limit);
    });
}

QFuture<QList<Commentary>> ActorStudyLibrary::chatCommentaries(const QString& query,
                                                               const std::optional<QString>& sourceID,
                                                               std::optional<qint64> chapterID,
                                                               std::optional<qint64> start, std::optional<qint64> end,
                                                               bool checkedOnly, qint64 limit)
{
    // chapterID, start and end share one type, so the compiler would not notice if they were
    // swapped; keep them in the repository's order.
    return m_actor.call([=](LibraryRepository& repository) {
        return repository.chatCommentaries(query, sourceID, chapterID, start, end, checkedOnly, limit);
    });
}
