#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The part of the embeddings endpoint's reply that meaning search reads: each
// "data" element's "embedding" and the "error"'s "message". The reply comes
// from outside; a body of any other shape is no reply at all.
struct EmbeddingsReply {
    std::vector<std::vector<float>> embeddings;
    std::optional<QString> errorMessage;

    // None for a body that is not a JSON object of that shape.
    static std::optional<EmbeddingsReply> read(const QByteArray& body);
};
