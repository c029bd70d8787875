#pragma once

#include "state/AppAppearance.h"

#include <QColor>
#include <QList>
#include <QString>

#include <utility>

class QWidget;

// The contrast ratio of two opaque colours as the accessibility guidelines
// define it: from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& first, const QColor& second);

// How well what a widget shows stands out, read from its window as drawn (so
// a transparent field counts the fill behind it): the contrast between the
// colour most of its inside has (the ground) and the one farthest from it (the
// ink of its text). A few pixels at the edges are left out for its frame.
double inkContrast(QWidget* widget);

// A text field (a line edit or a plain-text edit) read as drawn: with the
// sample typed in, and empty, showing its prompt (1 when it has none). The
// field loses the focus, so its cursor is not taken for ink.
struct FieldContrast {
    double text = 1;
    double prompt = 1;
};
FieldContrast fieldContrast(QWidget* field, const QString& sample = QStringLiteral("الماء water"));

// The appearance changes a user can make while a screen is shown, from the
// first to the second.
QList<std::pair<AppAppearance, AppAppearance>> appearanceSwitches();
