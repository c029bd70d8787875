#pragma once

#include <QScrollBar>

// The scroll bar of a reading pane: its place is always kept, so that rows
// keep their width whether or not the pane scrolls, but it is drawn only
// while there is something to scroll, and then without its groove: the
// pane's paper shows through, and a bar as tall as the pane costs more to
// draw than the text beside it. Its handle is drawn flat, in the palette's
// button colours: the style's shaded handle, hundreds of pixels tall, is
// filled in slices handed to a pool of threads, which a busy machine wakes
// slowly, and the bars are drawn again at every step that moves the panes.
class PaneScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit PaneScrollBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
