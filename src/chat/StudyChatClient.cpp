#include "chat/StudyChatClient.h"

#include "chat/ChatResearch.h"
#include "chat/StudyChatError.h"
#include "library/LibraryError.h"
#include "state/TextClusters.h"

#include <QJsonDocument>

namespace {

const QString citationRetry = QStringLiteral(
    " Every citation.evidenceID must be a supplied evidence.id, never a book sourceID such as matn or varnek. Set "
    "quoteIndex to an index in that evidence's quotations array. Do not generate quote text. Choose source passages "
    "that support each paragraph; if the sources do not support an answer, return insufficientEvidence=true and "
    "blocks=[].");

QJsonObject message(const QString& role, const QString& content)
{
    return QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

// What the model is told when a tool failed; the cancellation is never caught here.
QString failureOutput(const std::exception_ptr& failure)
{
    QString description;
    try {
        std::rethrow_exception(failure);
    } catch (const StudyChatError& error) {
        description = error.description();
    } catch (const JsonReadError& error) {
        description = error.description();
    } catch (const LibraryError& error) {
        description = error.description();
    } catch (const std::exception& error) {
        description = QString::fromUtf8(error.what());
    }
    return ChatJson::jsonString(QJsonObject{{QStringLiteral("error"), description}});
}

// The response's "output" items; the reply must be an object with an array of objects there.
QJsonArray outputOf(const QByteArray& response)
{
    const QJsonDocument document = ChatJson::parse(response);
    if (!document.isObject())
        throw StudyChatError::invalidResponse();
    const QJsonValue output = document.object().value(QStringLiteral("output"));
    if (!output.isArray())
        throw StudyChatError::invalidResponse();
    for (const QJsonValue& item : output.toArray()) {
        if (!item.isObject())
            throw StudyChatError::invalidResponse();
    }
    if (document.object().value(QStringLiteral("status")) != QJsonValue(QStringLiteral("completed")))
        throw StudyChatError::incomplete();
    return output.toArray();
}

QString requiredString(const QJsonObject& call, const QString& key)
{
    const QJsonValue value = call.value(key);
    if (!value.isString())
        throw StudyChatError::invalidResponse();
    return value.toString();
}

// The joined output text of the final reply; a refusal ends the answer.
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
            if (type == QLatin1String("refusal"))
                throw StudyChatError::incomplete();
            const QJsonValue partText = part.toObject().value(QStringLiteral("text"));
            if (type == QLatin1String("output_text") && partText.isString())
                text += partText.toString();
        }
    }
    return text;
}

} // namespace

StudyChatClient::StudyChatClient(std::shared_ptr<StudyLibrary> library, std::shared_ptr<StudyChatTransport> transport,
                                 SorvikEdition edition)
    : m_library(std::move(library))
    , m_transport(std::move(transport))
    , m_edition(std::move(edition))
{
}

QCoro::Task<ChatAnswer> StudyChatClient::answer(QString question, ChatReadingContext context,
                                                QList<ChatHistoryTurn> history, QString language, Activity activity,
                                                ChatStopToken stop)
{
    if (trimmedCharacters(question).isEmpty() || characterCount(question) > questionLimit)
        throw StudyChatError::invalidArguments(QStringLiteral("Ask a question of up to 4,000 characters."));
    ChatResearch research(m_library, std::move(context), m_edition, stop);

    QJsonArray input;
    for (const ChatHistoryTurn& turn : history.sliced(std::max<qsizetype>(history.size() - historyTurns, 0))) {
        input.append(message(QStringLiteral("user"),
                             QStringLiteral("Earlier reading position: ") + turn.contextLabel + QLatin1Char('\n') + turn.question));
        QStringList paragraphs;
        for (const ChatAnswerBlock& block : turn.answer.blocks)
            paragraphs.append(block.text);
        input.append(message(QStringLiteral("assistant"), paragraphs.join(QStringLiteral("\n\n"))));
        research.remember(turn.answer.evidence);
    }

    const QList<ChatEvidence> prior = research.allEvidence();
    QCoro::Task<QJsonObject> gathering = research.initialEvidence();
    const QJsonObject readingContext = co_await std::move(gathering);
    QList<ChatEvidence> priorCited;
    for (const ChatEvidence& item : prior) {
        if (research.evidenceMap().contains(item.id))
            priorCited.append(item);
    }
    input.append(message(QStringLiteral("user"),
                         jsonString(QJsonObject{{QStringLiteral("question"), question},
                                                {QStringLiteral("reading_context"), readingContext},
                                                {QStringLiteral("prior_cited_evidence"), evidencePayload(priorCited)}})));

    qsizetype followUps = 0;
    qsizetype toolCalls = 0;
    bool retried = false;
    stop->check();
    for (;;) {
        const QByteArray request = QJsonDocument(body(input, research.allEvidence(), language)).toJson(QJsonDocument::Compact);
        QCoro::Task<QByteArray> sending = m_transport->respond(request, stop);
        const QByteArray response = co_await std::move(sending);
        stop->check();
        const QJsonArray output = outputOf(response);
        for (const QJsonValue& item : output)
            input.append(item);

        QList<QJsonObject> calls;
        for (const QJsonValue& item : output) {
            if (item.toObject().value(QStringLiteral("type")) == QJsonValue(QStringLiteral("function_call")))
                calls.append(item.toObject());
        }
        if (!calls.isEmpty()) {
            if (toolCalls + calls.size() > toolCallLimit)
                throw StudyChatError::limitReached();
            for (const QJsonObject& call : calls) {
                stop->check();
                const QString name = requiredString(call, QStringLiteral("name"));
                const QString callID = requiredString(call, QStringLiteral("call_id"));
                const QString arguments = requiredString(call, QStringLiteral("arguments"));
                activity(name);
                QString result;
                std::exception_ptr failure;
                try {
                    QCoro::Task<QString> running = research.execute(name, arguments);
                    result = co_await std::move(running);
                } catch (const CancelledError&) {
                    throw;
                } catch (...) {
                    failure = std::current_exception();
                }
                if (failure)
                    result = failureOutput(failure);
                input.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("function_call_output")},
                                         {QStringLiteral("call_id"), callID},
                                         {QStringLiteral("output"), result}});
            }
            if (followUps == followUpLimit)
                throw StudyChatError::limitReached();
            toolCalls += calls.size();
            ++followUps;
            stop->check();
            continue;
        }

        const std::optional<ChatAnswerDraft> draft = ChatAnswerDraft::fromJson(outputText(output).toUtf8());
        if (!draft)
            throw StudyChatError::invalidResponse();
        try {
            co_return draft->resolved(research.evidenceMap());
        } catch (const StudyChatError& error) {
            if (retried)
                throw;
            const QString details = error.citationDetails().value_or(QStringLiteral("Unknown citation failure."));
            input.append(message(QStringLiteral("developer"), QStringLiteral("Citation selection failed: ") + details + citationRetry));
        }
        if (followUps == followUpLimit)
            throw StudyChatError::limitReached();
        retried = true;
        ++followUps;
        stop->check();
    }
}
