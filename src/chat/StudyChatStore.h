#pragma once

#include "chat/StudyChatTurn.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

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
    explicit StudyChatStore(QObject* parent = nullptr);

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

    bool m_expanded = false;
    QString m_draft;
    QList<StudyChatTurn> m_turns;
    bool m_running = false;
    QString m_activity;
    // TODO(chat questions): the handle of the running question's task goes here.
    // The token of the current question: every accepted question and every stop
    // renews it, and work carrying an older one is dropped.
    QUuid m_generation = QUuid::createUuid();
};
