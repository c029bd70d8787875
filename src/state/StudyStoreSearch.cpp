#include "state/StudyStore.h"

#include "library/ArabicText.h"
#include "state/WhileAlive.h"

#include <QPointer>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 matnLimit = 150;
constexpr qint64 commentaryLimit = 100;
constexpr qsizetype meaningLimit = 40;

// The passages in the order of the matches, best first; the library gives them
// in reading order.
QList<Passage> inMatchOrder(QList<Passage> passages, const QList<VectorIndex::Match>& matches)
{
    QHash<qint64, qsizetype> rank; // a passage matched twice takes its better place
    for (qsizetype i = 0; i < matches.size(); ++i) {
        if (!rank.contains(matches[i].id))
            rank.insert(matches[i].id, i);
    }
    const auto rankOf = [&](const Passage& p) { return rank.value(p.id, std::numeric_limits<qsizetype>::max()); };
    std::stable_sort(passages.begin(), passages.end(),
                     [&](const Passage& a, const Passage& b) { return rankOf(a) < rankOf(b); });
    return passages;
}

} // namespace

QCoro::Task<> StudyStore::search(std::shared_ptr<std::atomic_bool> cancelled)
{
    const Repository library = m_repository;
    if (!library) {
        // The query's change showed the search as pending; without a library
        // nothing will end it, so it ends here.
        setSearching(false);
        co_return;
    }
    const qint64 number = ++m_requestNumber;
    setMeaningIssue(std::nullopt);
    if (ArabicText::normalize(m_query).isEmpty()) {
        setResults({});
        setBookHits({});
        setMatchKind(PassageMatchKind::none);
        setSearching(false);
        co_return;
    }
    setSearching(true);

    const QString query = m_query;
    const SearchScope scope = m_scope;
    const bool exactOnly = m_exactSearch;
    const auto isCancelled = [cancelled] { return cancelled && cancelled->load(); };
    // Checked after every wait: a newer request or the caller's cancellation
    // makes this one's result worthless.
    const auto stillWanted = [&] { return number == m_requestNumber && !isCancelled(); };
    // Meaning search is not a library call: it resumes even if the store is gone.
    const QPointer<StudyStore> alive(this);

    try {
        switch (scope) {
        case SearchScope::matn: {
            const MatnSearchResult found =
                co_await whileAlive(*this, library->searchMatnResult(query, matnLimit, exactOnly));
            if (stillWanted()) {
                setResults(found.passages);
                setMatchKind(found.kind);
                setBookHits({});
            }
            break;
        }
        case SearchScope::commentaries: {
            const QList<BookHit> hits = co_await whileAlive(
                *this, library->searchBooks(query, std::nullopt, commentaryLimit, exactOnly, cancelled));
            if (stillWanted()) {
                setBookHits(hits);
                setResults({});
                setMatchKind(PassageMatchKind::none);
            }
            break;
        }
        case SearchScope::meaning: {
            const QList<VectorIndex::Match> matches = co_await m_services.searchMeaning(query, meaningLimit, cancelled);
            if (!alive)
                co_return;
            QList<qint64> ids;
            for (const VectorIndex::Match& match : matches)
                ids.append(match.id);
            const QList<Passage> passages = co_await whileAlive(*this, library->savedPassages(ids));
            if (stillWanted()) {
                setResults(inMatchOrder(passages, matches));
                setMatchKind(PassageMatchKind::similar);
                setBookHits({});
            }
            break;
        }
        }
    } catch (...) {
        if (!alive)
            co_return;
        if (!isCancelled() && number == m_requestNumber) {
            const QString description = describe(std::current_exception());
            if (m_scope == SearchScope::meaning) {
                setResults({});
                setMeaningIssue(description);
            } else {
                setError(description);
            }
        }
    }
    if (number == m_requestNumber)
        setSearching(false);
}
