#pragma once

#include <QRect>
#include <Qt>

class QMenu;
class QWidget;

// Where a popup stands beside what it belongs to, the way a popover does: just
// below the anchor when it fits inside the bounds there, else just above it,
// else on the side with more room; then moved as little as needed to lie
// inside the bounds (at their top-left corner when it is larger than they are).
// Horizontally it lines up with the anchor's left or right edge, or its
// centre (absolute sides).
QRect popupRect(const QRect& anchor, const QSize& size, const QRect& bounds, Qt::Alignment horizontal, int gap = 4);

// Moves a top-level popup beside a rectangle of the anchor widget (in the
// anchor's coordinates), inside the anchor's window; lined up with the
// anchor's leading edge.
void placePopup(QWidget* popup, const QWidget* anchor, const QRect& anchorRect);

// Opens a menu at a point of the screen as QMenu::popup() does, but moved
// where needed to lie inside the window of the widget it belongs to: to the
// other side of the point at the window's right or bottom edge.
void popUpInsideWindow(QMenu* menu, const QWidget* owner, const QPoint& globalPosition);
