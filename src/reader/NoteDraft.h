#pragma once

#include "library/TextRange.h"
#include "state/Annotation.h"

#include <QString>
#include <QUuid>

#include <optional>

// A note being written or edited in the note box. Every draft has its own id,
// so a new draft gets a new box.
struct NoteDraft {
    QUuid id = QUuid::createUuid();
    // The note being edited; none for a new note.
    std::optional<QUuid> existing;
    AnnotationTarget target;
    qint64 passageID = 0;
    TextPlace place;
    // The span of the shown text the note is attached to, and its wording.
    TextRange range;
    QString quote;
    QString text;

    bool operator==(const NoteDraft&) const = default;
};
