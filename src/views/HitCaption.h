#pragma once

class QWidget;
struct BookHit;

// The caption line under a commentary search hit: the unit's "volume:page" in
// plain digits at the leading edge, its work's title at the trailing edge. Both
// are library text, shown as plain text and never translated; the caller sets
// font and colour on the returned widget.
QWidget* hitCaption(const BookHit& hit, QWidget* parent = nullptr);
