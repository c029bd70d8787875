/*
 * Builds the excerpts that an answer may cite, from main text passages and commentary units, and
 * carries them to and from JSON. A passage is taken whole, while a commentary unit is cut to a
 * window whose nextOffset tells where reading can go on. The JSON writer and reader must agree on
 * the keys and on which of them may be absent. Quotations are not stored: they are split from the
 * text when asked for, so their indexes hold only as long as the text stays the same.
 */
#include "chat/ChatEvidence.h"

#include "chat/ChatJson.h"
#include "chat/ChatQuotations.h"
#include "library/WholeNumber.h"
#include "state/CanonicalText.h"

#include <QHashFunctions>
#include <QJsonValue>

#include <algorithm>

namespace {


const QString bookPageRelationship = QStringLiteral("Full book page; no synchronized correspondence asserted");

// A present key of the right type, or no value at all when it is absent or null.
struct OptionalInteger {
    // False when the key holds something wholeNumber() gives no number for. The value is empty
    // then too, just as for an absent key, so valid has to be checked first.
    bool valid = true;
    std::optional<qint64> value;
};

OptionalInteger optionalInteger(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    const std::optional<qint64> number = wholeNumber(value);
    return {number.has_value(), number};
}

void putOptional(QJsonObject& object, const QString& key, const std::optional<qint64>& value)
{
    if (value)
        object.insert(key, *value);
}

} // namespace

// The passage is not cut to chunkLength, however long it is, so offset stays 0 and nextOffset
// stays empty. unitID stays empty as well.
ChatEvidence ChatEvidence::matn(const Passage& passage, const QString& title)
{
    ChatEvidence evidence;
    evidence.id = QStringLiteral("matn-") + QString::number(passage.id);
    evidence.sourceID = passage.citationSourceID;
    evidence.title = title;
    evidence.volume = passage.volume;
    evidence.page = passage.page;
    evidence.passageID = passage.id;
    evidence.position = passage.position;
    evidence.chapterID = passage.chapterID;
    evidence.text = passage.text;
    evidence.relationship = QStringLiteral("Main text");
    evidence.editorialNote = passage.editorialNote;
    return evidence;
}

ChatEvidence ChatEvidence::commentary(const Commentary& unit, std::optional<qint64> passageID, qint64 offset,
                                      const std::optional<QString>& query)
{
    // A whole book page counts as unlinked even when a passage id is given: its full text is read,
    // its id says "page", its relationship asserts no correspondence and the review note is left
    // out. The passage id is still recorded in the evidence.
    const bool linked = passageID.has_value() && !unit.isBookPage;
    const QString& source = linked && !unit.sourceExcerpt.isEmpty() ? unit.sourceExcerpt : unit.text;
    const CanonicalText searchable(source);
    // Start, end and length below are cluster indexes, so a cut cannot fall between a letter and
    // its combining marks.
    const TextClusters& characters = searchable.clusters();
    const qint64 length = characters.size();

    // A negative offset reads from the start. One past the end gives an empty text and no
    // nextOffset.
    qint64 start = std::clamp<qint64>(offset, 0, length);
    if (query) {
        // A match overrides the offset, and without one the clamped offset stands. The match
        // position is turned into a cluster index first: a match at character 1200 starts the
        // excerpt at 700, one at 300 starts it at 0.
        if (const std::optional<TextRange> match = searchable.findIgnoringMarks(*query))
            start = std::max<qint64>(characters.indexAt(match->start) - leadBeforeMatch, 0);
    }
    // With 14000 characters, offset 0 gives characters 0 to 6000 and nextOffset 6000, while offset
    // 12000 gives the last 2000 and no nextOffset.
    const qint64 end = std::min(start + chunkLength, length);

    ChatEvidence evidence;
    // The start is part of the id, so chunks of one unit do not replace each other in a map keyed
    // by id: "unit-7-page-0" and "unit-7-page-6000" are two items. It is the start actually used,
    // not the offset asked for.
    evidence.id = QStringLiteral("unit-") + QString::number(unit.id) + QLatin1Char('-')
        + (linked ? QStringLiteral("passage-") + QString::number(*passageID) : QStringLiteral("page"))
        + QLatin1Char('-') + QString::number(start);
    evidence.sourceID = unit.sourceID;
    evidence.title = unit.title;
    evidence.volume = unit.volume;
    evidence.page = unit.page;
    evidence.passageID = passageID;
    evidence.unitID = unit.id;
    evidence.text = characters.mid(start, end - start);
    evidence.relationship = linked ? unit.relationship() : bookPageRelationship;
    evidence.editorialNote = linked ? unit.reviewNote : QString();
    evidence.offset = start;
    if (end < length)
        evidence.nextOffset = end;
    return evidence;
}

QString ChatEvidence::citation() const
{
    return title + QLatin1Char(' ') + QString::number(volume) + QLatin1Char(':') + QString::number(page);
}

QStringList ChatEvidence::quotations() const { return ChatQuotations::of(text); }

QJsonObject ChatEvidence::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("sourceID"), sourceID},
        {QStringLiteral("title"), title},
        {QStringLiteral("volume"), volume},
        {QStringLiteral("page"), page},
        {QStringLiteral("text"), text},
        {QStringLiteral("relationship"), relationship},
        {QStringLiteral("editorialNote"), editorialNote},
        {QStringLiteral("offset"), offset},
    };
    putOptional(object, QStringLiteral("passageID"), passageID);
    putOptional(object, QStringLiteral("unitID"), unitID);
    putOptional(object, QStringLiteral("position"), position);
    putOptional(object, QStringLiteral("chapterID"), chapterID);
    putOptional(object, QStringLiteral("nextOffset"), nextOffset);
    return object;
}

std::optional<ChatEvidence> ChatEvidence::fromJson(const QJsonObject& object)
{
    ChatEvidence evidence;
    // The pairs in one braced list must share a type, so strings, required integers and optional
    // integers each get their own loop. Fields are written through the pointers, and an early
    // return discards the half-filled item.
    for (auto [key, field] : {std::pair{"id", &evidence.id}, std::pair{"sourceID", &evidence.sourceID},
                              std::pair{"title", &evidence.title}, std::pair{"text", &evidence.text},
                              std::pair{"relationship", &evidence.relationship},
                              std::pair{"editorialNote", &evidence.editorialNote}}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            return std::nullopt;
        *field = value.toString();
    }
    for (auto [key, field] : {std::pair{"volume", &evidence.volume}, std::pair{"page", &evidence.page},
                              std::pair{"offset", &evidence.offset}}) {
        const std::optional<qint64> number = wholeNumber(object.value(QLatin1String(key)));
        if (!number)
            return std::nullopt;
        *field = *number;
    }
    for (auto [key, field] : {std::pair{"passageID", &evidence.passageID}, std::pair{"unitID", &evidence.unitID},
                              std::pair{"position", &evidence.position}, std::pair{"chapterID", &evidence.chapterID},
                              std::pair{"nextOffset", &evidence.nextOffset}}) {
        // An absent or null key leaves the field empty, but a present value of the wrong type
        // rejects the whole item.
        const OptionalInteger number = optionalInteger(object, QLatin1String(key));
        if (!number.valid)
            return std::nullopt;
        *field = number.value;
    }
    return evidence;
}

size_t qHash(const ChatEvidence& e, size_t seed)
{
    const auto optional = [](const std::optional<qint64>& value) { return value ? *value : qint64(-1) ^ qint64(1) << 62; };
    return qHashMulti(seed, e.id, e.sourceID, e.title, e.volume, e.page, optional(e.passageID), e.passageID.has_value(),
                      optional(e.unitID), e.unitID.has_value(), optional(e.position), e.position.has_value(),
                      optional(e.chapterID), e.chapterID.has_value(), e.text, e.relationship, e.editorialNote, e.offset,
                      optional(e.nextOffset), e.nextOffset.has_value());
}
