#include "chat/ChatRecords.h"

#include "chat/ChatJson.h"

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

std::optional<ChatAnswer> ChatAnswer::fromJson(const QJsonObject& object)
{
    const QJsonValue flag = object.value(QStringLiteral("insufficientEvidence"));
    const QJsonValue blockArray = object.value(QStringLiteral("blocks"));
    if (!flag.isBool() || !blockArray.isArray())
        return std::nullopt;
    ChatAnswer answer;
    answer.insufficientEvidence = flag.toBool();
    for (const QJsonValue& blockValue : blockArray.toArray()) {
        const QJsonValue text = blockValue.toObject().value(QStringLiteral("text"));
        const QJsonValue citations = blockValue.toObject().value(QStringLiteral("citations"));
        if (!blockValue.isObject() || !text.isString() || !citations.isArray())
            return std::nullopt;
        ChatAnswerBlock block{text.toString(), {}};
        for (const QJsonValue& citationValue : citations.toArray()) {
            const QJsonValue id = citationValue.toObject().value(QStringLiteral("evidenceID"));
            const QJsonValue quote = citationValue.toObject().value(QStringLiteral("quote"));
            if (!citationValue.isObject() || !id.isString() || !quote.isString())
                return std::nullopt;
            block.citations.append(ChatCitation{id.toString(), quote.toString()});
        }
        answer.blocks.append(block);
    }
    return answer;
}

std::optional<ChatAnswerDraft> ChatAnswerDraft::fromJson(const QByteArray& utf8)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue flag = object.value(QStringLiteral("insufficientEvidence"));
    const QJsonValue blockArray = object.value(QStringLiteral("blocks"));
    if (!flag.isBool() || !blockArray.isArray())
        return std::nullopt;
    ChatAnswerDraft draft;
    draft.insufficientEvidence = flag.toBool();
    for (const QJsonValue& blockValue : blockArray.toArray()) {
        const QJsonValue text = blockValue.toObject().value(QStringLiteral("text"));
        const QJsonValue citations = blockValue.toObject().value(QStringLiteral("citations"));
        if (!blockValue.isObject() || !text.isString() || !citations.isArray())
            return std::nullopt;
        Block block{text.toString(), {}};
        for (const QJsonValue& citationValue : citations.toArray()) {
            const QJsonValue id = citationValue.toObject().value(QStringLiteral("evidenceID"));
            const std::optional<qint64> index
                = ChatJson::integral(citationValue.toObject().value(QStringLiteral("quoteIndex")));
            if (!citationValue.isObject() || !id.isString() || !index)
                return std::nullopt;
            block.citations.append(Citation{id.toString(), *index});
        }
        draft.blocks.append(block);
    }
    return draft;
}

size_t qHash(const ChatCitation& c, size_t seed) { return qHashMulti(seed, c.evidenceID, c.quote); }

size_t qHash(const ChatAnswerBlock& b, size_t seed)
{
    size_t hash = qHash(b.text, seed);
    for (const ChatCitation& citation : b.citations)
        hash = qHash(citation, hash);
    return hash;
}
