#include "chat/StudyChatStore.h"

StudyChatStore::StudyChatStore(QObject* parent)
    : QObject(parent)
{
}

void StudyChatStore::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    Q_EMIT expandedChanged();
}

void StudyChatStore::setDraft(const QString& draft)
{
    if (draft == m_draft)
        return;
    m_draft = draft;
    Q_EMIT draftChanged();
}

void StudyChatStore::setTurns(const QList<StudyChatTurn>& turns)
{
    m_turns = turns;
    Q_EMIT turnsChanged();
}

void StudyChatStore::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
}

void StudyChatStore::setActivity(const QString& activity)
{
    if (activity == m_activity)
        return;
    m_activity = activity;
    Q_EMIT activityChanged();
}
