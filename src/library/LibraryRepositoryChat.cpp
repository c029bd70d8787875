/*
 * Builds filtered searches over passages and commentary units from optional criteria. Conditions
 * and their values are gathered side by side in a Filter, then joined with AND and run through
 * rows(). Because placeholders are bound by position, each value has to be appended in the order
 * its question mark appears in the final SQL, with the limit last.
 */
#include "library/LibraryRepository.h"

#include "library/ArabicText.h"
#include "library/LibraryRepositorySql.h"
#include "library/QueryBound.h"

#include <algorithm>

using LibrarySql::linkStatus;
using LibrarySql::passageFrom;
using LibrarySql::unitColumns;
using LibrarySql::unitFrom;

namespace {

// Conditions of a WHERE clause with the values their placeholders take, in order.
struct Filter {
    QStringList conditions;
    QList<LibraryRepository::Argument> arguments;

    void add(const QString& condition, const std::optional<qint64>& value)
    {
        // An absent value adds neither condition nor argument, which keeps the two lists in step.
        if (!value)
            return;
        conditions.append(condition);
        arguments.append(*value);
    }
};

} // namespace

QList<Passage> LibraryRepository::chatPassages(const QString& query, std::optional<qint64> chapterID,
                                               std::optional<qint64> start, std::optional<qint64> end,
                                               std::optional<qint64> volume, std::optional<qint64> page,
                                               qint64 limit)
{
    // A condition that is always true keeps the WHERE clause valid when no criterion is given.
    Filter filter{{QStringLiteral("1=1")}, {}};
    if (!query.isEmpty()) {
        // An empty query means filtering alone, but a query that yields no phrase returns nothing
        // instead of falling back to unfiltered passages.
        const std::optional<QString> phrase = ArabicText::phraseQuery(QueryBound::bounded(query));
        if (!phrase)
            return {};
        filter.conditions.append(
            QStringLiteral("p.id IN (SELECT rowid FROM passage_search WHERE passage_search MATCH ?)"));
        filter.arguments.append(*phrase);
    }
    filter.add(QStringLiteral("p.chapter_id=?"), chapterID);
    filter.add(QStringLiteral("p.volume=?"), volume);
    filter.add(QStringLiteral("p.page=?"), page);
    filter.add(QStringLiteral("p.position>=?"), start);
    filter.add(QStringLiteral("p.position<=?"), end);
    // A limit of 0 becomes 1 and 50 becomes 20.
    filter.arguments.append(std::clamp<qint64>(limit, 1, 20));
    return rows<Passage>(QStringLiteral("SELECT ") + passageColumns() + passageFrom + QStringLiteral(" WHERE ")
                             + filter.conditions.join(QStringLiteral(" AND "))
                             + QStringLiteral(" ORDER BY p.position LIMIT ?"),
                         filter.arguments, &LibraryRepository::passageRow);
}

QList<Commentary> LibraryRepository::chatCommentaries(const QString& query, const std::optional<QString>& sourceID,
                                                      std::optional<qint64> chapterID, std::optional<qint64> start,
                                                      std::optional<qint64> end, bool checkedOnly, qint64 limit)
{
    // Here the phrase is required: without one the result is empty, whatever the other filters
    // say.
    const std::optional<QString> phrase = ArabicText::phraseQuery(QueryBound::bounded(query));
    if (!phrase)
        return {};
    Filter filter{{QStringLiteral("u.id IN (SELECT rowid FROM unit_search WHERE unit_search MATCH ?)")}, {*phrase}};
    if (sourceID) {
        filter.conditions.append(QStringLiteral("u.source_id=?"));
        filter.arguments.append(*sourceID);
    }
    // Chapter and positions belong to passages, so a unit is tested through its links. One single
    // link must meet all these conditions together, and EXISTS returns the unit once however many
    // links do.
    if (chapterID || start || end) {
        Filter linked{{QStringLiteral("l.unit_id=u.id"), linkStatus(checkedOnly)}, {}};
        linked.add(QStringLiteral("p.chapter_id=?"), chapterID);
        linked.add(QStringLiteral("p.position>=?"), start);
        linked.add(QStringLiteral("p.position<=?"), end);
        filter.conditions.append(QStringLiteral("EXISTS (SELECT 1 FROM links l JOIN passages p ON p.id=l.passage_id WHERE ")
                                 + linked.conditions.join(QStringLiteral(" AND ")) + QLatin1Char(')'));
        // The subquery's text comes after the source condition, so its values do too. With
        // everything given the order is phrase, source, chapter, start, end, limit.
        filter.arguments.append(linked.arguments);
    }
    filter.arguments.append(std::clamp<qint64>(limit, 1, 12));
    return rows<Commentary>(QStringLiteral("SELECT ") + unitColumns + unitFrom + QStringLiteral(" WHERE ")
                                + filter.conditions.join(QStringLiteral(" AND "))
                                + QStringLiteral(" ORDER BY u.volume,u.page,u.id LIMIT ?"),
                            filter.arguments, [](const Row& row) { return commentaryRow(row, false); });
}
