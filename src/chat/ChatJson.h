#pragma once

#include <QByteArray>
#include <QException>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

struct ChatEvidence;
class TextClusters;

// The JSON the chat writes into messages and tool results, and the one way it
// reads a whole number out of JSON that came from outside.
// JSON from outside that could not be read, with the JSON reader's own message.
class JsonReadError : public QException {
public:
    explicit JsonReadError(const QString& description) : m_description(description), m_what(description.toUtf8()) {}
    QString description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }
    void raise() const override { throw *this; }
    JsonReadError* clone() const override { return new JsonReadError(*this); }

private:
    QString m_description;
    QByteArray m_what;
};

namespace ChatJson {

// The document in the text; throws JsonReadError when it is not well-formed.
QJsonDocument parse(const QByteArray& utf8);

// Compact JSON text; every object's keys in ascending order.
QString jsonString(const QJsonValue& value);

// Each item's JSON form without "text" and with "quotations": [{"index", "text"}].
QJsonArray evidencePayload(const QList<ChatEvidence>& evidence);
// The same, with each item's text already seen as characters (characters[i]
// is evidence[i].text), so the quotations need no second pass over it.
QJsonArray evidencePayload(const QList<ChatEvidence>& evidence, const QList<TextClusters>& characters);

} // namespace ChatJson
