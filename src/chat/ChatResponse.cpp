/*
 * Takes a reply apart in steps: output() checks the body and yields its items, functionCalls() and
 * outputText() read those items, and functionCall() unpacks a single call. The exception thrown
 * separates a malformed reply from one that did not finish or was refused.
 */
#include "chat/ChatResponse.h"

#include "chat/ChatJson.h"
#include "chat/StudyChatError.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

QString requiredString(const QJsonObject& call, const QString& key)
{
    // An absent key gives an undefined value, which fails the same test as a number or null.
    const QJsonValue value = call.value(key);
    if (!value.isString())
        throw StudyChatError::invalidResponse();
    return value.toString();
}

} // namespace

namespace ChatResponse {

QJsonArray output(const QByteArray& body)
{
    const QJsonDocument document = ChatJson::parse(body);
    if (!document.isObject())
        throw StudyChatError::invalidResponse();
    const QJsonValue output = document.object().value(QStringLiteral("output"));
    if (!output.isArray())
        throw StudyChatError::invalidResponse();
    const QJsonArray items = output.toArray();
    if (!std::all_of(items.begin(), items.end(), [](const QJsonValue& item) { return item.isObject(); }))
        throw StudyChatError::invalidResponse();
    // Compared last, so a reply with a malformed output is reported as invalid whatever its
    // status. A missing status counts as incomplete.
    if (document.object().value(QStringLiteral("status")) != QJsonValue(QStringLiteral("completed")))
        throw StudyChatError::incomplete();
    return items;
}

QList<QJsonObject> functionCalls(const QJsonArray& output)
{
    QList<QJsonObject> calls;
    for (const QJsonValue& item : output) {
        if (item.toObject().value(QStringLiteral("type")) == QJsonValue(QStringLiteral("function_call")))
            calls.append(item.toObject());
    }
    return calls;
}

FunctionCall functionCall(const QJsonObject& call)
{
    return {requiredString(call, QStringLiteral("name")), requiredString(call, QStringLiteral("call_id")),
            requiredString(call, QStringLiteral("arguments"))};
}

QString outputText(const QJsonArray& output)
{
    QString text;
    for (const QJsonValue& item : output) {
        const QJsonValue content = item.toObject().value(QStringLiteral("content"));
        if (!content.isArray())
            continue;
        const QJsonArray parts = content.toArray();
        if (!std::all_of(parts.begin(), parts.end(), [](const QJsonValue& part) { return part.isObject(); }))
            continue;
        for (const QJsonValue& part : parts) {
            const QString type = part.toObject().value(QStringLiteral("type")).toString();
            // Throwing here discards the text already joined from earlier parts and items, so no
            // partial answer comes back.
            if (type == QLatin1String("refusal"))
                throw StudyChatError::incomplete();
            const QJsonValue partText = part.toObject().value(QStringLiteral("text"));
            // Parts are joined with no separator: "ab" and "cd" give "abcd". Parts of other types
            // are passed over.
            if (type == QLatin1String("output_text") && partText.isString())
                text += partText.toString();
        }
    }
    return text;
}

} // namespace ChatResponse
