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

} // namespace SearchWords
