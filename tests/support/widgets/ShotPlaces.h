#pragma once

#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// For a screenshot test that checks where the parts of the picture lie: the
// widget is shown off screen as takeScreenshots shows it (at the size given,
// else at its size hint) and its events let run, so that its layout is the
// picture's; then the parts are measured.
void showForShot(QWidget& widget, QSize size = {});

// Where each visible widget inside this one that has an object name lies, in
// this one's pixels; of several with one name, the last found.
QHash<QString, QRect> namedPlaces(const QWidget& widget);
