/*
 * Turns each lookup that re-anchoring needs into a closure for the library actor and returns the
 * actor's future without waiting on it. The reconcile overload at the end wraps a LibraryActor in
 * this adapter and passes it to the overload that takes the interface.
 */
#include "state/ReconciliationLibrary.h"

#include "library/LibraryActor.h"
#include "state/AnnotationStore.h"

QFuture<std::optional<Passage>> ActorReconciliationLibrary::passage(qint64 id)
{
    return m_actor.call([id](LibraryRepository& repository) { return repository.passage(id); });
}

QFuture<MatnSearchResult> ActorReconciliationLibrary::searchMatnResult(const QString& query, qint64 limit,
                                                                       bool exactOnly)
{
    // The query is captured by value because the closure may run after the caller's string is
    // gone.
    return m_actor.call([query, limit, exactOnly](LibraryRepository& repository) {
        return repository.searchMatnResult(query, limit, exactOnly);
    });
}

QFuture<std::optional<Commentary>> ActorReconciliationLibrary::unit(qint64 id)
{
    return m_actor.call([id](LibraryRepository& repository) { return repository.unit(id); });
}

QFuture<QList<Commentary>> ActorReconciliationLibrary::units(const QString& sourceID, qint64 volume, qint64 page)
{
    return m_actor.call(
        [sourceID, volume, page](LibraryRepository& repository) { return repository.units(sourceID, volume, page); });
}

QFuture<QList<qint64>> ActorReconciliationLibrary::passageIDs(qint64 unitID)
{
    return m_actor.call([unitID](LibraryRepository& repository) { return repository.passageIDs(unitID); });
}

QCoro::Task<> AnnotationStore::reconcile(LibraryActor& library)
{
    ActorReconciliationLibrary adapter(library); // lives in this frame for the whole pass
    // Awaiting here, rather than returning the inner task, keeps the adapter alive until the pass
    // ends. The adapter only refers to the LibraryActor, so the caller must keep that alive as
    // long.
    co_await reconcile(adapter);
}
