#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// How the pinned panes share the width: one weight per pane id, 1.0 for a
// pane without one, kept for every pane ever shown so that a pane unpinned
// and pinned again gets its width back.
namespace PaneWeights {

using Map = QHash<QString, double>;

inline const QString key = QStringLiteral("commentaryPaneWeights");
// The narrowest a drag makes a pane, unless the pair is narrower than twice this.
inline constexpr double minimumWidth = 220;

// The stored map. Anything but a map of positive finite numbers is ignored as
// a whole: one bad value would break every pane's width, not only its own.
Map read(const QVariant& stored);
QVariant stored(const Map& weights);

double weight(const Map& weights, const QString& id);

struct Layout {
    // Pane widths, left to right; each divider between two takes 1 pixel.
    QList<int> widths;
    // How many pixels one unit of weight takes.
    double pointsPerWeight = 0;
};

// Splits `width` among the panes by weight, none narrower than `minimum`
// while the width has room for that (else all equally narrow): a pane whose
// share falls below it gets the minimum, the others share the rest by weight.
// The weights themselves are kept, so a wider window gives the shares back.
// The edges are rounded from their running sums, so the panes always fill
// exactly what the dividers leave. `pointsPerWeight` is what one unit of
// weight takes among the panes above the minimum.
Layout layOut(const Map& weights, const QStringList& ids, int width, double minimum = 0);

// The narrowest row that gives `count` panes `minimum` each, dividers included.
int leastWidth(qsizetype count, double minimum = minimumWidth);

// The left weight after moving the divider `moved` pixels to the right from
// where a drag between weights `left` and `right` began; the pair keeps its sum.
double draggedLeft(double left, double right, double moved, double pointsPerWeight);

} // namespace PaneWeights
