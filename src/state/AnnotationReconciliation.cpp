/*
 * Finds where stored notes and highlights now belong when the library's ids or texts have changed,
 * and writes the new positions back. reconcile() walks a snapshot of the records and hands each to
 * reanchor(), which picks the passage or the unit search by target kind. The answers are gathered
 * first and saved together, so the notes file is written only after the last library call.
 */
#include "state/AnnotationReconciliation.h"

#include "state/AnnotationStore.h"
#include "state/CanonicalText.h"
#include "state/NotesFile.h"
#include "state/StudyLibrary.h"

#include "library/LibraryError.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace {

using Change = std::optional<AnnotationPlaceChange>;

QCoro::Task<Change> reanchorPassage(const Annotation& record, StudyLibrary& library)
{
    std::optional<Passage> match = co_await library.passage(record.targetID);
    // The stored id counts only while its text still holds the quote. If passage 12 now has other
    // words and the search finds the quote in passage 15, then 15 becomes both target and passage.
    if (!match || !CanonicalText::contains(match->text, record.quote)) {
        if (record.quote.isEmpty()) {
            if (!match)
                co_return std::nullopt;
        } else {
            const MatnSearchResult found = co_await library.searchMatnResult(record.quote, 1, true);
            // A hit is accepted only when its text contains the quote; otherwise the record stays
            // as it was.
            if (found.passages.isEmpty() || !CanonicalText::contains(found.passages.first().text, record.quote))
                co_return std::nullopt;
            match = found.passages.first();
        }
    }
    // A record without a printed place goes on even when its ids are right, so that it gains one.
    if (record.targetID == match->id && record.passageID == match->id && !record.sourceID.isEmpty())
        co_return std::nullopt;
    co_return AnnotationPlaceChange{record.uuid, match->id, match->id,
                                    TextPlace{QStringLiteral("matn"), match->volume, match->page}};
}

QCoro::Task<Change> reanchorUnit(const Annotation& record, StudyLibrary& library)
{
    const std::optional<Commentary> unit = co_await library.unit(record.targetID);
    // A record from before places were kept cannot tell that its unit moved.
    const bool moved = !unit
        || (!record.sourceID.isEmpty()
            && (record.sourceID != unit->sourceID || record.volume != unit->volume || record.page != unit->page));

    std::optional<Commentary> match;
    if (!moved && CanonicalText::contains(unit->text, record.quote)) {
        match = unit;
    } else if (!record.sourceID.isEmpty()) {
        // Searches the page stored with the record, not the unit's present one: ids may have
        // shifted while the printed place stayed.
        const QList<Commentary> page = co_await library.units(record.sourceID, record.volume, record.page);
        for (const Commentary& candidate : page) {
            if (CanonicalText::contains(candidate.text, record.quote)) {
                match = candidate;
                break;
            }
        }
        // Same place but reworded: the unit is kept although the quote was not found.
        if (!match && !moved)
            match = unit;
    } else {
        match = unit;
    }
    if (!match)
        co_return std::nullopt;

    const QList<qint64> linked = co_await library.passageIDs(match->id);
    // With passageID 7, links {3, 7} keep 7, links {3, 9} give 3, and no links keep 7.
    qint64 passageID = record.passageID;
    if (!linked.isEmpty() && !linked.contains(passageID))
        passageID = linked.first();
    if (record.targetID == match->id && record.passageID == passageID && !record.sourceID.isEmpty())
        co_return std::nullopt;
    co_return AnnotationPlaceChange{record.uuid, match->id, passageID,
                                    TextPlace{match->sourceID, match->volume, match->page}};
}

} // namespace

namespace AnnotationReconciliation {

// The record is taken by value so that it lives through every suspension; both helpers refer to
// this copy.
QCoro::Task<std::optional<AnnotationPlaceChange>> reanchor(Annotation record, StudyLibrary& library)
{
    if (record.targetKind == QLatin1String("passage"))
        co_return co_await reanchorPassage(record, library);
    co_return co_await reanchorUnit(record, library);
}

} // namespace AnnotationReconciliation

QCoro::Task<> AnnotationStore::reconcile(StudyLibrary& library)
{
    // The pass works from the list as it stands now; the user may change notes
    // while it awaits the library, so it writes only the moved fields of the
    // records that are still stored when it ends.
    const QList<Annotation> snapshot = m_all;
    // A store that cannot be written shows its records as they were stored.
    if (!m_file || m_readOnly || snapshot.isEmpty())
        co_return;
    const QPointer<AnnotationStore> alive(this);
    QList<AnnotationPlaceChange> changes;
    for (const Annotation& record : snapshot) {
        QString failure;
        try {
            if (const Change change = co_await AnnotationReconciliation::reanchor(record, library))
                changes.append(*change);
        } catch (const LibraryError& error) {
            failure = error.description();
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        // The store may be destroyed during the await, so this check comes before setError() or
        // save() touches it.
        if (!alive)
            co_return;
        if (!failure.isEmpty())
            setError(failure); // this record stays as it was; the others go on
    }
    if (changes.isEmpty())
        co_return;
    save([&](NotesFile& file) {
        for (const AnnotationPlaceChange& change : changes)
            file.updatePlace(change.uuid, change.targetID, change.passageID, change.place);
    });
}
