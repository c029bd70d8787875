/*
 * Lays a widget out off screen and measures where its named parts lie. Call showForShot() first:
 * namedPlaces() skips parts that are not visible, and a part is visible only when its ancestors
 * are shown too.
 */
#include "support/widgets/ShotPlaces.h"

#include <QCoreApplication>
#include <QWidget>

void showForShot(QWidget& widget, QSize size)
{
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    if (size.isValid())
        widget.resize(size);
    else
        widget.adjustSize();
    widget.show();
    QCoreApplication::processEvents();
}

QHash<QString, QRect> namedPlaces(const QWidget& widget)
{
    QHash<QString, QRect> places;
    for (const QWidget* part : widget.findChildren<QWidget*>()) {
        if (!part->objectName().isEmpty() && part->isVisible())
            places.insert(part->objectName(), QRect(part->mapTo(&widget, QPoint(0, 0)), part->size()));
    }
    return places;
}
