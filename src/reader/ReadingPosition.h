#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <QtGlobal>

#include <optional>

class QScrollArea;

// Where one unit's row stands, measured from the top of its pane's visible area.
struct RowFrame {
    qint64 unitID = 0;
    double top = 0;
    double bottom = 0;

    bool operator==(const RowFrame&) const = default;
};

// How far below the top of a pane a row's top may be and still count as read.
inline constexpr double readingLine = 24;

// The unit at the reading line: the last row whose top has passed it, else the
// topmost visible row. With no row on screen, the current unit stays.
std::optional<qint64> chooseReadingUnit(const QList<RowFrame>& frames, std::optional<qint64> current);

// The unit rows of a pane carry their unit id, so that the reading position
// and the scrolling to a unit find them wherever the pane's content puts them.
namespace UnitRows {
void mark(QWidget* row, qint64 unitID);
std::optional<qint64> unitID(const QWidget* row);
// Every marked row under the scroll area's content (none inside another), in no set order.
QList<QPointer<QWidget>> find(const QScrollArea& area);
// The row is shown in the scroll area's content: neither it nor a widget
// between them is hidden (a pane keeps the rows of earlier passages hidden).
bool isShown(const QScrollArea& area, const QWidget* row);
// The shown rows' frames in the scroll area's viewport.
QList<RowFrame> frames(const QScrollArea& area, const QList<QPointer<QWidget>>& rows);
} // namespace UnitRows
