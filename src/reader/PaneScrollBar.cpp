/*
 * Paints the bar in two steps, the arrows through the style and then the handle as flat
 * rectangles, at the place the style computes for it.
 */
#include "reader/PaneScrollBar.h"

#include <QPainter>
#include <QStyleOptionSlider>

PaneScrollBar::PaneScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

void PaneScrollBar::paintEvent(QPaintEvent*)
{
    if (maximum() <= minimum())
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    if (isSliderDown())
        option.state |= QStyle::State_Sunken;
    QPainter painter(this);
    // The arrows are small: the style draws them.
    option.subControls = QStyle::SC_ScrollBarAddLine | QStyle::SC_ScrollBarSubLine;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);

    // Opaque plain rectangles only: the paint engine fills them at once.
    const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // A bar too short for a handle may get an empty rectangle from the style, and then only the
    // arrows show.
    if (handle.isEmpty())
        return;
    const QColor button = palette().color(QPalette::Button);
    const bool active = option.activeSubControls & QStyle::SC_ScrollBarSlider;
    const QColor fill = isSliderDown() ? button.darker(110)
                        : active && (option.state & QStyle::State_MouseOver) ? button.lighter(106)
                                                                             : button.lighter(104);
    const QColor edge = palette().color(QPalette::Window).darker(140);
    // The edge colour fills the whole handle and the second fill covers all but its outermost
    // pixel, which leaves a border: a handle of 14 × 100 keeps a middle of 12 × 98.
    painter.fillRect(handle, edge);
    painter.fillRect(handle.adjusted(1, 1, -1, -1), fill);
}
