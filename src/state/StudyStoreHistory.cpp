/*
 * Keeps the reader's trail of recent searches, reading sessions and saved passages. Changes are
 * made to the lists in memory first and handed to storage last. Opening a passage reaches
 * recordReading(), which either extends the newest session or starts another. resume() and rerun()
 * move the navigation path, whose last route decides whether the reader is showing.
 */
#include "state/StudyStore.h"

#include "library/ArabicText.h"

#include <algorithm>

namespace {

constexpr qsizetype recentSearchLimit = 15;
constexpr qsizetype sessionLimit = 20;
// A passage recorded sooner than this after the newest session's last one continues it.
constexpr qint64 sessionContinuationMs = 1800 * 1000;

} // namespace

bool StudyStore::isReading() const { return !m_path.isEmpty() && m_path.last().isReader() && m_passage.has_value(); }

// Needs a passage still held in m_passage and a path that does not already end in the reader, so
// repeated calls cannot stack readers.
void StudyStore::resume()
{
    if (!m_passage || (!m_path.isEmpty() && m_path.last().isReader()))
        return;
    appendToPath(Route::reader());
}

void StudyStore::rerun(const RecentSearch& search)
{
    setScope(SearchScopes::offered(search.scope));
    setQuery(search.query);
    setPath({});
    requestSearchFocus();
}

void StudyStore::forget(const RecentSearch& search)
{
    // Taken before the removal, because removeIf shifts entries and the argument may refer to one
    // of them.
    const QString id = search.id();
    m_recentSearches.removeIf([&](const RecentSearch& entry) { return entry.id() == id; });
    Q_EMIT recentSearchesChanged();
    store(m_recentSearches, m_storedSearches);
}

void StudyStore::forget(const ReadingSession& session)
{
    m_sessions.removeIf([&](const ReadingSession& entry) { return entry.id == session.id; });
    Q_EMIT sessionsChanged();
    store(m_sessions, m_storedSessions);
}

void StudyStore::toggleSaved(const Passage& passage)
{
    // The removal doubles as the test: it returns true only if the id was in the set.
    const bool wasSaved = m_savedIDs.remove(passage.id);
    Q_EMIT savedIDsChanged();
    if (wasSaved) {
        m_saved.removeIf([&](const Passage& saved) { return saved.id == passage.id; });
        Q_EMIT savedChanged();
    } else {
        m_savedIDs.insert(passage.id);
        Q_EMIT savedIDsChanged();
        m_saved.append(passage);
        // Keeps m_saved in reading order; passages with equal positions stay in the order they
        // were added.
        std::stable_sort(m_saved.begin(), m_saved.end(),
                         [](const Passage& a, const Passage& b) { return a.position < b.position; });
        Q_EMIT savedChanged();
    }
    storeSavedIDs();
}

void StudyStore::recordSearch()
{
    if (ArabicText::normalize(m_query).isEmpty())
        return;
    const RecentSearch entry{m_query.trimmed(), SearchScopes::rawValue(m_scope), QDateTime::currentDateTime()};
    // The new entry goes first and an older one with the same id is skipped, so a repeated search
    // moves to the front. With 15 different entries already held, a new one pushes out the last.
    QList<RecentSearch> searches{entry};
    for (const RecentSearch& search : std::as_const(m_recentSearches)) {
        if (searches.size() == recentSearchLimit)
            break;
        if (search.id() != entry.id())
            searches.append(search);
    }
    setRecentSearches(searches);
    store(m_recentSearches, m_storedSearches);
}

// A 20-minute pause continues the newest session; one of exactly 30 minutes starts another,
// because the comparison is strict.
void StudyStore::recordReading(const Passage& passage)
{
    const QDateTime now = QDateTime::currentDateTime();
    // A clock set back leaves the newest session's date in the future; it is continued.
    if (!m_sessions.isEmpty() && m_sessions.first().updated.msecsTo(now) < sessionContinuationMs) {
        ReadingSession& session = m_sessions.first();
        // Counts changes of passage, not distinct passages: reading A, B, A gives 3, and reopening
        // the last one adds nothing.
        if (session.lastPassageID != passage.id)
            ++session.passageCount;
        session.lastPassageID = passage.id;
        session.lastText = passage.text;
        session.chapterTitle = passage.chapterTitle;
        session.updated = now;
    } else {
        m_sessions.prepend(ReadingSession{QUuid::createUuid(), now, now, passage.id, passage.id, passage.chapterTitle,
                                          passage.text, 1});
        // The newest session is at the front, so the cut drops the oldest.
        if (m_sessions.size() > sessionLimit)
            m_sessions.resize(sessionLimit);
    }
    Q_EMIT sessionsChanged();
    // With the reading position, which open() holds back.
    store(m_sessions, m_storedSessions, Write::heldBack);
}
