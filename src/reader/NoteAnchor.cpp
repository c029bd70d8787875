/*
 * Finds where a draft's words appear on screen. find() looks for a shown entry with the draft's
 * target, takes the words' rectangle from rangeRect(), cuts it to the visible part and maps it to
 * the area.
 */
#include "reader/NoteAnchor.h"

#include "reader/EntryText.h"
#include "reader/NoteDraft.h"
#include "reader/ReadingTextView.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace NoteAnchor {

QRect rangeRect(const QTextEdit& view, qsizetype start, qsizetype end)
{
    // The character count includes the closing paragraph separator: a text of 5 letters counts 6,
    // and its last cursor position is 5. Positions outside the text are clamped.
    const int last = std::max(0, view.document()->characterCount() - 1);
    QTextCursor cursor(view.document());
    cursor.setPosition(int(std::clamp<qsizetype>(start, 0, last)));
    const QRect first = view.cursorRect(cursor);
    cursor.setPosition(int(std::clamp<qsizetype>(end, 0, last)));
    const QRect after = view.cursorRect(cursor);
    QRect covered = first.united(after);
    // Different tops mean the range runs over several lines, so the two carets' columns no longer
    // bound it.
    if (first.top() != after.top()) {
        covered.setLeft(0);
        covered.setRight(view.viewport()->width() - 1);
    }
    return covered;
}

std::optional<QRect> find(const QWidget& area, const NoteDraft& draft)
{
    for (const EntryText* entry : area.findChildren<EntryText*>()) {
        if (entry->content().target != draft.target || !entry->isVisibleTo(&area))
            continue;
        const ReadingTextView* view = entry->textView();
        const QWidget* viewport = view->viewport();
        const QRect words = rangeRect(*view, draft.range.start, draft.range.end());
        const QRect seen = words.intersected(viewport->visibleRegion().boundingRect());
        // An entry whose words are scrolled out of sight is passed over, and the search goes on to
        // the next.
        if (seen.isEmpty())
            continue;
        return QRect(viewport->mapTo(&area, seen.topLeft()), seen.size());
    }
    return std::nullopt;
}

} // namespace NoteAnchor
