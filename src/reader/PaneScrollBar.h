#pragma once

#include <QScrollBar>

// The scroll bar of a reading pane: its place is always kept, so that rows
// keep their width whether or not the pane scrolls, but it is drawn only
// while there is something to scroll, and then without its groove: the
// pane's paper shows through, and a bar as tall as the pane costs more to
// draw than the text beside it.
class PaneScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit PaneScrollBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
