/*
 * Reads JSON text and writes the JSON forms the chat sends. Both evidencePayload() forms go
 * through payloadItem() and differ only in whether the text is split into characters here or by
 * the caller.
 */
#include "chat/ChatJson.h"

#include "chat/ChatEvidence.h"
#include "chat/ChatQuotations.h"
#include "state/TextClusters.h"

#include <QJsonDocument>
#include <QJsonObject>


namespace ChatJson {

QJsonDocument parse(const QByteArray& utf8)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonReadError(error.errorString());
    return document;
}

QString jsonString(const QJsonValue& value)
{
    // QJsonObject keeps its keys sorted, so the document writer sorts them.
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // A QJsonDocument holds only an object or an array at its top, so a plain value is wrapped in
    // an array and the brackets are cut off again: 7 is written as [7] and returned as 7.
    const QString wrapped = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return wrapped.mid(1, wrapped.size() - 2);
}

namespace {

QJsonObject payloadItem(const ChatEvidence& item, const QStringList& spans)
{
    QJsonObject object = item.toJson();
    // The quotations replace the text, each with its position as index.
    // StudyChatClient::answerSchema() counts the same spans, so the indexes shown here are the
    // ones it allows.
    object.remove(QStringLiteral("text"));
    QJsonArray quotations;
    for (qsizetype i = 0; i < spans.size(); ++i)
        quotations.append(QJsonObject{{QStringLiteral("index"), qint64(i)}, {QStringLiteral("text"), spans[i]}});
    object.insert(QStringLiteral("quotations"), quotations);
    return object;
}

} // namespace

QJsonArray evidencePayload(const QList<ChatEvidence>& evidence)
{
    QJsonArray payload;
    for (const ChatEvidence& item : evidence)
        payload.append(payloadItem(item, item.quotations()));
    return payload;
}

QJsonArray evidencePayload(const QList<ChatEvidence>& evidence, const QList<TextClusters>& characters)
{
    // The lists are paired by position, and Q_ASSERT does nothing in release builds, so the caller
    // must keep them equally long.
    Q_ASSERT(evidence.size() == characters.size());
    QJsonArray payload;
    for (qsizetype i = 0; i < evidence.size(); ++i)
        payload.append(payloadItem(evidence[i], ChatQuotations::of(characters[i])));
    return payload;
}

} // namespace ChatJson
