/*
 * Decides what the word-study results area shows, apart from any widget. display() turns a
 * snapshot of counts and flags into one body with its extra lines, and the other functions prepare
 * names, root texts and matching units. Nothing is stored between calls.
 */
#include "screens/WordStudyResults.h"

#include "library/ArabicText.h"
#include "state/TextClusters.h"

namespace WordStudyResults {

QString tabName(WordStudyTab tab)
{
    switch (tab) {
    case WordStudyTab::dictionary:
        return QStringLiteral("dictionary");
    case WordStudyTab::passage:
        return QStringLiteral("passage");
    case WordStudyTab::all:
        return QStringLiteral("all");
    }
    return QString();
}

Display display(const State& state)
{
    Display shown;
    // Set before the return for an empty query, so the failure line can stand above any body, the
    // prompt included.
    shown.errorLine = state.failed;
    if (state.queryEmpty)
        return shown;
    switch (state.tab) {
    case WordStudyTab::dictionary:
        if (state.entries == 0 && !state.searching) {
            shown.body = Display::Body::noEntry;
        } else {
            shown.body = Display::Body::entries;
            shown.rootsRow = state.hasRoots && state.entries > 0;
            // Reaching the limit counts as a cut list: 30 entries show the note and 29 do not, and
            // a word with exactly 30 shows it too.
            shown.limitNote = state.entries >= entryLimit;
        }
        break;
    case WordStudyTab::passage:
        shown.body = state.linked == 0 ? Display::Body::notInPassage : Display::Body::units;
        break;
    case WordStudyTab::all:
        if (state.hits == 0 && !state.searching) {
            shown.body = Display::Body::noResults;
        } else {
            shown.body = Display::Body::hits;
            shown.limitNote = state.hits >= hitLimit;
        }
        break;
    }
    return shown;
}

QString rootsLabel(const DerivedRoots& roots)
{
    // A guess outranks the count, so a single guessed root is still labelled “Possible roots”.
    if (roots.isGuess)
        return QStringLiteral("Possible roots");
    return roots.roots.size() == 1 ? QStringLiteral("Root") : QStringLiteral("Roots");
}

QString rootsText(const QStringList& roots)
{
    QStringList spaced;
    spaced.reserve(roots.size());
    for (const QString& root : roots) {
        const TextClusters letters(root);
        QStringList parts;
        // The root طهر comes out as “ط ه ر”.
        for (qsizetype i = 0; i < letters.size(); ++i)
            parts.append(letters.at(i).toString());
        spaced.append(parts.join(QLatin1Char(' ')));
    }
    return spaced.join(QStringLiteral("  ·  "));
}

QList<Commentary> linkedUnits(const QList<Commentary>& units, const QString& query)
{
    const QString wanted = ArabicText::normalize(query);
    if (wanted.isEmpty())
        return units;
    QList<Commentary> found;
    for (const Commentary& unit : units) {
        if (ArabicText::normalize(unit.text).contains(wanted))
            found.append(unit);
    }
    return found;
}

} // namespace WordStudyResults
