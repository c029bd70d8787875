#pragma once

#include "state/Annotation.h"

#include <qcoro/qcorotask.h>

#include <optional>

class StudyLibrary;

// Where a record's wording now stands in the library: the only fields that
// re-anchoring ever writes.
struct AnnotationPlaceChange {
    QUuid uuid;
    qint64 targetID = 0;
    qint64 passageID = 0;
    TextPlace place;

    bool operator==(const AnnotationPlaceChange&) const = default;
};

namespace AnnotationReconciliation {

// Finds the passage or unit that now holds the record's quote and the place to
// point the record at; nothing when the record is already right or its wording
// cannot be found. A failing library call ends it with that LibraryError.
QCoro::Task<std::optional<AnnotationPlaceChange>> reanchor(Annotation record, StudyLibrary& library);

} // namespace AnnotationReconciliation
