#pragma once

#include "library/LibraryRecords.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

class LibraryActor;

// What re-anchoring notes needs of the library. Each call runs off the main
// thread and may end in a LibraryError, which the future carries.
class ReconciliationLibrary {
public:
    virtual ~ReconciliationLibrary() = default;

    // Old ids are resolved through the legacy map, so the passage may carry another id.
    virtual QFuture<std::optional<Passage>> passage(qint64 id) = 0;
    virtual QFuture<MatnSearchResult> searchMatnResult(const QString& query, qint64 limit, bool exactOnly) = 0;
    virtual QFuture<std::optional<Commentary>> unit(qint64 id) = 0;
    virtual QFuture<QList<Commentary>> units(const QString& sourceID, qint64 volume, qint64 page) = 0;
    virtual QFuture<QList<qint64>> passageIDs(qint64 unitID) = 0;
};

// The library as the application holds it: the repository behind its actor.
class ActorReconciliationLibrary : public ReconciliationLibrary {
public:
    explicit ActorReconciliationLibrary(LibraryActor& actor) : m_actor(actor) {}

    QFuture<std::optional<Passage>> passage(qint64 id) override;
    QFuture<MatnSearchResult> searchMatnResult(const QString& query, qint64 limit, bool exactOnly) override;
    QFuture<std::optional<Commentary>> unit(qint64 id) override;
    QFuture<QList<Commentary>> units(const QString& sourceID, qint64 volume, qint64 page) override;
    QFuture<QList<qint64>> passageIDs(qint64 unitID) override;

private:
    LibraryActor& m_actor;
};
