#pragma once

#include "support/AIServiceStandIn.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// Replies of the Responses API as the chat reads them.
namespace ResponsesReplies {

QJsonObject functionCall(const QString& name, const QString& callID, const QString& arguments);
// An assistant message with one output_text part per text.
QJsonObject message(const QStringList& texts);
QJsonObject refusal(const QString& text);

AIServiceStandIn::Reply reply(const QJsonArray& output, const QString& status = QStringLiteral("completed"));

// A final answer of one block citing each (evidence id, quotation index).
AIServiceStandIn::Reply answer(const QList<QPair<QString, qint64>>& citations);
AIServiceStandIn::Reply insufficient();

// A final answer citing the first quotation that the request's own schema
// offers for the evidence id (a 500 when the schema offers none).
AIServiceStandIn::Script answerFromSchema(const QString& evidenceID);

// The schema's (id, quotation count) alternatives of a request.
QList<QPair<QString, qsizetype>> schemaChoices(const QJsonObject& request);

} // namespace ResponsesReplies
