/*
 * Reads and writes answers as JSON and hashes their parts. The stored answer and the model's draft
 * have the same outer shape, so one template walks both and a small function passed to it reads
 * the citations, which hold a quote in the first and a quotation index in the second. Reading is
 * all or nothing: one bad block or citation makes the whole result absent. It checks shape only;
 * whether a citation names held evidence is a matter for validated() and resolved().
 */
#include "chat/ChatRecords.h"

#include "chat/ChatJson.h"
#include "library/WholeNumber.h"

#include <QJsonArray>
#include <QJsonDocument>

QJsonObject ChatAnswer::toJson() const
{
    QJsonArray blockArray;
    for (const ChatAnswerBlock& block : blocks) {
        QJsonArray citations;
        for (const ChatCitation& citation : block.citations)
            citations.append(QJsonObject{{QStringLiteral("evidenceID"), citation.evidenceID},
                                         {QStringLiteral("quote"), citation.quote}});
        blockArray.append(QJsonObject{{QStringLiteral("text"), block.text}, {QStringLiteral("citations"), citations}});
    }
    return QJsonObject{{QStringLiteral("insufficientEvidence"), insufficientEvidence},
                       {QStringLiteral("blocks"), blockArray}};
}

namespace {

// An answer's shape, shared by the verified answer and the model's draft:
// {"insufficientEvidence": bool, "blocks": [{"text": string, "citations": [...]}]},
// each citation read by readCitation; absent when any part is missing or of
// the wrong type.
template <typename Answer, typename Block, typename ReadCitation>
std::optional<Answer> readAnswer(const QJsonObject& object, ReadCitation readCitation)
{
    // A missing key gives an undefined value, which fails the type checks, so absent and mistyped
    // keys take the same way out. An empty blocks array is accepted, and maxBlocks and
    // maxCitations are not applied here.
    const QJsonValue flag = object.value(QStringLiteral("insufficientEvidence"));
    const QJsonValue blockArray = object.value(QStringLiteral("blocks"));
    if (!flag.isBool() || !blockArray.isArray())
        return std::nullopt;
    Answer answer;
    answer.insufficientEvidence = flag.toBool();
    for (const QJsonValue& blockValue : blockArray.toArray()) {
        // toObject() on a value that is no object gives an empty one, so these two lookups can
        // come before the isObject() check.
        const QJsonValue text = blockValue.toObject().value(QStringLiteral("text"));
        const QJsonValue citations = blockValue.toObject().value(QStringLiteral("citations"));
        if (!blockValue.isObject() || !text.isString() || !citations.isArray())
            return std::nullopt;
        Block block{text.toString(), {}};
        for (const QJsonValue& citationValue : citations.toArray()) {
            const auto citation = citationValue.isObject() ? readCitation(citationValue.toObject()) : std::nullopt;
            if (!citation)
                return std::nullopt;
            block.citations.append(*citation);
        }
        answer.blocks.append(block);
    }
    return answer;
}

} // namespace

std::optional<ChatAnswer> ChatAnswer::fromJson(const QJsonObject& object)
{
    return readAnswer<ChatAnswer, ChatAnswerBlock>(object, [](const QJsonObject& citation) -> std::optional<ChatCitation> {
        const QJsonValue id = citation.value(QStringLiteral("evidenceID"));
        const QJsonValue quote = citation.value(QStringLiteral("quote"));
        if (!id.isString() || !quote.isString())
            return std::nullopt;
        return ChatCitation{id.toString(), quote.toString()};
    });
}

std::optional<ChatAnswerDraft> ChatAnswerDraft::fromJson(const QByteArray& utf8)
{
    QJsonParseError error;
    // Malformed text gives an absent draft here, where ChatJson::parse() would throw, so the
    // caller has one kind of failure to handle for broken JSON and for a wrong shape.
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return readAnswer<ChatAnswerDraft, Block>(document.object(), [](const QJsonObject& citation) -> std::optional<Citation> {
        const QJsonValue id = citation.value(QStringLiteral("evidenceID"));
        // An index too large for any text is still an index, and one the
        // resolving tells the model it got wrong.
        const std::optional<qint64> index = wholeNumber(citation.value(QStringLiteral("quoteIndex")), BeyondRange::nearestEnd);
        if (!id.isString() || !index)
            return std::nullopt;
        return Citation{id.toString(), *index};
    });
}

size_t qHash(const ChatCitation& c, size_t seed) { return qHashMulti(seed, c.evidenceID, c.quote); }

size_t qHash(const ChatAnswerBlock& b, size_t seed)
{
    // Each citation's hash seeds the next, so their order counts, as it does in the block's
    // equality.
    size_t hash = qHash(b.text, seed);
    for (const ChatCitation& citation : b.citations)
        hash = qHash(citation, hash);
    return hash;
}
