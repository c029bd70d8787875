/*
 * Animates a scroll area to a unit's row once the store names a new unit for this pane. The unit
 * is held in m_waiting and tried in a later turn of the event loop; while its row is missing,
 * resize and layout events bring further tries. The first try that finds the row clears m_waiting,
 * so later layout changes don't move the reader again.
 */
#include "reader/FocusedUnitScroller.h"

#include "reader/ReadingPosition.h"
#include "state/StudyStore.h"

#include <QEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {
constexpr int animationMilliseconds = 250;

std::optional<qint64> entry(const StudyStore::PaneUnits& units, const QString& pane)
{
    const auto found = units.constFind(pane);
    return found == units.cend() ? std::nullopt : std::optional<qint64>(*found);
}
} // namespace

// m_lastSeen is looked up with m_pane because the parameter has been moved from by then; m_pane
// must stay declared before it.
FocusedUnitScroller::FocusedUnitScroller(QScrollArea* area, QString pane, StudyStore& store, Placement placement)
    : QObject(area), m_area(area), m_viewport(area->viewport()), m_pane(std::move(pane)), m_store(store), m_placement(placement),
      m_lastSeen(entry(store.focusedUnits(), m_pane))
{
    // The signal names no pane: each pane compares its own entry.
    connect(&store, &StudyStore::focusedUnitsChanged, this, &FocusedUnitScroller::focusedUnitsChanged);
    m_viewport->installEventFilter(this);
    if (QWidget* content = area->widget())
        content->installEventFilter(this);
}

void FocusedUnitScroller::focusedUnitsChanged()
{
    const std::optional<qint64> now = entry(m_store.focusedUnits(), m_pane);
    if (now == m_lastSeen)
        return;
    m_lastSeen = now;
    // A newer unit replaces one still waiting, and an entry that has gone cancels the wait.
    m_waiting = now;
    if (!now)
        return;
    // The pane's rows are rebuilt by the same change (a step shows its page
    // instead of the linked units): scroll once they are laid out.
    QMetaObject::invokeMethod(this, &FocusedUnitScroller::scrollToWaiting, Qt::QueuedConnection);
}

bool FocusedUnitScroller::eventFilter(QObject* watched, QEvent* event)
{
    // A new content widget of the viewport is watched as well.
    if (watched == m_viewport && event->type() == QEvent::ChildAdded) {
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            child->installEventFilter(this);
    }
    // Queued because a filter sees the event before the widget handles it, when the rows may still
    // have their old places.
    if (m_waiting && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        QMetaObject::invokeMethod(this, &FocusedUnitScroller::scrollToWaiting, Qt::QueuedConnection);
    return false;
}

std::optional<int> FocusedUnitScroller::targetValue(qint64 unitID) const
{
    for (const QPointer<QWidget>& row : UnitRows::find(*m_area)) {
        if (!UnitRows::isShown(*m_area, row) || UnitRows::unitID(row) != unitID)
            continue;
        const QScrollBar* bar = m_area->verticalScrollBar();
        const int top = row->mapTo(m_area->viewport(), QPoint(0, 0)).y();
        // top is measured from the visible edge, so the scroll value is added: at 300, a row 120
        // down gives 420. Centring a row 200 high in a viewport of 600 adds (200 - 600) / 2,
        // giving 220.
        int target = bar->value() + top;
        if (m_placement == Placement::centre)
            target += (row->height() - m_area->viewport()->height()) / 2;
        return std::clamp(target, bar->minimum(), bar->maximum());
    }
    return std::nullopt;
}

void FocusedUnitScroller::scrollToWaiting()
{
    if (!m_waiting)
        return;
    const std::optional<int> target = targetValue(*m_waiting);
    if (!target)
        return;
    m_waiting.reset();
    // Two animations would pull the same bar to different values. The new one has no start value,
    // so it sets off from wherever the stopped one left the bar.
    if (m_animation)
        m_animation->stop();
    auto* animation = new QPropertyAnimation(m_area->verticalScrollBar(), "value", this);
    animation->setDuration(animationMilliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setEndValue(*target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    m_animation = animation;
}
