/*
 * Examines text as a reader sees it: caretPositions() lays a line out without a widget, and the
 * other two judge from a shortened string what it kept.
 */
#include "support/widgets/TextPlacement.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

QList<qreal> caretPositions(const QString& line, const QFont& font, Qt::LayoutDirection direction)
{
    QTextLayout layout(line, font);
    QTextOption option;
    option.setTextDirection(direction);
    // Only one line is created below, so text that wrapped would be left out of it.
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine laidOut = layout.createLine();
    layout.endLayout();
    QList<qreal> positions;
    positions.reserve(line.size());
    // One x per UTF-16 unit, so "abc" gives three; the caret after the last is not included.
    for (int i = 0; i < line.size(); ++i)
        positions.append(laidOut.cursorToX(i));
    return positions;
}

bool cutAtItsEnd(const QString& shown, const QString& whole)
{
    // For "Wat…" of "Water" the cut is 3 and "Wat" is compared. Without an ellipsis it is -1,
    // which the return rejects.
    const qsizetype cut = shown.indexOf(QChar(0x2026));
    QString kept = shown.left(cut);
    for (const char16_t mark : {u'\u200D', u'\u200E', u'\u200F'})
        kept.remove(QChar(mark));
    return cut >= 0 && whole.startsWith(kept);
}

int shownLetters(const QString& shown)
{
    QString kept = shown;
    kept.removeIf([](QChar c) { return c == QChar(0x2026) || c.isSpace() || c.category() == QChar::Other_Format; });
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, kept);
    int letters = 0;
    // Each boundary after the start closes one cluster, so a letter with its combining marks
    // counts once; -1 ends the loop.
    while (graphemes.toNextBoundary() > 0)
        ++letters;
    return letters;
}
