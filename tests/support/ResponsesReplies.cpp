#include "support/ResponsesReplies.h"

#include <QJsonDocument>

namespace ResponsesReplies {

// The item has two ids: for callID "a1" its own id is "fc_a1" and its call_id is "a1", so a reader
// that takes one for the other finds no match. The arguments go in as a string and are not parsed
// here, so they may be malformed on purpose.
QJsonObject functionCall(const QString& name, const QString& callID, const QString& arguments)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("function_call")},
                       {QStringLiteral("id"), QStringLiteral("fc_") + callID},
                       {QStringLiteral("call_id"), callID},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("arguments"), arguments},
                       {QStringLiteral("status"), QStringLiteral("completed")}};
}

QJsonObject message(const QStringList& texts)
{
    QJsonArray parts;
    for (const QString& text : texts)
        parts.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("output_text")}, {QStringLiteral("text"), text}});
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("message")},
                       {QStringLiteral("role"), QStringLiteral("assistant")},
                       {QStringLiteral("content"), parts}};
}

// The text stands under "refusal" in a part of that type, so a reader that gathers only
// output_text parts gets nothing from this message.
QJsonObject refusal(const QString& text)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("message")},
                       {QStringLiteral("role"), QStringLiteral("assistant")},
                       {QStringLiteral("content"),
                        QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("refusal")}, {QStringLiteral("refusal"), text}}}}};
}

AIServiceStandIn::Reply reply(const QJsonArray& output, const QString& status)
{
    return AIServiceStandIn::json(QJsonObject{{QStringLiteral("id"), QStringLiteral("resp_1")},
                                              {QStringLiteral("status"), status},
                                              {QStringLiteral("output"), output}});
}

AIServiceStandIn::Reply answer(const QList<QPair<QString, qint64>>& citations)
{
    // Ids and indexes are written as given, without a check, so a test can also cite evidence that
    // does not exist. No citations at all leaves an empty array in the block.
    QJsonArray cited;
    for (const auto& [id, index] : citations)
        cited.append(QJsonObject{{QStringLiteral("evidenceID"), id}, {QStringLiteral("quoteIndex"), index}});
    const QJsonObject draft{{QStringLiteral("insufficientEvidence"), false},
                            {QStringLiteral("blocks"),
                             QJsonArray{QJsonObject{{QStringLiteral("text"), QStringLiteral("The water is pure.")},
                                                    {QStringLiteral("citations"), cited}}}}};
    return reply(QJsonArray{message({QString::fromUtf8(QJsonDocument(draft).toJson(QJsonDocument::Compact))})});
}

AIServiceStandIn::Reply insufficient()
{
    // The draft is cut in two after the comma, and neither part is valid JSON by itself. A reader
    // must join the parts in order, with nothing between them, to get
    // {"insufficientEvidence":true,"blocks":[]}.
    return reply(QJsonArray{message({QStringLiteral("{\"insufficientEvidence\":true,"), QStringLiteral("\"blocks\":[]}")})});
}

QList<QPair<QString, qsizetype>> schemaChoices(const QJsonObject& request)
{
    // A key missing anywhere on this path gives an undefined value, and toArray() makes an empty
    // array of it, so a request without such a schema yields no choices.
    const QJsonArray alternatives = request[QStringLiteral("text")][QStringLiteral("format")][QStringLiteral("schema")]
                                           [QStringLiteral("properties")][QStringLiteral("blocks")][QStringLiteral("items")]
                                           [QStringLiteral("properties")][QStringLiteral("citations")][QStringLiteral("items")]
                                           [QStringLiteral("anyOf")].toArray();
    QList<QPair<QString, qsizetype>> choices;
    for (const QJsonValue& alternative : alternatives) {
        const QJsonValue properties = alternative[QStringLiteral("properties")];
        // Only the first id of an alternative's enum is read. The count is the number of quotation
        // indexes allowed: an enum of 0, 1 and 2 gives 3.
        choices.append({properties[QStringLiteral("evidenceID")][QStringLiteral("enum")][0].toString(),
                        properties[QStringLiteral("quoteIndex")][QStringLiteral("enum")].toArray().size()});
    }
    return choices;
}

AIServiceStandIn::Script answerFromSchema(const QString& evidenceID)
{
    // The id is captured by value because the script runs when a request arrives, after this
    // function has returned.
    return [evidenceID](const AIServiceStandIn::Request& request) {
        for (const auto& [id, count] : schemaChoices(request.json())) {
            if (id == evidenceID && count > 0)
                return answer({{id, 0}});
        }
        return AIServiceStandIn::error(500, QStringLiteral("the schema offers no quotation of ") + evidenceID);
    };
}

} // namespace ResponsesReplies
