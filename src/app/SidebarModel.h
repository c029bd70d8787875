#pragma once

#include "library/LibraryRecords.h"
#include "state/Annotation.h"
#include "state/StudyRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// One row of the sidebar: what it shows and the record its actions work on.
struct SidebarRow {
    enum class Kind { search, continueReading, recentSearch, session, bookmark, annotation };

    Kind kind = Kind::search;
    // Stable among the rows: the record's identity.
    QString key;
    // Interface words already looked up; library and user text as stored.
    QString title;
    // The second line, in the caption style; empty for none.
    QString detail;
    // A symbol name of the shared symbol table.
    QString symbol;
    int lineLimit = 1;
    std::variant<std::monostate, RecentSearch, ReadingSession, Passage, Annotation> record;

    bool operator==(const SidebarRow&) const = default;
};

struct SidebarSection {
    // Looked up already; empty for the first section, which has no header.
    QString title;
    QList<SidebarRow> rows;

    bool operator==(const SidebarSection&) const = default;
};

// What the sidebar lists, in order: the search row (and Continue Reading while
// a passage is open), then the recent searches, reading sessions, bookmarks
// and the 30 most recent notes and highlights, each section only when it has
// rows. Texts are looked up in the current interface language; session dates
// are told relative to `now`. Library and user text longer than its row's
// lines of sidebarLineCharacters is cut to them, with "…".
QList<SidebarSection> sidebarSections(const std::optional<Passage>& passage, const QList<RecentSearch>& searches,
                                      const QList<ReadingSession>& sessions, const QList<Passage>& saved,
                                      const QList<Annotation>& annotations, const QDateTime& now);

// The line under a session's chapter: when it was last read, and how many
// passages it held when there were several.
QString sessionDetail(const ReadingSession& session, const QDateTime& now);

// The most characters of a row's text that the sidebar lays out for each of
// its lines: more than a line of its widest column holds.
inline constexpr qsizetype sidebarLineCharacters = 150;

// The notes and highlights listed, most recently changed first.
inline constexpr qsizetype sidebarAnnotationLimit = 30;
