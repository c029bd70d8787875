/*
 * Builds new annotation records, stamps printed places on them and hashes the value types. The
 * constructor spreads target and range over flat fields, which target() and range() put together
 * again. A place is stamped afterwards, on the finished record.
 */
#include "state/Annotation.h"

Annotation::Annotation(const QString& kind, const AnnotationTarget& target, qint64 passageID, const TextRange& range,
                       const QString& quote, const QString& text)
    : uuid(QUuid::createUuid())
    , kind(kind)
    , targetKind(target.kind)
    , targetID(target.id)
    , passageID(passageID)
    , start(range.start)
    , length(range.length)
    , quote(quote)
    , text(text)
    , created(QDateTime::currentDateTimeUtc())
    , modified(QDateTime::currentDateTimeUtc())
{
}

void TextPlace::stamp(Annotation& annotation) const
{
    annotation.sourceID = sourceID;
    annotation.volume = volume;
    annotation.page = page;
}

size_t qHash(const AnnotationTarget& value, size_t seed) { return qHashMulti(seed, value.kind, value.id); }

size_t qHash(const TextPlace& value, size_t seed) { return qHashMulti(seed, value.sourceID, value.volume, value.page); }

size_t qHash(const Annotation& value, size_t seed) { return qHash(value.uuid, seed); }

// Hashes the range by start and length; an edited text or quote usually changes the result.
size_t qHash(const AnnotationMark& value, size_t seed)
{
    return qHashMulti(seed, value.id, value.isNote, value.range.start, value.range.length, value.quote, value.text);
}
