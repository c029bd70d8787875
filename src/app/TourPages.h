#pragma once

#include <QList>
#include <QString>

// One page of the welcome tour.
struct TourPage {
    QString symbol;
    QString title;
    QString body;

    bool operator==(const TourPage&) const = default;
};

// The six pages of the tour in the current interface language. The first
// page speaks of meaning search only where its index ships; the third names
// the edition's own pairs of commentary and gloss where it has them.
QList<TourPage> tourPages(bool meaningSearchAvailable, const QString& editionID);
