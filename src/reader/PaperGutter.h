#pragma once

#include <QObject>

class QAbstractScrollArea;

// Paints the strip that a scroll area keeps for its scroll bar, beside the
// viewport, in the paper of whatever content lies level with it: the papers of
// a scrolling column then reach the window's edge, under the bar, instead of
// stopping short of it.
class PaperGutter : public QObject {
    Q_OBJECT
public:
    explicit PaperGutter(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractScrollArea* m_area;
};
