#pragma once

#include <QChar>
#include <QString>

// Text set inside a sentence keeps its own order and leaves the sentence's
// alone, whatever the direction of either (Unicode bidi isolates): an Arabic
// query inside an English sentence, a version's digits and brackets inside an
// Arabic one.
namespace DirectionIsolates {

// In the direction of its own first strong letter.
inline QString byFirstStrong(const QString& text) { return QChar(0x2068) + text + QChar(0x2069); }

// Left to right, whatever it holds.
inline QString leftToRight(const QString& text) { return QChar(0x2066) + text + QChar(0x2069); }

} // namespace DirectionIsolates
