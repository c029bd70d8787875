/*
 * Waits for the search inputs to settle before it asks the store to search. Each change goes
 * through restart(), which first cancels the running search and then starts the single-shot timer
 * over; its timeout calls run(). m_cancelled is the flag shared with the latest search, null
 * before the first run and after a cancel.
 */
#include "app/SearchRunner.h"

#include "state/StudyStore.h"

SearchRunner::SearchRunner(StudyStore& store, Delays delays, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_delays(delays)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SearchRunner::run);
    for (const auto changed :
         {&StudyStore::queryChanged, &StudyStore::scopeChanged, &StudyStore::exactSearchChanged,
          &StudyStore::loadingChanged}) {
        connect(&store, changed, this, &SearchRunner::restart);
    }
}

SearchRunner::SearchRunner(StudyStore& store, QObject* parent)
    : SearchRunner(store, Delays{}, parent)
{
}

SearchRunner::~SearchRunner() { cancelRunning(); }

void SearchRunner::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active) {
        restart();
    } else {
        m_timer.stop();
        cancelRunning();
    }
}

void SearchRunner::setDelays(Delays delays)
{
    m_delays = delays;
    // With no wait under way the new delays are only stored, so changing them does not set off a
    // search.
    if (m_timer.isActive())
        startWait();
}

void SearchRunner::restart()
{
    cancelRunning();
    if (!m_active)
        return;
    startWait();
}

void SearchRunner::startWait()
{
    m_timer.start(m_store.scope() == SearchScope::meaning ? m_delays.meaning : m_delays.words);
}

void SearchRunner::cancelRunning()
{
    if (m_cancelled) {
        m_cancelled->store(true);
        m_cancelled.reset();
    }
}

void SearchRunner::run()
{
    // Every run gets a new flag. Using the old one again would mean setting it back to false,
    // which could revive a search already told to stop.
    m_cancelled = std::make_shared<std::atomic_bool>(false);
    // The store checks the token after every wait of its own; this task is
    // not kept, so nothing here waits for it.
    m_store.search(m_cancelled);
    Q_EMIT started();
}
