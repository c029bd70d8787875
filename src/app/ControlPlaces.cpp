/*
 * Filters the application's paint events and reports where the named widgets are.
 */
#include "app/ControlPlaces.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <utility>

void ControlPlaces::installIfAsked()
{
    const QStringList names = qEnvironmentVariable("TALVERA_SORVIK_PRINT_PLACES").split(u',', Qt::SkipEmptyParts);
    // The filter is a child of the application, which deletes it.
    if (!names.isEmpty())
        QCoreApplication::instance()->installEventFilter(new ControlPlaces(names));
}

ControlPlaces::ControlPlaces(QStringList names) : QObject(QCoreApplication::instance()), m_names(std::move(names)) {}

bool ControlPlaces::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType() && m_names.contains(watched->objectName())) {
        const auto* widget = static_cast<QWidget*>(watched);
        // A 100 by 40 control at (10, 20) prints 59 39, as QRect rounds its centre down.
        const QPoint centre = widget->mapTo(widget->window(), widget->rect().center());
        const auto printed = m_printed.constFind(watched);
        // Only the last centre is kept, so repaints in place stay silent.
        if (printed == m_printed.cend() || *printed != centre) {
            m_printed.insert(watched, centre);
            std::fprintf(stderr, "place %s %d %d\n", qPrintable(watched->objectName()), centre.x(), centre.y());
            std::fflush(stderr);
        }
    }
    // Events are only observed, and go on to their widgets.
    return false;
}
