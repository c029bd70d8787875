#pragma once

#include <QFont>
#include <QList>
#include <QString>

// Where each UTF-16 position of a one-line text stands when it is laid out in
// a paragraph of the given direction, as a label of that direction draws it:
// the x of the caret before it. Tells whether bidi ordering kept a run in the
// order a reader expects.
QList<qreal> caretPositions(const QString& line, const QFont& font, Qt::LayoutDirection direction);

// Whether a text shortened for its room kept the beginning of the whole and
// gave up its end to "…" (the direction marks around a cut are not counted).
bool cutAtItsEnd(const QString& shown, const QString& whole);

// The letters (grapheme clusters) a shown text keeps of its whole, leaving out
// "…", spaces and the invisible marks around a cut.
int shownLetters(const QString& shown);
