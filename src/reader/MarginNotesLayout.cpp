/*
 * Stacks cards in a column, each level with its anchor where there is room and pushed down where
 * there is not. marginFrames() does the arithmetic from zero; the layout measures its items, asks
 * for the frames, and uses them both for its height and for placing the items.
 */
#include "reader/MarginNotesLayout.h"

#include <QWidget>

#include <cmath>

namespace {
constexpr int cardGap = 6;
}

QList<QRect> marginFrames(const QList<int>& heights, const QList<qreal>& anchors, int width)
{
    QList<QRect> frames;
    frames.reserve(heights.size());
    int next = 0;
    for (qsizetype i = 0; i < heights.size(); ++i) {
        const int anchor = i < anchors.size() ? int(std::lround(anchors[i])) : 0;
        // With heights 40 and 30 and anchors 10 and 20, the first card starts at 10 and next
        // becomes 56, so the second starts at 56 instead of 20.
        const int top = std::max(anchor, next);
        frames.append(QRect(0, top, width, heights[i]));
        next = top + heights[i] + cardGap;
    }
    return frames;
}

MarginNotesLayout::MarginNotesLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

MarginNotesLayout::~MarginNotesLayout()
{
    // A layout owns its items, so they are freed here.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void MarginNotesLayout::setAnchors(const QList<qreal>& anchors)
{
    if (anchors == m_anchors)
        return;
    m_anchors = anchors;
    invalidate();
}

void MarginNotesLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* MarginNotesLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QList<QRect> MarginNotesLayout::frames(int width) const
{
    QList<int> heights;
    for (QLayoutItem* item : m_items)
        heights.append(item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height());
    return marginFrames(heights, m_anchors, width);
}

int MarginNotesLayout::heightForWidth(int width) const
{
    const QList<QRect> placed = frames(width);
    // QRect::bottom() is the last row inside the rectangle: a card at 56 of height 30 ends at 85,
    // which makes the height 86.
    return placed.isEmpty() ? 0 : placed.last().bottom() + 1;
}

QSize MarginNotesLayout::sizeHint() const { return {defaultWidth, heightForWidth(defaultWidth)}; }

void MarginNotesLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QList<QRect> placed = frames(rect.width());
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_items[i]->setGeometry(placed[i].translated(rect.topLeft()));
}
