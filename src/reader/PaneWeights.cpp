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

Layout layOut(const Map& weights, const QStringList& ids, int width)
{
    Layout layout;
    const qsizetype count = ids.size();
    if (count == 0)
        return layout;
    double sum = 0;
    for (const QString& id : ids)
        sum += weight(weights, id);
    const int available = std::max(width - int(count - 1), 1);
    layout.pointsPerWeight = available / sum;
    double running = 0;
    int edge = 0;
    for (const QString& id : ids) {
        running += weight(weights, id);
        const int next = int(std::lround(running * layout.pointsPerWeight));
        layout.widths.append(next - edge);
        edge = next;
    }
    return layout;
}

double draggedLeft(double left, double right, double moved, double pointsPerWeight)
{
    const double pair = left + right;
    const double smallest = std::min(pair * 0.5, minimumWidth / pointsPerWeight);
    return std::min(pair - smallest, std::max(smallest, left + moved / pointsPerWeight));
}

} // namespace PaneWeights
