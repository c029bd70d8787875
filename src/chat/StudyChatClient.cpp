/*
 * Carries a question through repeated exchanges with the model until a reply resolves into an
 * answer. The input array opens with recent turns and the reading context, then grows with each
 * reply, its tool outputs and at most one citation complaint, and is sent again in full each
 * round. One ChatResearch runs the tools, supplies the evidence for each request body and provides
 * the map the final draft is resolved against. Limits on tool calls and follow-up requests bound
 * the loop, and the stop token is checked between steps.
 */
#include "chat/StudyChatClient.h"

#include "chat/ChatResearch.h"
#include "chat/ChatResponse.h"
#include "chat/StudyChatError.h"
#include "library/LibraryError.h"
#include "state/TextClusters.h"

#include <QJsonDocument>

namespace {

// Opens with a space because it is appended straight to the diagnostic.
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
        // Rethrown to recover the type. StudyChatError is itself a std::exception, so its handler
        // has to stand before the general one to be reached.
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
    // Blankness is judged on the trimmed text but length on the text as given, so surrounding
    // spaces count towards the limit.
    if (trimmedCharacters(question).isEmpty() || characterCount(question) > questionLimit)
        throw StudyChatError::invalidArguments(QStringLiteral("Ask a question of up to 4,000 characters."));
    ChatResearch research(m_library, std::move(context), m_edition, stop);

    QJsonArray input;
    // Keeps the last historyTurns turns: of five, the slice starts at index 2; of two, the
    // difference of -1 is raised to 0, since sliced needs a start within the list.
    for (const ChatHistoryTurn& turn : history.sliced(std::max<qsizetype>(history.size() - historyTurns, 0))) {
        input.append(message(QStringLiteral("user"),
                             QStringLiteral("Earlier reading position: ") + turn.contextLabel + QLatin1Char('\n') + turn.question));
        QStringList paragraphs;
        for (const ChatAnswerBlock& block : turn.answer.blocks)
            paragraphs.append(block.text);
        input.append(message(QStringLiteral("assistant"), paragraphs.join(QStringLiteral("\n\n"))));
        research.remember(turn.answer.evidence);
    }

    // Copied before initialEvidence runs, so what that call gathers is not mistaken for evidence
    // of earlier turns.
    const QList<ChatEvidence> prior = research.allEvidence();
    QCoro::Task<QJsonObject> gathering = research.initialEvidence();
    const QJsonObject readingContext = co_await std::move(gathering);
    QList<ChatEvidence> priorCited;
    // Earlier evidence is offered again only if the research still holds its id after the
    // gathering, because citations are resolved against that same map.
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
        // Built anew each round, as both the input and the evidence held by the research may have
        // grown since the last request.
        const QByteArray request = QJsonDocument(body(input, research.allEvidence(), language)).toJson(QJsonDocument::Compact);
        QCoro::Task<QByteArray> sending = m_transport->respond(request, stop);
        const QByteArray response = co_await std::move(sending);
        stop->check();
        const QJsonArray output = ChatResponse::output(response);
        // The model's own items go in ahead of the tool outputs, because a function_call_output
        // has to follow the call whose call_id it names.
        for (const QJsonValue& item : output)
            input.append(item);

        const QList<QJsonObject> calls = ChatResponse::functionCalls(output);
        if (!calls.isEmpty()) {
            // The whole batch is weighed before any of it runs: after 16 calls, a batch of two
            // reaches 18 and runs, while a batch of three is refused outright.
            if (toolCalls + calls.size() > toolCallLimit)
                throw StudyChatError::limitReached();
            for (const QJsonObject& call : calls) {
                stop->check();
                const ChatResponse::FunctionCall called = ChatResponse::functionCall(call);
                activity(called.name);
                QString result;
                std::exception_ptr failure;
                try {
                    QCoro::Task<QString> running = research.execute(called.name, called.arguments);
                    result = co_await std::move(running);
                } catch (const CancelledError&) {
                    // Has to precede the catch-all, or a stop would be reported to the model as a
                    // failed tool and the loop would go on.
                    throw;
                } catch (...) {
                    failure = std::current_exception();
                }
                if (failure)
                    result = failureOutput(failure);
                input.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("function_call_output")},
                                         {QStringLiteral("call_id"), called.callID},
                                         {QStringLiteral("output"), result}});
            }
            // followUps counts the requests after the first, so at most nine are sent; a ninth
            // reply that still asks for tools ends the question.
            if (followUps == followUpLimit)
                throw StudyChatError::limitReached();
            toolCalls += calls.size();
            ++followUps;
            stop->check();
            continue;
        }

        const std::optional<ChatAnswerDraft> draft = ChatAnswerDraft::fromJson(ChatResponse::outputText(output).toUtf8());
        if (!draft)
            throw StudyChatError::invalidResponse();
        try {
            co_return draft->resolved(research.evidenceMap());
        } catch (const StudyChatError& error) {
            // A second citation failure reaches the caller unchanged, even if tool rounds came in
            // between, since retried is not reset.
            if (retried)
                throw;
            // Other kinds of StudyChatError carry no citation details, hence the fallback text.
            const QString details = error.citationDetails().value_or(QStringLiteral("Unknown citation failure."));
            input.append(message(QStringLiteral("developer"), QStringLiteral("Citation selection failed: ") + details + citationRetry));
        }
        if (followUps == followUpLimit)
            throw StudyChatError::limitReached();
        // The correction uses up a follow-up from the same allowance as the tool rounds.
        retried = true;
        ++followUps;
        stop->check();
    }
}
