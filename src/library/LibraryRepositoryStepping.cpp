/*
 * Finds the neighbour of a passage, a linked unit or a book page, one step forward or back. Each
 * neighbour is found by a query that takes rows strictly beyond the current one, sorts them in the
 * direction of travel and keeps the first, so the end of a sequence gives an empty optional. The
 * two unit steps also take nearPosition, to choose among several linked passages the nearest one.
 */
#include "library/LibraryRepository.h"

#include "library/LibraryRepositorySql.h"

using LibrarySql::linkStatus;
using LibrarySql::passageFrom;
using LibrarySql::unitColumns;
using LibrarySql::unitFrom;

namespace {

// Must be paired with direction() for the same flag: ">" with DESC would jump to the far end
// instead of the next row.
QString comparison(bool forward) { return forward ? QStringLiteral(">") : QStringLiteral("<"); }
QString direction(bool forward) { return forward ? QStringLiteral("ASC") : QStringLiteral("DESC"); }

template <typename T>
std::optional<T> first(const QList<T>& rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

} // namespace

std::optional<Passage> LibraryRepository::adjacentPassage(qint64 position, bool forward)
{
    return first(rows<Passage>(QStringLiteral("SELECT ") + passageColumns() + passageFrom
                                   + QStringLiteral(" WHERE p.position ") + comparison(forward)
                                   + QStringLiteral(" ? ORDER BY p.position ") + direction(forward)
                                   + QStringLiteral(" LIMIT 1"),
                               {position}, &LibraryRepository::passageRow));
}

std::optional<LibraryRepository::LinkedUnitStep>
LibraryRepository::adjacentLinkedUnit(const QString& sourceID, qint64 volume, qint64 page, qint64 unitID,
                                      bool forward, qint64 nearPosition, bool checkedOnly)
{
    const QString dir = direction(forward);
    // The distance to nearPosition comes after u.id in the sort, so it only chooses among the
    // passages linked to the same unit.
    return first(rows<LinkedUnitStep>(
        QStringLiteral("SELECT l.passage_id,u.id FROM links l JOIN units u ON u.id=l.unit_id "
                       "JOIN passages p ON p.id=l.passage_id\nWHERE u.source_id=? AND ")
            + linkStatus(checkedOnly) + QStringLiteral(" AND (u.volume,u.page,u.id) ") + comparison(forward)
            + QStringLiteral(" (?,?,?)\nORDER BY u.volume ") + dir + QStringLiteral(",u.page ") + dir
            + QStringLiteral(",u.id ") + dir + QStringLiteral(",abs(p.position-?) LIMIT 1"),
        {sourceID, volume, page, unitID, nearPosition},
        [](const Row& row) { return LinkedUnitStep{row.integer(0), row.integer(1)}; }));
}

std::optional<LibraryRepository::BookPageStep>
LibraryRepository::adjacentBookPage(const QString& sourceID, qint64 unitID, bool forward, qint64 nearPosition,
                                    bool checkedOnly)
{
    // Steps by id through the units of the source whether linked or not, unlike
    // adjacentLinkedUnit.
    const auto found = first(rows<Commentary>(
        QStringLiteral("SELECT ") + unitColumns + unitFrom + QStringLiteral(" WHERE u.source_id=? AND u.id ")
            + comparison(forward) + QStringLiteral(" ? ORDER BY u.id ") + direction(forward)
            + QStringLiteral(" LIMIT 1"),
        {sourceID, unitID}, [](const Row& row) { return commentaryRow(row, false); }));
    if (!found)
        return std::nullopt;

    // With nearPosition 10 and links at 8 and 12 both distances are 2, and the second sort key
    // picks 8.
    const auto passageID = first(rows<qint64>(
        QStringLiteral("SELECT l.passage_id FROM links l JOIN passages p ON p.id=l.passage_id WHERE l.unit_id=? AND ")
            + linkStatus(checkedOnly) + QStringLiteral(" ORDER BY abs(p.position-?),p.position LIMIT 1"),
        {found->id, nearPosition}, [](const Row& row) { return row.integer(0); }));
    if (passageID) {
        // Prefers the entry that the passage's own commentary list holds for this unit; if the
        // list lacks it, the plain page is returned without a passage.
        for (Commentary linked : commentaries(*passageID)) {
            if (linked.id == found->id) {
                linked.isBookPage = true;
                return BookPageStep{linked, passageID};
            }
        }
    }
    Commentary page = *found;
    page.isBookPage = true;
    return BookPageStep{page, std::nullopt};
}
