#pragma once

#include "library/TextRange.h"

#include <QString>

// Where a word of a text begins and ends, for the word a reader's actions
// take: letters and digits with the marks they carry, never the punctuation,
// quotation marks, brackets or blanks beside them.
namespace WordBounds {

// The range without what stands at either end and is not part of a word
// (blanks, punctuation, symbols, with any mark riding on them). Marks on the
// word's own letters stay, at its end too; a tatweel is a letter. Empty when
// nothing of a word is left.
TextRange trimmed(const QString& text, const TextRange& range);

// The word at an insertion point of the text, by the text's word boundaries
// and trimmed as above: the word the point is in or at the start of, else the
// word that ends at it (a click on the far half of a word's last letter, or on
// the punctuation after it). Empty, at the clamped index, where there is none.
TextRange wordAt(const QString& text, qsizetype index);

} // namespace WordBounds
