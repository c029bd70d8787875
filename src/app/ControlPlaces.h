#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QStringList>

// For the whole-program tests, which click controls on a real X server:
// with TALVERA_SORVIK_PRINT_PLACES set to object names (comma-separated),
// each such control prints "place NAME X Y" on standard error, its centre in
// its window, when it is painted somewhere it was not painted before (a
// control is painted once laid out, wherever its ancestors moved it). The
// tests read where the program put a control instead of assuming where the
// form lays it out.
class ControlPlaces : public QObject {
public:
    // Watches the application's widgets when the variable is set; otherwise does nothing.
    static void installIfAsked();

private:
    explicit ControlPlaces(QStringList names);
    bool eventFilter(QObject* watched, QEvent* event) override;

    const QStringList m_names;
    QHash<const QObject*, QPoint> m_printed;
};
