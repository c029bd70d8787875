/*
 * Gathers signals from the scroll bar and events from the viewport and the content into
 * schedule(), which queues track(). That pass finds the rows again if they were marked stale,
 * measures them and compares the result with the stored unit. m_rowsKnown says whether m_rows
 * still holds, m_scheduled whether a pass is waiting.
 */
#include "reader/ReadingPositionTracker.h"

#include "reader/ReadingPosition.h"
#include "state/StudyStore.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

ReadingPositionTracker::ReadingPositionTracker(QScrollArea* area, QString pane, StudyStore& store)
    : QObject(area), m_area(area), m_pane(std::move(pane)), m_store(store)
{
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReadingPositionTracker::schedule);
    area->viewport()->installEventFilter(this);
    watchContent();
    schedule();
}

void ReadingPositionTracker::watchContent()
{
    QWidget* content = m_area->widget();
    // track() calls this on each pass; without the early return the rows would be searched for
    // every time.
    if (content == m_content)
        return;
    if (m_content)
        m_content->removeEventFilter(this);
    m_content = content;
    if (content)
        content->installEventFilter(this);
    m_rowsKnown = false;
}

bool ReadingPositionTracker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
    case QEvent::LayoutRequest:
        // The content's own children came or went: rows are looked up again.
        if (watched == m_content)
            m_rowsKnown = false;
        schedule();
        break;
    case QEvent::Resize:
        // Rows added deeper down show as the content growing.
        if (watched == m_content)
            m_rowsKnown = false;
        schedule();
        break;
    case QEvent::Show:
        schedule();
        break;
    default:
        break;
    }
    // The event goes on to its widget, which still has to handle it.
    return false;
}

void ReadingPositionTracker::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    // The filter runs before the widget handles the event, so measuring at once could read rows
    // not yet laid out again.
    QMetaObject::invokeMethod(this, &ReadingPositionTracker::track, Qt::QueuedConnection);
}

void ReadingPositionTracker::track()
{
    // Cleared first, so that a change made during this pass can queue another.
    m_scheduled = false;
    watchContent();
    if (!m_rowsKnown) {
        m_rows = UnitRows::find(*m_area);
        m_rowsKnown = true;
    }
    const StudyStore::PaneUnits units = m_store.readingUnits();
    const auto stored = units.constFind(m_pane);
    const std::optional<qint64> current =
        stored == units.cend() ? std::nullopt : std::optional<qint64>(*stored);
    const std::optional<qint64> chosen = chooseReadingUnit(UnitRows::frames(*m_area, m_rows), current);
    if (!chosen || chosen == current)
        return;
    // The copy carries over the other panes' entries, since the setter is given the whole map.
    StudyStore::PaneUnits changed = units;
    changed.insert(m_pane, *chosen);
    m_store.setReadingUnits(changed);
}
