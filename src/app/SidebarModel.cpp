/*
 * Turns the library's and the user's records into the sidebar's sections as plain values, with no
 * widgets. sidebarSections appends them in display order and skips an empty list together with its
 * header. Each row made from a record carries the whole record, so its actions still have the full
 * text where the title was cut. The values can be compared with ==, and session rows include a
 * date relative to now, so the same records may give different rows later.
 */
#include "app/SidebarModel.h"

#include "app/RelativeDate.h"
#include "settings/AppLanguage.h"
#include "state/TextClusters.h"

namespace {

// A scope other than the two named here gets the plain magnifying glass, so an unknown one still
// has a symbol.
QString searchSymbol(const QString& scope)
{
    if (scope == QLatin1String("meaning"))
        return QStringLiteral("sparkle.magnifyingglass");
    if (scope == QLatin1String("commentaries"))
        return QStringLiteral("text.magnifyingglass");
    return QStringLiteral("magnifyingglass");
}

// Each repaint lays a row's text out and shortens it to its lines, so a long
// note is cut before to what those lines of the widest sidebar could show.
QString shown(const QString& text, int lines)
{
    // A one-line row passes limits of 150 and 600, a two-line row 300 and 1200.
    return boundedText(text, lines * sidebarLineCharacters, 4 * lines * sidebarLineCharacters);
}

} // namespace

QString sessionDetail(const ReadingSession& session, const QDateTime& now)
{
    const QString date = relativeDate(session.updated, now, AppLanguages::current());
    // A count of 1 or less shows the date alone; a count of 3 gives the date followed by "3
    // passages".
    if (session.passageCount >= 2)
        return L(QStringLiteral("%@ · %lld passages"), date, session.passageCount);
    return date;
}

QList<SidebarSection> sidebarSections(const std::optional<Passage>& passage, const QList<RecentSearch>& searches,
                                      const QList<ReadingSession>& sessions, const QList<Passage>& saved,
                                      const QList<Annotation>& annotations, const QDateTime& now)
{
    using Kind = SidebarRow::Kind;
    QList<SidebarSection> sections;

    // This section is added whatever the lists hold, so the result is never empty and its first
    // entry is the one without a title.
    SidebarSection start;
    // The two fixed rows have no record behind them: their last field stays in the variant's empty
    // state, and their keys are fixed words.
    start.rows.append({Kind::search, QStringLiteral("search"), L(QStringLiteral("Search")), {},
                       QStringLiteral("magnifyingglass"), 1, {}});
    if (passage)
        start.rows.append({Kind::continueReading, QStringLiteral("continueReading"),
                           L(QStringLiteral("Continue Reading")), {}, QStringLiteral("book"), 1, {}});
    sections.append(start);

    if (!searches.isEmpty()) {
        SidebarSection section{L(QStringLiteral("Recent Searches")), {}};
        for (const RecentSearch& search : searches)
            section.rows.append(
                {Kind::recentSearch, search.id(), shown(search.query, 1), {}, searchSymbol(search.scope), 1, search});
        sections.append(section);
    }

    if (!sessions.isEmpty()) {
        SidebarSection section{L(QStringLiteral("Recent Sessions")), {}};
        // All the sessions are measured against the same now, so their dates agree with each other
        // within one list.
        for (const ReadingSession& session : sessions)
            section.rows.append({Kind::session, session.id.toString(QUuid::WithoutBraces), shown(session.chapterTitle, 1),
                                 sessionDetail(session, now), {}, 1, session});
        sections.append(section);
    }

    if (!saved.isEmpty()) {
        SidebarSection section{L(QStringLiteral("Bookmarks")), {}};
        section.rows.reserve(saved.size());
        // The row's key is built from the passage's number with a prefix, so a passage listed
        // twice in saved would give two rows with the same key.
        for (const Passage& bookmark : saved)
            section.rows.append({Kind::bookmark, QStringLiteral("passage-") + QString::number(bookmark.id),
                                 shown(bookmark.text, 1), {}, QStringLiteral("bookmark"), 1, bookmark});
        sections.append(section);
    }

    if (!annotations.isEmpty()) {
        SidebarSection section{L(QStringLiteral("Notes & Highlights")), {}};
        // first() must not be asked for more than the list holds, hence the smaller of the two: 12
        // annotations give 12 rows, 45 give 30. It keeps the front of the list without sorting, so
        // the caller passes the most recently changed first. The other lists are shown whole.
        for (const Annotation& annotation : annotations.first(qMin(annotations.size(), sidebarAnnotationLimit)))
            section.rows.append({Kind::annotation, annotation.uuid.toString(QUuid::WithoutBraces),
                                 shown(annotation.isNote() ? annotation.text : annotation.quote, 2), {},
                                 annotation.isNote() ? QStringLiteral("note.text") : QStringLiteral("highlighter"), 2,
                                 annotation});
        sections.append(section);
    }
    return sections;
}
