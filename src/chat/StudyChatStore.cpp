#include "chat/StudyChatStore.h"
#include "state/ChangeNotification.h"

StudyChatStore::StudyChatStore(QObject* parent)
    : QObject(parent)
{
}

void StudyChatStore::setExpanded(bool expanded) { assignIfChanged(*this, m_expanded, expanded, &StudyChatStore::expandedChanged); }

void StudyChatStore::setDraft(const QString& draft) { assignIfChanged(*this, m_draft, draft, &StudyChatStore::draftChanged); }

void StudyChatStore::setTurns(const QList<StudyChatTurn>& turns)
{
    m_turns = turns;
    Q_EMIT turnsChanged();
}

void StudyChatStore::setRunning(bool running) { assignIfChanged(*this, m_running, running, &StudyChatStore::runningChanged); }

void StudyChatStore::setActivity(const QString& activity) { assignIfChanged(*this, m_activity, activity, &StudyChatStore::activityChanged); }
