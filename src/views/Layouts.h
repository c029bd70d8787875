#pragma once

#include <QString>
#include <Qt>

class QDialog;
class QFrame;
class QLabel;
class QLayout;
class QMargins;
class QPushButton;
class QWidget;

// Takes every item out of the layout; its widgets leave the widget tree at
// once (so a search of the children no longer finds them) and are deleted
// later, since an event of one of them may still be under way.
void clearLayout(QLayout* layout);

// Delivers the layout requests waiting for the widget and then for each of its
// ancestors below the window, in that order. Each widget answers a change of
// its content's size in a layout request of its own, one widget a turn of the
// event loop, and a paint in between shows the half-done layout (texts cut off,
// or lying in the old height): this lays the change out up to the window now.
void layOutUpwardNow(QWidget* widget);

// The interface's leading edge as an absolute alignment. Qt places a label's
// or paragraph's text by the direction of the text itself unless the
// alignment is absolute, so Arabic text would sit at the right of an English
// interface.
Qt::Alignment leadingEdge(Qt::LayoutDirection direction);

// Aligns a label's text by the direction of the text itself (its first
// letter): Arabic content at the right, English at the left, in either
// interface. For library and user text; interface labels keep to
// leadingEdge(). Keeps the label's vertical alignment.
void alignByOwnDirection(QLabel* label);

// A label that shows library or user text as it is: plain text, never rich.
QLabel* plainTextLabel(const QString& text, QWidget* parent = nullptr);

// A tooltip that shows the text as it is: Qt guesses rich text in tooltips,
// and a stored "<b>" would otherwise turn bold.
QString plainToolTip(const QString& text);

// Library text as the title of a menu item or button: its "&" is drawn, not
// taken as the mark of a shortcut letter.
QString menuText(QString text);

// A thin horizontal rule, faint in the text colour.
QFrame* horizontalDivider(QWidget* parent = nullptr);

// The widget inside margins of its own. A word-wrapped label's own contents
// margins are not kept in a right-to-left layout; a holder's are. Left and
// right are the leading and trailing edges, mirrored in a right-to-left layout.
QWidget* withMargins(QWidget* content, const QMargins& margins, QWidget* parent = nullptr);

// Lays a sheet out as its body over a row holding "Done", which accepts the
// sheet. Return inside the body presses nothing. Returns the button.
QPushButton* layOutSheetWithDone(QDialog* sheet, QWidget* body);
