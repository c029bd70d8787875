#pragma once

#include <QString>
#include <QStringList>

class TextClusters;

// The quotable spans of an evidence text, in order. A span runs to a
// separator from its 180th character on, to any whitespace from its 320th, or
// to the end of the text; it is trimmed, a remainder of at most two characters
// is joined to the span before it, and spans of at most two characters are
// dropped. Characters are grapheme clusters; CR LF is one character and only
// whitespace.
namespace ChatQuotations {

inline constexpr qsizetype separatorFrom = 180;
inline constexpr qsizetype whitespaceFrom = 320;

QStringList of(const QString& text);
QStringList of(const TextClusters& characters);

} // namespace ChatQuotations
