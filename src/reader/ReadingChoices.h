#pragma once

#include "reader/ReadingAction.h"
#include "state/Annotation.h"

#include <QList>
#include <QString>

#include <optional>

// The titles of a reading text's action menu.
struct ReadingMenuTitles {
    QString lookUp;
    QString highlight;
    QString removeHighlight;
    QString addNote;
    QString editNote;
    QString copy;

    // In the interface language as it is now.
    static ReadingMenuTitles current();
};

// The first mark of the kind, in list order, sharing at least one code unit
// with the selection.
std::optional<AnnotationMark> touching(bool note, const TextRange& selection, const QList<AnnotationMark>& marks);

// What may be done with a selection of the text: nothing for an empty
// selection, one reaching past the end or one of blanks only; else a look-up
// of its words without the punctuation at either end (none when it holds
// nothing else) and, where annotation is allowed, a highlight of the trimmed
// wording (or the removal of the highlight it touches) and a new note on it
// (or the note it touches).
QList<MenuChoice> choices(const TextRange& selection, const QString& text, const QList<AnnotationMark>& marks,
                          bool annotatable, const ReadingMenuTitles& titles = {});
