#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

// The named text styles every screen draws its interface text in. Sizes are
// points of the original design, taken as device-independent pixels.
enum class TextStyle { title2, title3, headline, body, callout, caption, caption2 };

namespace TextStyles {

// The application font at the style's pixel size and weight.
QFont font(TextStyle style);

// A fixed-pitch font at the style's pixel size, for numbers whose digits line
// up from row to row (a page's volume:page, a slider's value).
QFont digitsFont(TextStyle style);

// The colour of secondary text (captions, value labels) in a palette.
QColor secondaryColor(const QPalette& palette);

// Sets the widget's font to the style and, when secondary, its text colour to
// the secondary colour; the colour follows later palette changes.
void apply(QWidget* widget, TextStyle style, bool secondary = false);

// Draws the widget's text in a colour of its own (a red error line): both
// text roles, as a label on a Base background draws with Text, elsewhere with
// WindowText.
void setTextColour(QWidget* widget, const QColor& colour);

} // namespace TextStyles
