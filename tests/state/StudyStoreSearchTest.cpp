/*
 * Drives the store's search against a fake library that records each call as text and can hold
 * back its answers or fail on request. Each test puts a query on a started store, runs search(),
 * and compares both what the library was asked and what the store then shows: passages, book hits,
 * match kind, alert, meaning issue and the searching flag. Where searches overlap or are
 * cancelled, the call is first named in library->held, the returned task is kept, and the answer
 * is released later. The tests thus fix the order of answers themselves and do not depend on
 * timing.
 */
#include "support/FakeLibraryStore.h"

#include "library/LibraryError.h"
#include "library/MeaningSearchError.h"

#include <QSignalSpy>

namespace {

using SearchTest = FakeLibraryStore;

// Keeps the order of the passages, so comparing its result also checks the order in which they are
// shown.
QList<qint64> idsOf(const QList<Passage>& passages)
{
    QList<qint64> ids;
    for (const Passage& p : passages)
        ids.append(p.id);
    return ids;
}

const std::exception_ptr diskFailure =
    std::make_exception_ptr(LibraryError::database(QStringLiteral("disk I/O error")));

} // namespace

TEST_F(SearchTest, EachScopeAsksTheLibraryWithItsLimitsAndShowsItsOwnKindOfResult)
{
    auto store = startedStore();
    store->setExactSearch(true);
    store->setQuery(QStringLiteral("الصلاة"));
    QCoro::waitFor(store->search());
    // Comparing the whole list, not just its last entry, also shows that the setters above sent no
    // request of their own.
    EXPECT_EQ(library->calls, QStringList{QStringLiteral("searchMatnResult(الصلاة,150,true)")});
    EXPECT_EQ(idsOf(store->results()), (QList<qint64>{1, 4}));
    EXPECT_EQ(store->matchKind(), PassageMatchKind::exact);
    EXPECT_FALSE(store->searching());

    store->setScope(SearchScope::commentaries);
    store->setExactSearch(false);
    store->setQuery(QStringLiteral("قوله في الباب 10"));
    QCoro::waitFor(store->search());
    EXPECT_EQ(library->calls.last(), QStringLiteral("searchBooks(قوله في الباب 10,all,100,false)"));
    ASSERT_EQ(store->bookHits().size(), 4); // units 100 to 103
    EXPECT_EQ(store->bookHits().first().unit.id, 100);
    // The passages of the exact search before must go, and the match kind with them, because book
    // hits are not passages.
    EXPECT_TRUE(store->results().isEmpty());
    EXPECT_EQ(store->matchKind(), PassageMatchKind::none);

    // Meaning matches keep their own order, best first, not reading order.
    store->setScope(SearchScope::meaning);
    store->setQuery(QStringLiteral("النية في الطهارة"));
    // Passage 1 is matched twice, at 0.8 and at 0.1. All four ids are asked for, but the passages
    // shown are 3, 1, 4: the repeat is dropped and the better place kept. Reading order would give
    // 1, 3, 4.
    library->meaningMatches.insert(store->query(), {{3, 0.9f}, {1, 0.8f}, {4, 0.7f}, {1, 0.1f}});
    QCoro::waitFor(store->search());
    // A meaning search takes two calls: the first finds matching ids, the second reads their
    // passages in the same order.
    EXPECT_EQ(library->calls.mid(library->calls.size() - 2),
              (QStringList{QStringLiteral("meaning(النية في الطهارة,40)"), QStringLiteral("savedPassages(3 1 4 1)")}));
    EXPECT_EQ(idsOf(store->results()), (QList<qint64>{3, 1, 4}));
    EXPECT_EQ(store->matchKind(), PassageMatchKind::similar);
    EXPECT_TRUE(store->bookHits().isEmpty());
}

TEST_F(SearchTest, AQueryWithoutWordsEndsAtOnceWithoutTheLibrary)
{
    auto store = startedStore();
    // Leftovers of an earlier search are set by hand, since the checks below would pass on a fresh
    // store even if search() cleared nothing.
    store->setResults({library->matn.first()});
    store->setMatchKind(PassageMatchKind::exact);
    store->setMeaningIssue(QStringLiteral("earlier failure"));
    store->setQuery(QStringLiteral(" ؟! "));
    store->setSearching(true);
    QCoro::waitFor(store->search());
    EXPECT_TRUE(library->calls.isEmpty());
    EXPECT_TRUE(store->results().isEmpty());
    EXPECT_EQ(store->matchKind(), PassageMatchKind::none);
    EXPECT_EQ(store->meaningIssue(), std::nullopt);
    EXPECT_FALSE(store->searching());
}

TEST_F(SearchTest, OnlyTheLatestOfTwoSearchesAnsweredOutOfOrderIsShown)
{
    auto store = startedStore();
    library->held.insert(QStringLiteral("searchMatnResult"));
    store->setQuery(QStringLiteral("الطهارة"));
    // The task runs up to the held call before search() returns, so it has already taken its query
    // when the next line changes it.
    QCoro::Task<> first = store->search();
    store->setQuery(QStringLiteral("السواك"));
    QCoro::Task<> second = store->search();

    // The query in the text picks one of the two held calls, so here the newer search is answered
    // first.
    library->release(QStringLiteral("searchMatnResult(السواك"));
    QCoro::waitFor(second);
    EXPECT_EQ(idsOf(store->results()), QList<qint64>{3});
    EXPECT_FALSE(store->searching());

    // The spies start after the newer search has ended, so a count of 0 means that the late answer
    // did not even set the same values again.
    QSignalSpy results(store.get(), &StudyStore::resultsChanged);
    QSignalSpy searching(store.get(), &StudyStore::searchingChanged);
    library->release(QStringLiteral("searchMatnResult(الطهارة"));
    QCoro::waitFor(first);
    EXPECT_EQ(idsOf(store->results()), QList<qint64>{3});
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(searching.count(), 0);

    // The older one ends first: the spinner stays for the newer one.
    store->setQuery(QStringLiteral("الطهارة"));
    first = store->search();
    store->setQuery(QStringLiteral("الماء"));
    second = store->search();
    library->release(QStringLiteral("searchMatnResult(الطهارة"));
    QCoro::waitFor(first);
    EXPECT_TRUE(store->searching());
    library->release(QStringLiteral("searchMatnResult(الماء"));
    QCoro::waitFor(second);
    EXPECT_FALSE(store->searching());
    EXPECT_EQ(idsOf(store->results()), QList<qint64>{2});
}

TEST_F(SearchTest, ACancelledSearchReportsNothingButEndsItsSpinner)
{
    auto store = startedStore();
    library->held = {QStringLiteral("searchMatnResult"), QStringLiteral("searchBooks"), QStringLiteral("meaning")};
    library->meaningMatches.insert(QStringLiteral("الطهارة"), {{1, 0.9f}});
    for (const SearchScope scope : {SearchScope::matn, SearchScope::commentaries, SearchScope::meaning}) {
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(std::to_string(int(scope)) + (fails ? " failing" : " answering"));
            store->setScope(scope);
            // Words that the library would find.
            store->setQuery(scope == SearchScope::matn      ? QStringLiteral("الصلاة")
                            : scope == SearchScope::meaning ? QStringLiteral("الطهارة")
                                                            : QStringLiteral("قوله"));
            // The failures of the previous scope's second round are still in place and would spoil
            // the answering case.
            library->failures.clear();
            if (fails) {
                library->failures.insert(QStringLiteral("searchMatnResult"), diskFailure);
                library->failures.insert(QStringLiteral("searchBooks"), diskFailure);
                library->failures.insert(QStringLiteral("meaning"), diskFailure);
            }
            // Shared with the search, so the test can still change the flag after handing it over.
            auto cancelled = std::make_shared<std::atomic_bool>(false);
            QCoro::Task<> running = store->search(cancelled);
            // The order matters: the flag is raised while the library call is held, so the search
            // has to look at it after the answer or the failure arrives.
            cancelled->store(true);
            library->releaseAll();
            QCoro::waitFor(running);
            EXPECT_TRUE(store->results().isEmpty());
            EXPECT_TRUE(store->bookHits().isEmpty());
            EXPECT_EQ(store->error(), std::nullopt);
            EXPECT_EQ(store->meaningIssue(), std::nullopt);
            EXPECT_FALSE(store->searching());
        }
    }
}

TEST_F(SearchTest, FailuresGoToTheAlertOrTheMeaningPanelAndOnlyWhileLatest)
{
    auto store = startedStore();
    library->failures.insert(QStringLiteral("searchMatnResult"), diskFailure);
    library->failures.insert(QStringLiteral("searchBooks"), diskFailure);
    library->failures.insert(QStringLiteral("meaning"), std::make_exception_ptr(MeaningSearchError::consentRequired()));

    store->setQuery(QStringLiteral("الماء"));
    QCoro::waitFor(store->search());
    EXPECT_EQ(store->error(), QStringLiteral("The library could not be read: disk I/O error"));
    // Both scopes give the same message, so the first must be cleared or the next check would pass
    // on the old one.
    store->setError(std::nullopt);

    store->setScope(SearchScope::commentaries);
    store->setBookHits({BookHit{library->allUnits.first(), {1}}}); // left as it was
    QCoro::waitFor(store->search());
    EXPECT_EQ(store->error(), QStringLiteral("The library could not be read: disk I/O error"));
    EXPECT_EQ(store->bookHits().size(), 1);
    store->setError(std::nullopt);

    store->setScope(SearchScope::meaning);
    // Unlike the book hits above, which stay after a failure, old passages are cleared when a
    // meaning search fails.
    store->setResults({library->matn.first()});
    QCoro::waitFor(store->search());
    EXPECT_EQ(store->meaningIssue(), MeaningSearchError::consentRequired().description());
    EXPECT_TRUE(store->results().isEmpty());
    EXPECT_EQ(store->error(), std::nullopt);
    EXPECT_FALSE(store->searching());

    // The next search of any scope clears the panel; a superseded failure is dropped.
    library->failures.remove(QStringLiteral("meaning"));
    library->failures.insert(QStringLiteral("savedPassages"), diskFailure);
    library->held.insert(QStringLiteral("savedPassages"));
    QCoro::Task<> stale = store->search();
    // Checked before the task is awaited: the old issue goes when a search begins.
    EXPECT_EQ(store->meaningIssue(), std::nullopt);
    // An empty query ends its search at once, yet that search still counts as the latest one.
    store->setQuery(QString());
    QCoro::waitFor(store->search());
    library->releaseAll();
    QCoro::waitFor(stale);
    EXPECT_EQ(store->meaningIssue(), std::nullopt);
    EXPECT_EQ(store->error(), std::nullopt);
}
