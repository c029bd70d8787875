#pragma once

class QWidget;
struct BookHit;

// The caption line under a commentary search hit: the unit's "volume:page" in
// plain, monospaced digits at the leading edge, its work's title at the
// trailing edge, both in the secondary caption style. Both are library text,
// shown as plain text and never translated.
QWidget* hitCaption(const BookHit& hit, QWidget* parent = nullptr);
