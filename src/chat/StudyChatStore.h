#pragma once

#include "chat/ChatRecords.h"
#include "chat/ChatStop.h"
#include "chat/OpenAIStudyTransport.h"
#include "chat/StudyChatClient.h"
#include "chat/StudyChatTurn.h"
#include "library/LibraryRecords.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>

class StudyLibrary;
class StudyStore;

// The study chat's state for the whole run of the program: the question being
// composed, the transcript (memory only), whether a question is being answered
// and what the answer engine is doing. Lives on the main thread.
class StudyChatStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(QList<StudyChatTurn> turns READ turns WRITE setTurns NOTIFY turnsChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(QString activity READ activity NOTIFY activityChanged)

public:
    static constexpr qsizetype turnLimit = 30;

    using Activity = StudyChatClient::Activity;
    // What answers a question: fails like StudyChatClient::answer, and ends in
    // CancelledError once its stop token is set.
    using Engine = std::function<QCoro::Task<ChatAnswer>(std::shared_ptr<StudyLibrary> library, QString question,
                                                         ChatReadingContext context, QList<ChatHistoryTurn> history,
                                                         QString language, Activity activity, ChatStopToken stop)>;

    // The real client over the OpenAI transport, which gives up on a reply
    // after the time-out.
    static Engine openAIEngine(std::chrono::milliseconds timeout = OpenAIStudyTransport::defaultTimeout);

    explicit StudyChatStore(QObject* parent = nullptr);
    ~StudyChatStore() override;

    // The real client over the OpenAI transport unless replaced; questions
    // already running keep the engine they started with.
    void setEngine(Engine engine);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    QString draft() const { return m_draft; }
    void setDraft(const QString& draft);

    // Oldest first. Turns have no equality, so every assignment notifies.
    QList<StudyChatTurn> turns() const { return m_turns; }
    void setTurns(const QList<StudyChatTurn>& turns);

    bool running() const { return m_running; }
    // In the interface language; empty while nothing runs.
    QString activity() const { return m_activity; }

    // Asks the draft, trimmed, about where the reader is in these panes (in
    // display order). Silently does nothing while a question runs, for a blank
    // or over-long draft, without an open passage or before the library is open.
    void send(StudyStore& store, const QStringList& panes);
    // Stops the running question, if any, drops whatever it still delivers and
    // marks the last unanswered turn "Stopped" (also while idle).
    void stop();

    // " · " with the unit's work title, volume and page, in plain digits.
    static QString unitSuffix(const Commentary& unit);
    // Where a passage stands: its chapter, its matn volume and page and its
    // position, in plain digits. A turn's label begins with it.
    static QString passageLabel(const Passage& passage);

Q_SIGNALS:
    void expandedChanged();
    void draftChanged();
    void turnsChanged();
    void runningChanged();
    void activityChanged();

private:
    // Both notify only on a real change.
    void setRunning(bool running);
    void setActivity(const QString& activity);

    void updateActivity(const QString& toolName, const QUuid& generation);
    QCoro::Task<> answer(Engine engine, std::shared_ptr<StudyLibrary> library, QString question,
                         ChatReadingContext context, QList<ChatHistoryTurn> history, QString language, QUuid turnID,
                         QUuid generation, ChatStopToken stop);
    // Back to idle once the current question has its outcome.
    void finish();

    bool m_expanded = false;
    QString m_draft;
    QList<StudyChatTurn> m_turns;
    bool m_running = false;
    QString m_activity;
    Engine m_engine;
    // The running question's stop switch; none while idle.
    ChatStopToken m_stop;
    // The token of the current question: every accepted question and every stop
    // renews it, and work carrying an older one is dropped.
    QUuid m_generation = QUuid::createUuid();
};
