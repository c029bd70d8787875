#pragma once

#include "library/LibraryRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

// Where the word-study sheet looks a word up, in the order of its picker.
enum class WordStudyTab { dictionary, passage, all };

namespace WordStudyResults {

inline constexpr qint64 entryLimit = 30;
inline constexpr qint64 hitLimit = 100;

// The tab's name as it enters the lookup's key.
QString tabName(WordStudyTab tab);

// What the sheet holds when its results are drawn.
struct State {
    WordStudyTab tab = WordStudyTab::dictionary;
    bool queryEmpty = true; // nothing searchable once normalised
    bool searching = false;
    bool failed = false;
    qsizetype entries = 0;
    bool hasRoots = false;
    qsizetype hits = 0;
    qsizetype linked = 0;
};

// What the results area shows, top to bottom: the red failure line, then one
// body, with the roots row above the entries and the limit note under the rows.
struct Display {
    enum class Body {
        prompt,       // "Look Up a Word": the query is empty, whatever the tab
        noEntry,      // "No Entry Found"
        entries,      // the dictionary rows (none while a first lookup runs)
        notInPassage, // "Not in This Passage’s Commentaries"
        units,        // the open passage's matching units
        noResults,    // "No Results for …"
        hits,         // the rows of all commentaries (none while a first search runs)
    };
    bool errorLine = false;
    Body body = Body::prompt;
    bool rootsRow = false;
    bool limitNote = false;

    bool operator==(const Display&) const = default;
};

// While a lookup runs the previous rows stay, and neither empty view is shown.
Display display(const State& state);

// The label of the roots row, in English, for the interface-text lookup:
// "Possible roots" for guessed ones, else "Root" or "Roots" by their number.
QString rootsLabel(const DerivedRoots& roots);

// Each root with a blank between each two of its characters, the roots joined
// by "  ·  " in the order given.
QString rootsText(const QStringList& roots);

// The open passage's units whose normalised text holds the normalised query,
// in their order; all of them for an empty query.
QList<Commentary> linkedUnits(const QList<Commentary>& units, const QString& query);

} // namespace WordStudyResults
