/*
 * Sets panes side by side at widths worked out from a weight for each id, with a draggable line
 * between neighbours and a sideways scroll bar when the row does not fit. A divider reports how
 * far the mouse has gone, drag() turns that into new weights, and relayout() places the widgets by
 * them. The weights are written to Defaults when a drag ends or a double-click evens out a pair,
 * not at each step. drag() needs the scale of the last layout, so relayout() has to run before it;
 * the constructor sees to that.
 */
#include "reader/PaneSplit.h"

#include "reader/LiveResize.h"
#include "settings/AppLanguage.h"
#include "settings/Defaults.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace {
// The hit area reaches this far to either side of the one-pixel line.
constexpr int grabReach = 5;
}

// The line between two panes, with a transparent hit area around it that
// lies above both panes.
class PaneDivider : public QWidget {
public:
    PaneDivider(PaneSplit& split, qsizetype index) : QWidget(&split), m_split(split), m_index(index)
    {
        setCursor(Qt::SplitHCursor);
        setAccessibleName(L("Resize panels"));
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The divider is 11 px wide, 5 on either side of the line, so x = 5 falls on the one-pixel
        // gap relayout() leaves between the panes.
        painter.fillRect(QRect(grabReach, 0, 1, height()), palette().color(QPalette::Mid));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        // Taken on the screen, not in the divider, because the divider moves along with the drag
        // and a local x would shift under the pointer.
        m_pressX = event->globalPosition().x();
        m_dragging = false;
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_pressX)
            return;
        const double moved = event->globalPosition().x() - *m_pressX;
        // Less than a pixel of travel still counts as a click, so it stores nothing on release.
        // Once a drag has begun, a return to the start is passed on too.
        if (!m_dragging && std::abs(moved) < 1)
            return;
        m_dragging = true;
        m_split.drag(m_index, moved);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !m_pressX)
            return QWidget::mouseReleaseEvent(event);
        m_pressX.reset();
        if (std::exchange(m_dragging, false))
            m_split.endDrag();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mouseDoubleClickEvent(event);
        // Qt sends this event in place of the second press, so the press is recorded below as
        // well, and holding the button down can go on into a drag.
        m_split.equalise(m_index);
        // The double-click's own release ends no drag.
        m_pressX = event->globalPosition().x();
        m_dragging = false;
    }

private:
    PaneSplit& m_split;
    qsizetype m_index;
    std::optional<double> m_pressX;
    bool m_dragging = false;
};

PaneSplit::PaneSplit(Defaults& defaults, QStringList ids, const Content& content, QWidget* parent)
    : QWidget(parent), m_defaults(defaults), m_ids(std::move(ids)),
      m_weights(PaneWeights::read(defaults.value(PaneWeights::key))), m_sideScroll(new QScrollBar(Qt::Horizontal, this)),
      m_liveResize(new LiveResize(*this))
{
    // The panes keep their order in both languages; only their insides mirror.
    setLayoutDirection(Qt::LeftToRight);
    const Qt::LayoutDirection inside =
        AppLanguages::current() == AppLanguage::arabic ? Qt::RightToLeft : Qt::LeftToRight;
    for (const QString& id : m_ids) {
        QWidget* pane = content(id);
        // Becoming the parent also makes the split the owner, which deletes the pane with itself.
        pane->setParent(this);
        pane->setLayoutDirection(inside);
        m_panes.append(pane);
    }
    // Divider i stands between panes i and i + 1, so a single pane has none.
    for (qsizetype i = 0; i + 1 < m_ids.size(); ++i)
        m_dividers.append(new PaneDivider(*this, i));
    m_sideScroll->hide();
    connect(m_sideScroll, &QScrollBar::valueChanged, this, &PaneSplit::relayout);
    relayout();
}

PaneSplit::~PaneSplit() = default;

// Null for an index out of range.
QWidget* PaneSplit::divider(qsizetype index) const { return m_dividers.value(index); }

QSize PaneSplit::sizeHint() const
{
    // One pixel for each line between two panes.
    int width = int(m_ids.size()) - 1;
    int height = 0;
    for (const QWidget* pane : m_panes) {
        width += pane->sizeHint().width();
        height = std::max(height, pane->sizeHint().height());
    }
    return {width, height};
}

// One pixel for each pane and each line, so three panes give 5. The split can be made narrower
// than its row needs, and the scroll bar then reaches the rest.
QSize PaneSplit::minimumSizeHint() const { return {int(m_ids.size()) * 2 - 1, 0}; }

void PaneSplit::resizeEvent(QResizeEvent*) { relayout(); }

void PaneSplit::wheelEvent(QWheelEvent* event)
{
    // A sideways turn over a pane, which scrolls only up and down, moves the row.
    if (m_sideScroll->isVisible())
        QApplication::sendEvent(m_sideScroll, event);
    else
        QWidget::wheelEvent(event);
}

void PaneSplit::relayout()
{
    const int least = PaneWeights::leastWidth(m_ids.size());
    // The row never gets narrower than its least width. If that is 700 in a split of 500, the
    // panes are laid out over 700 and the bar runs from 0 to 200.
    const int rowWidth = std::max(width(), least);
    const bool scrolls = rowWidth > width();
    const int barHeight = scrolls ? m_sideScroll->sizeHint().height() : 0;
    if (scrolls) {
        // A smaller range can pull the bar's value down, and the signal for that would call
        // relayout() again from within itself. The corrected value is read further down.
        const QSignalBlocker quiet(m_sideScroll);
        m_sideScroll->setRange(0, rowWidth - width());
        m_sideScroll->setPageStep(width());
        m_sideScroll->setSingleStep(20);
        m_sideScroll->setGeometry(0, height() - barHeight, width(), barHeight);
        m_sideScroll->raise();
    }
    m_sideScroll->setVisible(scrolls);
    const int paneHeight = std::max(0, height() - barHeight);
    m_layout = PaneWeights::layOut(m_weights, m_ids, rowWidth, PaneWeights::minimumWidth);
    // A hidden bar may still hold the value of a narrower time, which must not shift a row that
    // fits.
    int x = scrolls ? -m_sideScroll->value() : 0;
    for (qsizetype i = 0; i < m_panes.size(); ++i) {
        const int paneWidth = m_layout.widths.value(i);
        m_panes[i]->setGeometry(x, 0, paneWidth, paneHeight);
        x += paneWidth;
        if (i < m_dividers.size()) {
            // With the pane's right edge at 300, the divider covers 295 to 305, the line is drawn
            // at 300 and the next pane starts at 301.
            m_dividers[i]->setGeometry(x - grabReach, 0, 2 * grabReach + 1, paneHeight);
            m_dividers[i]->raise();
            x += 1;
        }
    }
}

void PaneSplit::drag(qsizetype index, double moved)
{
    const QString& left = m_ids.at(index);
    const QString& right = m_ids.at(index + 1);
    // The travel is counted from the press, not from the last move, so it has to be applied to the
    // weights the drag began with. They are kept until endDrag().
    if (!m_dragStart)
        m_dragStart = std::pair(PaneWeights::weight(m_weights, left), PaneWeights::weight(m_weights, right));
    const auto [l, r] = *m_dragStart;
    const double newLeft = PaneWeights::draggedLeft(l, r, moved, m_layout.pointsPerWeight);
    m_weights.insert(left, newLeft);
    // The right pane gets what the left one gives up: from 1 and 1, a new left of 1.3 leaves 0.7.
    m_weights.insert(right, l + r - newLeft);
    m_liveResize->step();
    relayout();
}

void PaneSplit::endDrag()
{
    m_dragStart.reset();
    m_liveResize->end();
    store();
}

void PaneSplit::equalise(qsizetype index)
{
    const QString& left = m_ids.at(index);
    const QString& right = m_ids.at(index + 1);
    // Weights of 1.5 and 0.5 both become 1, so the pair keeps its share of the row.
    const double mean = (PaneWeights::weight(m_weights, left) + PaneWeights::weight(m_weights, right)) / 2;
    m_weights.insert(left, mean);
    m_weights.insert(right, mean);
    relayout();
    store();
}

// The map is handed over whole, not cut down to m_ids, so a weight read for a source not on show
// is not dropped here.
void PaneSplit::store() { m_defaults.setValue(PaneWeights::key, PaneWeights::stored(m_weights)); }
