#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The Responses API's reply as the chat reads it. The reply comes from outside:
// each reader takes only the shape it names and refuses the rest with
// StudyChatError, so a reply can end an answer but never mislead it.
namespace ChatResponse {

// The reply's "output" items. Throws JsonReadError for a body that is not
// JSON, invalidResponse unless it is an object whose "output" is an array of
// objects, and incomplete unless its "status" is "completed".
QJsonArray output(const QByteArray& body);

// The output items that call a tool, in output order.
QList<QJsonObject> functionCalls(const QJsonArray& output);

struct FunctionCall {
    QString name;
    QString callID;
    QString arguments;
};
// A call's "name", "call_id" and "arguments"; invalidResponse unless each is text.
FunctionCall functionCall(const QJsonObject& call);

// The "output_text" parts of every item's "content", joined; an item whose
// content is not an array of objects gives nothing. Throws incomplete at a refusal.
QString outputText(const QJsonArray& output);

} // namespace ChatResponse
