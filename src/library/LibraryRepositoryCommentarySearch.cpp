/*
 * Searches commentary units by full text and attaches the ids of the passages each hit is linked
 * to. The exact phrase is tried first; only if it finds nothing, and the caller allows it, is a
 * broader set of candidates scored and sorted in memory. Both routes fill the same list of units,
 * whose order the hits keep.
 */
#include "library/LibraryRepository.h"

#include "library/ArabicText.h"
#include "library/CancelledError.h"
#include "library/CommentaryScoring.h"
#include "library/LibraryRepositorySql.h"
#include "library/QueryBound.h"

#include <algorithm>

namespace {

// Bounds the scoring work regardless of the caller's limit: candidates ranked below this many by
// the full-text search are not considered.
const qint64 scoredCandidates = 300;
// Ids per statement when reading the hits' linked passages, well under
// SQLite's limit on bound values.
const qsizetype linkBatch = 500;

} // namespace

// The values follow the placeholders: query, source if given, limit. Ordering by rank puts the
// best full-text matches first, so the limit cuts off the weakest.
QList<Commentary> LibraryRepository::unitsMatching(const QString& ftsQuery, const std::optional<QString>& sourceID,
                                                   qint64 limit)
{
    QList<Argument> arguments{ftsQuery};
    if (sourceID)
        arguments.append(*sourceID);
    arguments.append(limit);
    return rows<Commentary>(QStringLiteral("SELECT ") + LibrarySql::unitColumns
                                + QStringLiteral(" FROM unit_search JOIN units u ON u.id=unit_search.rowid "
                                                 "JOIN sources s ON s.id=u.source_id WHERE unit_search MATCH ?")
                                + (sourceID ? QStringLiteral(" AND u.source_id=?") : QString())
                                + QStringLiteral(" ORDER BY rank LIMIT ?"),
                            arguments, [](const Row& row) { return commentaryRow(row, false); });
}

QList<BookHit> LibraryRepository::searchBooks(const QString& query, const std::optional<QString>& sourceID,
                                              qint64 limit, bool exactOnly,
                                              const std::shared_ptr<std::atomic_bool>& cancelled)
{
    const std::optional<QString> phrase = ArabicText::phraseQuery(QueryBound::bounded(query));
    if (!phrase)
        return {};

    QList<Commentary> units = unitsMatching(*phrase, sourceID, limit);
    // A single phrase hit is enough to skip the broader search.
    if (units.isEmpty() && !exactOnly) {
        const CommentaryScoring scoring(ArabicText::normalize(QueryBound::bounded(query)), cancelled);
        struct Scored {
            double score;
            Commentary unit;
        };
        std::vector<Scored> kept;
        for (Commentary& candidate : unitsMatching(scoring.candidateQuery(), sourceID, scoredCandidates)) {
            // Tested before each candidate so that a cancelled search stops between scores; the
            // candidates themselves have been read by then.
            if (cancelled && cancelled->load())
                throw CancelledError();
            // Candidates without a score are dropped.
            if (const std::optional<double> score = scoring.score(candidate.text))
                kept.push_back({*score, std::move(candidate)});
        }
        // Equal scores are ordered by the lower id, so the same query gives the same order each
        // time.
        std::sort(kept.begin(), kept.end(), [](const Scored& a, const Scored& b) {
            return a.score != b.score ? a.score > b.score : a.unit.id < b.unit.id;
        });
        for (Scored& scored : kept) {
            if (units.size() >= limit)
                break;
            units.append(std::move(scored.unit));
        }
    }

    // The linked passages of all hits at once: the same rows as passageIDs()
    // for each unit, without a statement (and a read transaction) per hit.
    QHash<qint64, QList<qint64>> linked;
    // 1200 units take three statements, with 500, 500 and 200 ids. No unit is split between
    // batches, so its passage ids stay in ascending order.
    for (qsizetype from = 0; from < units.size(); from += linkBatch) {
        QList<Argument> ids;
        for (qsizetype i = from; i < std::min(units.size(), from + linkBatch); ++i)
            ids.append(units[i].id);
        forEachRow(QStringLiteral("SELECT unit_id,passage_id FROM links WHERE unit_id IN (")
                       + QStringList(ids.size(), QStringLiteral("?")).join(QLatin1Char(','))
                       + QStringLiteral(") AND status!='rejected' ORDER BY unit_id,passage_id"),
                   ids, nullptr, [&](const Row& row) { linked[row.integer(0)].append(row.integer(1)); });
    }

    QList<BookHit> hits;
    hits.reserve(units.size());
    for (Commentary& unit : units) {
        // Copied first because the unit is moved from in the next statement. A unit with no
        // accepted links gets an empty list.
        const qint64 id = unit.id;
        hits.append(BookHit{std::move(unit), linked.value(id)});
    }
    return hits;
}
