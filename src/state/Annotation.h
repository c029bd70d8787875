#pragma once

#include "library/TextRange.h"

#include <QDateTime>
#include <QHash>
#include <QLatin1String>
#include <QMetaType>
#include <QString>
#include <QUuid>

// The text a note or highlight belongs to: a matn passage or a commentary unit.
struct AnnotationTarget {
    QString kind; // "passage" or "unit"
    qint64 id = 0;

    bool operator==(const AnnotationTarget&) const = default;
};

struct Annotation;

// Where a span stands in print.
struct TextPlace {
    QString sourceID; // "matn" or the commentary's source id
    qint64 volume = 0;
    qint64 page = 0;

    // Writes the place into the record; does not save it.
    void stamp(Annotation& annotation) const;

    bool operator==(const TextPlace&) const = default;
};

// One stored note or highlight. The span is kept three ways: as a range of the
// target's text, as the wording it covered (so it can be found again after the
// text changes) and as its printed place (so it can follow a renumbered library).
struct Annotation {
    static constexpr QLatin1String highlightKind{"highlight"};
    static constexpr QLatin1String noteKind{"note"};

    QUuid uuid;
    QString kind = highlightKind;
    QString targetKind = QStringLiteral("passage");
    qint64 targetID = 0;
    qint64 passageID = 0; // for a unit, one of the passages the unit is linked to
    qint64 start = 0;
    qint64 length = 0;
    QString quote;
    QString text; // the note; empty for a highlight
    QDateTime created;
    QDateTime modified;
    QString sourceID; // empty: no printed place recorded (records older than places)
    qint64 volume = 0;
    qint64 page = 0;

    // A blank record, filled in field by field when read back from the store.
    Annotation() = default;
    // A new record not yet in any store: a fresh uuid, created and modified now,
    // no printed place until a TextPlace is stamped on it.
    Annotation(const QString& kind, const AnnotationTarget& target, qint64 passageID, const TextRange& range,
               const QString& quote, const QString& text);

    bool isNote() const { return kind == noteKind; }
    TextRange range() const { return TextRange{start, length}; }
    AnnotationTarget target() const { return AnnotationTarget{targetKind, targetID}; }

    bool operator==(const Annotation&) const = default;
};

// What the text views draw for one record in one shown text.
struct AnnotationMark {
    QUuid id;
    bool isNote = false;
    TextRange range;
    QString quote;
    QString text;

    bool operator==(const AnnotationMark&) const = default;
};

size_t qHash(const AnnotationTarget& value, size_t seed = 0);
size_t qHash(const TextPlace& value, size_t seed = 0);
// By identity: equal records share their uuid.
size_t qHash(const Annotation& value, size_t seed = 0);
size_t qHash(const AnnotationMark& value, size_t seed = 0);

Q_DECLARE_METATYPE(Annotation)
