/*
 * Parses a reply body strictly into vectors and an optional error message. One malformed element
 * rejects the whole body, so a caller never gets a partial list.
 */
#include "library/EmbeddingsReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<EmbeddingsReply> EmbeddingsReply::read(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    EmbeddingsReply reply;

    const QJsonValue data = object.value(QStringLiteral("data"));
    // An absent or null "data" is accepted and leaves the embeddings empty, so an error reply can
    // still be read.
    if (!data.isUndefined() && !data.isNull()) {
        if (!data.isArray())
            return std::nullopt;
        for (const QJsonValue& item : data.toArray()) {
            const QJsonValue embedding = item.toObject().value(QStringLiteral("embedding"));
            // For an item that is no object, toObject() gives an empty object, so the lookup above
            // is harmless and the item is refused here.
            if (!item.isObject() || !embedding.isArray())
                return std::nullopt;
            std::vector<float> vector;
            vector.reserve(size_t(embedding.toArray().size()));
            for (const QJsonValue& number : embedding.toArray()) {
                if (!number.isDouble())
                    return std::nullopt;
                vector.push_back(float(number.toDouble()));
            }
            reply.embeddings.push_back(std::move(vector));
        }
    }

    const QJsonValue error = object.value(QStringLiteral("error"));
    if (!error.isUndefined() && !error.isNull()) {
        const QJsonValue message = error.toObject().value(QStringLiteral("message"));
        // An error without a text message makes the body unreadable, even when its embeddings
        // parsed.
        if (!error.isObject() || !message.isString())
            return std::nullopt;
        reply.errorMessage = message.toString();
    }
    return reply;
}
