/*
 * Answers matn searches from an in-memory index of all passages, which is read from the database
 * once and then kept in m_matnIndex for later calls.
 */
#include "library/LibraryRepository.h"

#include "library/LibraryRepositorySql.h"
#include "library/QueryBound.h"
#include "library/MatnSearchIndex.h"

QList<Passage> LibraryRepository::searchMatn(const QString& query, qint64 limit, bool exactOnly)
{
    return searchMatnResult(query, limit, exactOnly).passages;
}

MatnSearchResult LibraryRepository::searchMatnResult(const QString& query, qint64 limit, bool exactOnly)
{
    // Built on the first search; a failure leaves it unset, so the next search tries again.
    if (!m_matnIndex) {
        // The index numbers passages in this order and lists exact matches by that number, so they
        // come out by position.
        m_matnIndex = std::make_shared<const PassageSearchIndex>(
            rows<Passage>(QStringLiteral("SELECT ") + passageColumns() + LibrarySql::passageFrom
                              + QStringLiteral(" ORDER BY p.position"),
                          {}, &LibraryRepository::passageRow));
    }
    return m_matnIndex->search(QueryBound::bounded(query), exactOnly, limit);
}
