/*
 * Turns pane weights into whole pixel widths, and pointer movement back into weights. Stored
 * settings are checked into a map, layOut yields the widths plus a scale of pixels per weight, and
 * draggedLeft needs that scale to convert a drag. The functions hold no state, so the caller keeps
 * the map and the scale between calls.
 */
#include "reader/PaneWeights.h"

#include <algorithm>
#include <cmath>

namespace PaneWeights {

namespace {

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

Map read(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap entries = stored.toMap();
    Map weights;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (!isNumber(it.value()))
            return {};
        const double value = it.value().toDouble();
        if (!std::isfinite(value) || value <= 0)
            return {};
        weights.insert(it.key(), value);
    }
    return weights;
}

QVariant stored(const Map& weights)
{
    QVariantMap entries;
    for (auto it = weights.cbegin(); it != weights.cend(); ++it)
        entries.insert(it.key(), it.value());
    return entries;
}

double weight(const Map& weights, const QString& id) { return weights.value(id, 1.0); }

Layout layOut(const Map& weights, const QStringList& ids, int width, double minimum)
{
    Layout layout;
    const qsizetype count = ids.size();
    if (count == 0)
        return layout;
    const int available = std::max(width - int(count - 1), 1);
    const double floor = std::min(minimum, double(available) / double(count));
    // Panes held at the floor, found until the shares of the rest all clear it.
    QList<bool> held(count, false);
    double free = 0;
    double rest = available;
    // Holding a pane leaves less for the others, so each round sums afresh. At width 802 and
    // minimum 220, weights 1, 1 and 6 share 800: the first two would get 100 each and are held,
    // leaving 360 for the third.
    for (bool changed = true; changed;) {
        changed = false;
        free = 0;
        rest = available;
        for (qsizetype i = 0; i < count; ++i) {
            if (held[i])
                rest -= floor;
            else
                free += weight(weights, ids[i]);
        }
        for (qsizetype i = 0; i < count; ++i) {
            if (!held[i] && weight(weights, ids[i]) * rest / free < floor) {
                held[i] = true;
                changed = true;
            }
        }
    }
    if (free > 0) {
        layout.pointsPerWeight = rest / free;
    } else {
        double sum = 0;
        for (const QString& id : ids)
            sum += weight(weights, id);
        layout.pointsPerWeight = available / sum;
    }
    double running = 0;
    int edge = 0;
    for (qsizetype i = 0; i < count; ++i) {
        running += held[i] ? floor : weight(weights, ids[i]) * layout.pointsPerWeight;
        // Three equal shares of 100 end at 33, 67 and 100, giving widths 33, 34 and 33.
        const int next = int(std::lround(running));
        layout.widths.append(next - edge);
        edge = next;
    }
    return layout;
}

int leastWidth(qsizetype count, double minimum)
{
    return count == 0 ? 0 : int(std::ceil(double(count) * minimum)) + int(count - 1);
}

double draggedLeft(double left, double right, double moved, double pointsPerWeight)
{
    const double pair = left + right;
    // At 400 pixels per weight the limit is 0.55, so weights 1 and 1 moved by 300 stop at 1.45,
    // not 1.75. A pair too narrow for two minimums ends up halved.
    const double smallest = std::min(pair * 0.5, minimumWidth / pointsPerWeight);
    return std::min(pair - smallest, std::max(smallest, left + moved / pointsPerWeight));
}

} // namespace PaneWeights
