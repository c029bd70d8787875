/*
 * Watches a scroll area's paint events and colours the strip beside its viewport, one band for
 * each visible Paper directly inside the scrolled widget. The filter returns false throughout, so
 * the area still handles its own painting.
 */
#include "reader/PaperGutter.h"

#include "reader/Paper.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

PaperGutter::PaperGutter(QAbstractScrollArea* area) : QObject(area), m_area(area)
{
    area->installEventFilter(this);
}

bool PaperGutter::eventFilter(QObject* watched, QEvent* event)
{
    const auto* area = qobject_cast<QScrollArea*>(m_area);
    if (watched != m_area || event->type() != QEvent::Paint || !area || !area->widget())
        return false;
    // The bar's container: its place is kept whether or not the bar is drawn.
    const QWidget* bar = m_area->verticalScrollBar()->parentWidget();
    const QRect strip = bar && bar != m_area ? bar->geometry() : QRect();
    if (strip.isEmpty())
        return false;
    QPainter painter(m_area);
    for (const Paper* paper : area->widget()->findChildren<Paper*>(Qt::FindDirectChildrenOnly)) {
        if (!paper->isVisible())
            continue;
        // Mapping into the area includes the scroll offset, so top can be negative; the
        // intersection cuts each band to the strip.
        const int top = paper->mapTo(m_area, QPoint(0, 0)).y();
        painter.fillRect(QRect(strip.left(), top, strip.width(), paper->height()).intersected(strip), paper->colour());
    }
    return false;
}
