#pragma once

#include <QMargins>
#include <QRect>

#include <functional>

class QWidget;

// The rectangle of this size centred over the anchor, then moved as far as
// needed to lie inside the available area; one larger than the area keeps
// its top-left corner (and so a window's title bar) inside it.
QRect centredOver(const QRect& anchor, const QSize& size, const QRect& available);

// Places a top-level window by its frame: `place` gives the frame's rectangle
// for the frame it is handed, and the window is sized and moved so that its
// frame covers that rectangle, title bar included. Until the window manager
// has framed the shown window its frame is a guess, so the window is placed
// again, once, when the real frame differs.
void placeWindow(QWidget& window, std::function<QRect(const QMargins& frame)> place);
