#include "views/PopupPlacement.h"

#include <QCursor>
#include <QGuiApplication>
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
    // A menu reads in the interface's direction, also one opened over a text
    // whose direction is fixed (the Arabic text views in English), and hangs
    // from its point toward the interface's trailing side: to the left of it
    // in Arabic, at the pointer as below a double-clicked word.
    menu->setLayoutDirection(QGuiApplication::layoutDirection());
    const QRect window = owner->window()->geometry();
    const QSize size = menu->sizeHint();
    const bool leftward = menu->isRightToLeft();
    QRect wanted(leftward ? globalPosition - QPoint(size.width(), 0) : globalPosition, size);
    QRect inside = wanted;
    if (inside.right() > window.right())
        inside.moveRight(std::min(inside.right(), globalPosition.x()));
    if (inside.bottom() > window.bottom())
        inside.moveBottom(globalPosition.y());
    inside.moveLeft(std::max(window.left(), std::min(inside.left(), window.right() + 1 - size.width())));
    inside.moveTop(std::max(window.top(), std::min(inside.top(), window.bottom() + 1 - size.height())));
    // Qt itself hangs a right-to-left menu to the left only of the pointer; any
    // other point is handed over as the menu's top-left corner.
    const bool atPointer = (QCursor::pos() - globalPosition).manhattanLength() <= 6;
    menu->popup(inside == wanted && (!leftward || atPointer) ? globalPosition : inside.topLeft());
}
