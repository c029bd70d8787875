// A reply of the chat service as the answer loop reads it. Whatever the bytes,
// the reader gives output items that are all objects or refuses with the
// chat's own errors; a tool call's name, id and arguments are read as the
// text they are or refused; the final text is no longer than the reply that
// held it; and the draft in it is read or refused.
#include "chat/ChatJson.h"
#include "chat/ChatRecords.h"
#include "chat/ChatResponse.h"
#include "chat/StudyChatError.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void expectKind(const StudyChatError& error, std::initializer_list<StudyChatError::Kind> kinds)
{
    if (std::find(kinds.begin(), kinds.end(), error.kind()) == kinds.end())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    QJsonArray output;
    try {
        output = ChatResponse::output(body);
    } catch (const JsonReadError& error) {
        if (error.description().isEmpty())
            std::abort();
        return 0;
    } catch (const StudyChatError& error) {
        expectKind(error, {StudyChatError::Kind::invalidResponse, StudyChatError::Kind::incomplete});
        return 0;
    }
    for (const QJsonValue& item : output) {
        if (!item.isObject())
            std::abort();
    }

    for (const QJsonObject& call : ChatResponse::functionCalls(output)) {
        if (call.value(QStringLiteral("type")).toString() != QLatin1String("function_call"))
            std::abort();
        try {
            const ChatResponse::FunctionCall read = ChatResponse::functionCall(call);
            if (read.name != call.value(QStringLiteral("name")).toString()
                || read.arguments != call.value(QStringLiteral("arguments")).toString())
                std::abort();
        } catch (const StudyChatError& error) {
            expectKind(error, {StudyChatError::Kind::invalidResponse});
        }
    }

    try {
        const QString text = ChatResponse::outputText(output);
        // Escapes only ever shorten a string, so the text fits in the reply.
        if (text.size() > body.size())
            std::abort();
        if (const std::optional<ChatAnswerDraft> draft = ChatAnswerDraft::fromJson(text.toUtf8())) {
            for (const ChatAnswerDraft::Block& block : draft->blocks) {
                if (block.citations.size() > text.size())
                    std::abort();
            }
        }
    } catch (const StudyChatError& error) {
        expectKind(error, {StudyChatError::Kind::incomplete});
    }
    return 0;
}
