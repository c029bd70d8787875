/*
 * Works out which unit of a scrolled pane is being read. Rows are tagged with mark(), find()
 * collects the tagged ones, frames() measures those that are shown, and chooseReadingUnit() picks
 * among the frames. The list from find() can be kept between calls, as its pointers turn null when
 * a row is deleted and frames() skips those.
 */
#include "reader/ReadingPosition.h"

#include <QScrollArea>
#include <QVariant>
#include <QWidget>

namespace {
constexpr char unitProperty[] = "sorvikUnitID";
}

std::optional<qint64> chooseReadingUnit(const QList<RowFrame>& frames, std::optional<qint64> current)
{
    const RowFrame* reached = nullptr;
    const RowFrame* topmost = nullptr;
    for (const RowFrame& frame : frames) {
        if (frame.bottom <= 0)
            continue;
        // With the line at 24, visible rows with tops at -300, 10 and 200 give the one at 10. If
        // the tops are 60 and 400, none has reached the line and the one at 60 is taken below.
        if (frame.top <= readingLine && (!reached || frame.top > reached->top))
            reached = &frame;
        if (!topmost || frame.top < topmost->top)
            topmost = &frame;
    }
    if (reached)
        return reached->unitID;
    if (topmost)
        return topmost->unitID;
    return current;
}

namespace UnitRows {

void mark(QWidget* row, qint64 unitID) { row->setProperty(unitProperty, unitID); }

std::optional<qint64> unitID(const QWidget* row)
{
    const QVariant value = row->property(unitProperty);
    // An unmarked widget has no such property, so 0 remains usable as an id.
    if (!value.isValid())
        return std::nullopt;
    return value.toLongLong();
}

QList<QPointer<QWidget>> find(const QScrollArea& area)
{
    QList<QPointer<QWidget>> rows;
    QWidget* content = area.widget();
    if (!content)
        return rows;
    // Rows hold no rows: their insides, most of a pane's widgets, are not searched.
    QList<QWidget*> pending{content};
    while (!pending.isEmpty()) {
        QWidget* widget = pending.takeLast();
        if (unitID(widget)) {
            rows.append(widget);
            continue;
        }
        for (QObject* child : widget->children())
            if (child->isWidgetType())
                pending.append(static_cast<QWidget*>(child));
    }
    return rows;
}

bool isShown(const QScrollArea& area, const QWidget* row)
{
    const QWidget* content = area.widget();
    // isVisibleTo() looks at the widgets below its argument, so the content itself is asked
    // through isHidden().
    return row && content && (row == content ? !row->isHidden() : row->isVisibleTo(content));
}

QList<RowFrame> frames(const QScrollArea& area, const QList<QPointer<QWidget>>& rows)
{
    QList<RowFrame> result;
    result.reserve(rows.size());
    QWidget* viewport = area.viewport();
    for (const QPointer<QWidget>& row : rows) {
        if (!isShown(area, row))
            continue;
        const auto id = unitID(row);
        if (!id)
            continue;
        const int top = row->mapTo(viewport, QPoint(0, 0)).y();
        result.append(RowFrame{*id, double(top), double(top + row->height())});
    }
    return result;
}

} // namespace UnitRows
