#pragma once

#include "library/TextRange.h"

#include <QList>
#include <QString>
#include <QStringList>

// Finds matn wording inside commentary text: the runs a unit repeats verbatim
// from the open passage, the quotations a commentator marks whose words match
// the passage, the lemmas a gloss takes up, and where those lemmas first occur.
// Pure functions of their arguments, safe on any thread. Every range is in
// UTF-16 code units of the text it was given and starts and ends on grapheme
// cluster boundaries.
namespace MatnHighlighter {

// The stretches of a commentary unit's text that quote the passage, sorted by
// start and merged so that no two overlap or touch. Some quotation markers are
// read only for the commentary that uses them, named by sourceID (empty: none).
QList<TextRange> ranges(const QString& text, const QString& matn, const QString& sourceID = QString());

// The lemmas of a gloss unit: what follows "قوله" or "قول المصنف" inside round
// or square brackets, sorted by start.
QList<TextRange> glossLemmas(const QString& text);

// For each lemma that occurs in the text, the range of its first occurrence,
// sorted by start; nothing is merged. A trailing "الخ" or "اه" is ignored.
QList<TextRange> firstOccurrences(const QStringList& lemmas, const QString& text);

} // namespace MatnHighlighter
