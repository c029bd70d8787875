#pragma once

#include "chat/ChatJson.h"
#include "chat/ChatRecords.h"
#include "chat/ChatStop.h"
#include "chat/StudyChatTransport.h"
#include "library/SorvikEdition.h"
#include "state/InputBounds.h"
#include "state/StudyLibrary.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>

class ChatResearch;

// Answers one question from the library through the Responses API: the
// question with the reader's position and the evidence around it, the model's
// read-only tool calls, and a final output held to a schema whose citations can
// only name evidence the research holds, resolved into a verified answer. A
// citation failure is told to the model once. Runs as a coroutine on the main
// thread; one client per question.
class StudyChatClient {
public:
    static constexpr qsizetype questionLimit = 4000;
    // What the composer takes: the longest question, of real letters.
    static constexpr InputBounds questionBounds{questionLimit, marksPerCharacter};
    static constexpr qsizetype historyTurns = 3;
    static constexpr qsizetype toolCallLimit = 18;
    static constexpr qsizetype followUpLimit = 8;

    // Called on the main thread with a tool's name before the tool runs.
    using Activity = std::function<void(const QString& toolName)>;

    StudyChatClient(std::shared_ptr<StudyLibrary> library, std::shared_ptr<StudyChatTransport> transport,
                    SorvikEdition edition);

    // Fails with StudyChatError, CancelledError once stop is set (at the next
    // checkpoint or at once while a request is in flight), JsonReadError for a
    // reply that is not JSON, and the transport's and the library's errors.
    QCoro::Task<ChatAnswer> answer(QString question, ChatReadingContext context, QList<ChatHistoryTurn> history,
                                   QString language, Activity activity, ChatStopToken stop);

    static QString jsonString(const QJsonValue& value) { return ChatJson::jsonString(value); }
    static QJsonArray evidencePayload(const QList<ChatEvidence>& evidence) { return ChatJson::evidencePayload(evidence); }

    // The four tool definitions as the model sees them.
    static QJsonArray tools();
    // The strict schema of the final output, offering only (id, index) pairs that exist.
    static QJsonObject answerSchema(const QList<ChatEvidence>& sources);
    static QString instructions(const QString& bookTitle, const QString& language);

private:
    QJsonObject body(const QJsonArray& input, const QList<ChatEvidence>& evidence, const QString& language) const;

    std::shared_ptr<StudyLibrary> m_library;
    std::shared_ptr<StudyChatTransport> m_transport;
    SorvikEdition m_edition;
};
