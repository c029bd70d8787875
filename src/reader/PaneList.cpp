/*
 * Works on plain lists of pane ids that go from stored text through read(), then through edits
 * that return changed copies, and back to text through join().
 */
#include "reader/PaneList.h"

namespace PaneList {

QStringList read(const QString& raw, const QStringList& order)
{
    QStringList panes;
    for (const QString& piece : raw.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (order.contains(piece))
            panes.append(piece);
    if (panes.isEmpty() && !order.isEmpty())
        panes.append(order.first());
    return panes;
}

QStringList unpinned(const QStringList& panes, const QStringList& order)
{
    QStringList result;
    for (const QString& id : order)
        if (!panes.contains(id))
            result.append(id);
    return result;
}

QString join(const QStringList& panes) { return panes.join(QLatin1Char(',')); }

// An id already in the list is not looked for, so pinning it again leaves it there twice.
QStringList pin(const QStringList& panes, const QString& id) { return QStringList{id} + panes; }

QStringList unpin(const QStringList& panes, const QString& id)
{
    QStringList result = panes;
    result.removeAll(id);
    return result;
}

QStringList swap(const QStringList& panes, const QString& a, const QString& b)
{
    QStringList result;
    // Both ids are tested in one pass: a, b, c becomes b, a, c, where two replacing passes would
    // give a, a, c.
    for (const QString& id : panes)
        result.append(id == a ? b : id == b ? a : id);
    return result;
}

QStringList makeFirst(const QStringList& panes, const QString& id)
{
    QStringList result{id};
    // The old first pane is replaced, not moved down: a, b, c with c made first gives c, b.
    for (const QString& other : panes.mid(1))
        if (other != id)
            result.append(other);
    return result;
}

} // namespace PaneList
