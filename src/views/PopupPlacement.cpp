#include "views/PopupPlacement.h"

#include <QCursor>
#include <QMenu>
#include <QWidget>

#include <algorithm>

QRect popupRect(const QRect& anchor, const QSize& size, const QRect& bounds, Qt::Alignment horizontal, int gap)
{
    int x = anchor.left();
    if (horizontal & Qt::AlignRight)
        x = anchor.right() + 1 - size.width();
    else if (horizontal & Qt::AlignHCenter)
        x = anchor.center().x() + 1 - size.width() / 2;

    const int below = anchor.bottom() + 1 + gap;
    const int above = anchor.top() - gap - size.height();
    const int roomBelow = bounds.bottom() + 1 - below;
    const int roomAbove = anchor.top() - gap - bounds.top();
    int y = below;
    if (roomBelow < size.height() && (roomAbove >= size.height() || roomAbove > roomBelow))
        y = above;

    // Inside the bounds; the top-left corner wins when it cannot fit at all.
    x = std::max(bounds.left(), std::min(x, bounds.right() + 1 - size.width()));
    y = std::max(bounds.top(), std::min(y, bounds.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

void placePopup(QWidget* popup, const QWidget* anchor, const QRect& anchorRect)
{
    const QWidget* window = anchor->window();
    const QRect global(anchor->mapToGlobal(anchorRect.topLeft()), anchorRect.size());
    const Qt::Alignment leading = anchor->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
    popup->setGeometry(popupRect(global, popup->size(), window->geometry(), leading));
}

void popUpInsideWindow(QMenu* menu, const QWidget* owner, const QPoint& globalPosition)
{
    const QRect window = owner->window()->geometry();
    const QSize size = menu->sizeHint();
    // Opened at the pointer, a right-to-left menu hangs to the left of it.
    const bool atPointer = (QCursor::pos() - globalPosition).manhattanLength() <= 6;
    const bool leftward = menu->isRightToLeft() && atPointer;
    QRect wanted(leftward ? globalPosition - QPoint(size.width(), 0) : globalPosition, size);
    QRect inside = wanted;
    if (inside.right() > window.right())
        inside.moveRight(std::min(inside.right(), globalPosition.x()));
    if (inside.bottom() > window.bottom())
        inside.moveBottom(globalPosition.y());
    inside.moveLeft(std::max(window.left(), std::min(inside.left(), window.right() + 1 - size.width())));
    inside.moveTop(std::max(window.top(), std::min(inside.top(), window.bottom() + 1 - size.height())));
    // A point moved off the pointer is the menu's top-left corner in either direction.
    menu->popup(inside == wanted ? globalPosition : inside.topLeft());
}
