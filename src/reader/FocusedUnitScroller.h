#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QPropertyAnimation;
class QScrollArea;
class StudyStore;

// Scrolls a pane to the unit a step moved it to: whenever the pane's entry of
// the store's focusedUnits becomes another unit id, the unit's row is brought
// to the top of the pane (side by side) or its centre (the narrow column).
// The entry as it stands when the pane is made scrolls nothing, nor does the
// reading position.
class FocusedUnitScroller : public QObject {
    Q_OBJECT
public:
    enum class Placement { top, centre };

    FocusedUnitScroller(QScrollArea* area, QString pane, StudyStore& store, Placement placement);

    // The scroll value that brings the unit's row into place; none while the
    // pane holds no row of that unit.
    std::optional<int> targetValue(qint64 unitID) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusedUnitsChanged();
    // Scrolls to the waiting unit once its row is laid out.
    void scrollToWaiting();

    QScrollArea* m_area;
    // Kept apart from the area: the viewport's events still arrive while the
    // area itself is being destroyed, when it can no longer be asked.
    QWidget* m_viewport;
    QString m_pane;
    StudyStore& m_store;
    Placement m_placement;
    std::optional<qint64> m_lastSeen;
    // A unit asked for before its row was there: the pane rebuilds after a step.
    std::optional<qint64> m_waiting;
    QPointer<QPropertyAnimation> m_animation;
};
