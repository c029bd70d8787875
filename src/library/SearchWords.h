#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Words as the searches see them: the runs between single blanks of a text that
// ArabicText::normalize produced, compared whole and measured in characters
// (grapheme clusters), never in UTF-16 code units.
namespace SearchWords {

QStringList split(const QString& normalized);

qsizetype characterCount(QStringView text);

// The characters of the text, one string per grapheme cluster.
QStringList characters(QStringView text);

// The share of a short query's distinct words that a text must hold: all of
// them when there are fewer than three, else two thirds.
double neededShare(qsizetype distinctWords);

// Whether the query's last word, which may still be being typed, also matches
// the start of a longer word: only from two characters on.
bool matchesAsPrefix(QStringView lastWord);

} // namespace SearchWords
