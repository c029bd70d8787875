#pragma once

#include <QRect>

#include <optional>

class QTextEdit;
class QWidget;
struct NoteDraft;

// Where the words of a note lie on screen, for the note box to open beside.
namespace NoteAnchor {

// The rectangle a range of the text covers, in the view's viewport: the line
// itself for words on one line, the lines' full width when they run on.
QRect rangeRect(const QTextEdit& view, qsizetype start, qsizetype end);

// The words of the draft in the shown entry of its text, in the area's
// coordinates and cut to what of them is in sight; none when they are out of
// sight or their entry is not shown.
std::optional<QRect> find(const QWidget& area, const NoteDraft& draft);

} // namespace NoteAnchor
