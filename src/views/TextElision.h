#pragma once

#include <QString>

class QFontMetrics;

// Shortening a line of library text to a width. A text is cut at its own end
// (an Arabic title loses its left side, a Latin one its right), and the
// ellipsis keeps to that end whatever the direction of the line it is drawn
// in: the cut text carries a mark of its own direction at either end.
namespace TextElision {

// The text whole when it fits in the width, else its beginning and "…".
QString atEnd(const QString& text, const QFontMetrics& metrics, int width);

// Fewer letters than this before "…" ("ر…") tell the reader nothing.
inline constexpr int fewestLetters = 3;

// As atEnd, or nothing where fewer than fewestLetters of the text would be
// left: a symbol beside it then stands for it alone.
QString atEndLegibly(const QString& text, const QFontMetrics& metrics, int width);

// The least width in which atEndLegibly shows something of the text: its
// first letters and "…", or the whole text where it is no longer.
int legibleWidth(const QString& text, const QFontMetrics& metrics);

// "<title> <citation>" in the width: only the title gives way, the citation
// ("3:120") stays whole even when nothing of the title is left.
QString caption(const QString& title, const QString& citation, const QFontMetrics& metrics, int width);

} // namespace TextElision
