#pragma once

#include "reader/PaneWeights.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class Defaults;
class LiveResize;
class PaneDivider;
class QScrollBar;

// The pinned panes side by side, always in id order from left to right; the
// inside of each pane follows the interface language. The width is shared by
// the stored weights, and the divider between two neighbours moves their share
// (written on release) or, double-clicked, makes them equal. No pane is
// narrower than the minimum: where the row has no room for all of them at it,
// the panes keep it and the row scrolls sideways under a bar of its own, so
// the split never forces its width on the window.
class PaneSplit : public QWidget {
    Q_OBJECT
public:
    using Content = std::function<QWidget*(const QString& id)>;

    PaneSplit(Defaults& defaults, QStringList ids, const Content& content, QWidget* parent = nullptr);
    ~PaneSplit() override;

    const QStringList& ids() const { return m_ids; }
    QWidget* pane(qsizetype index) const { return m_panes.value(index); }
    // The divider after the pane at `index`.
    QWidget* divider(qsizetype index) const;
    const PaneWeights::Map& weights() const { return m_weights; }
    // A divider drag in progress: texts out of sight catch up when it pauses.
    LiveResize& liveResize() const { return *m_liveResize; }
    double pointsPerWeight() const { return m_layout.pointsPerWeight; }
    // Shown only while the panes at their minimum are wider than the split.
    QScrollBar* sideScroll() const { return m_sideScroll; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class PaneDivider;
    void drag(qsizetype index, double moved);
    void endDrag();
    void equalise(qsizetype index);
    void relayout();
    void store();

    Defaults& m_defaults;
    QStringList m_ids;
    QList<QWidget*> m_panes;
    QList<PaneDivider*> m_dividers;
    PaneWeights::Map m_weights;
    PaneWeights::Layout m_layout;
    QScrollBar* m_sideScroll;
    // The two weights around the divider being dragged, as the drag began.
    std::optional<std::pair<double, double>> m_dragStart;
    LiveResize* m_liveResize;
};
