/*
 * Checks what the store remembers between passages and between runs: the open passage, reading
 * sessions, recent searches, bookmarks and the reading position. The tests act on a store over a
 * fake library, whose lookups can be held, released or made to fail by name, and then compare the
 * store with its settings. Building a second store on the same settings shows what would come back
 * after a restart. The last test reads the settings file itself, to tell values held in memory
 * from values written.
 */
#include "support/FakeLibraryStore.h"

#include "library/LibraryError.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using HistoryTest = FakeLibraryStore;

// An unknown id gives an empty Passage, so a wrong id in a test shows up as a failed comparison.
Passage passage(const FakeStudyLibrary& library, qint64 id)
{
    for (const Passage& p : library.matn) {
        if (p.id == id)
            return p;
    }
    return {};
}

// The session begins ten minutes before its last update and has seen a single passage, which is
// both its first and its last. The tests below count on that one: continuing such a session gives
// a count of 2.
ReadingSession sessionUpdatedAt(const QDateTime& updated, qint64 passageID)
{
    return ReadingSession{QUuid::createUuid(), updated.addSecs(-600), updated, passageID, passageID,
                          QStringLiteral("كتاب الطهارة"), QStringLiteral("نص"), 1};
}

} // namespace

TEST_F(HistoryTest, OpeningAPassageStartsItsPanesAfreshAndShowsTheReaderOnce)
{
    auto store = startedStore();
    store->setFocusedUnits({{QStringLiteral("quenor"), 100}});
    store->setReadingUnits({{QStringLiteral("quenor"), 101}});
    store->setBrowsedPages({{QStringLiteral("quenor"), library->allUnits[0]}});
    store->setPaginationGaps({{QStringLiteral("quenor"), {QStringLiteral("1:30"), QStringLiteral("1:35")}}});
    store->setActivePane(QStringLiteral("quenor"));
    store->setPath({Route::chapter(library->chapterList.first())});
    // Attached after the gaps were set, so the one signal counted below comes from open() clearing
    // them.
    QSignalSpy gaps(store.get(), &StudyStore::paginationGapsChanged);

    // With the unit lookup held, open() stops halfway, and the checks below see what it has done
    // before its first wait: the passage, cleared panes, path and settings are all in place while
    // the task is still unfinished.
    library->held.insert(QStringLiteral("commentaries"));
    QCoro::Task<> opening = store->open(passage(*library, 1));
    EXPECT_EQ(store->passage(), passage(*library, 1));
    EXPECT_TRUE(store->focusedUnits().isEmpty());
    EXPECT_TRUE(store->readingUnits().isEmpty());
    EXPECT_TRUE(store->browsedPages().isEmpty());
    EXPECT_TRUE(store->paginationGaps().isEmpty());
    EXPECT_EQ(gaps.count(), 1);
    EXPECT_EQ(store->activePane(), QStringLiteral("quenor")) << "left as it was";
    EXPECT_EQ(defaults.value(QStringLiteral("lastPassageID")), qint64(1));
    // The chapter stays underneath, with the reader on top of it.
    EXPECT_EQ(store->path().size(), 2);
    EXPECT_TRUE(store->isReading());
    EXPECT_EQ(defaults.value(QStringLiteral("wasReading")), true);
    EXPECT_FALSE(opening.isReady()) << "returns once the units are in";
    // Holding goes by the name of the lookup, releasing by the whole call with its argument.
    library->release(QStringLiteral("commentaries(1)"));
    QCoro::waitFor(opening);
    EXPECT_EQ(store->commentaries(), library->linked.value(1));

    // The same passage again: no second reader, no new count in the session.
    library->held.clear();
    // Reopening the open passage must change neither the path nor the count. The passage after it
    // raises the count to 2 and moves the session's last passage, while its first stays.
    QCoro::waitFor(store->open(passage(*library, 1)));
    EXPECT_EQ(store->path().size(), 2);
    ASSERT_EQ(store->sessions().size(), 1);
    EXPECT_EQ(store->sessions().first().passageCount, 1);
    QCoro::waitFor(store->open(passage(*library, 2)));
    EXPECT_EQ(store->sessions().first().passageCount, 2);
    EXPECT_EQ(store->sessions().first().lastPassageID, 2);
    EXPECT_EQ(store->sessions().first().firstPassageID, 1);
}

TEST_F(HistoryTest, ASessionContinuesWithinHalfAnHour)
{
    const QDateTime now = QDateTime::currentDateTime();
    struct Case {
        const char* name;
        QDateTime updated;
        bool continued;
    };
    // The cases lie a minute either side of the thirty-minute limit. In the third the session was
    // updated an hour in the future, as after a clock is set back; the negative gap counts as
    // recent.
    const QList<Case> cases{{"after29Minutes", now.addSecs(-29 * 60), true},
                            {"after31Minutes", now.addSecs(-31 * 60), false},
                            {"clockSetBack", now.addSecs(3600), true}};
    auto store = startedStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ReadingSession> stored;
        // Twenty sessions, an hour apart and newest first, fill the list. A new session must then
        // push one out, and the size is 20 whether the session continues or not.
        for (int i = 0; i < 20; ++i)
            stored.append(sessionUpdatedAt(c.updated.addSecs(-i * 3600), 3));
        store->setSessions(stored);
        QCoro::waitFor(store->open(passage(*library, 4)));

        const QList<ReadingSession> sessions = store->sessions();
        ASSERT_EQ(sessions.size(), 20);
        EXPECT_EQ(sessions.first().lastPassageID, 4);
        EXPECT_EQ(sessions.first().lastText, passage(*library, 4).text);
        EXPECT_EQ(sessions.first().chapterTitle, passage(*library, 4).chapterTitle);
        // A continued session is changed in place: it keeps its id and its first passage 3, its
        // count goes from 1 to 2, and the oldest entry stays.
        if (c.continued) {
            EXPECT_EQ(sessions.first().id, stored.first().id);
            EXPECT_EQ(sessions.first().passageCount, 2);
            EXPECT_EQ(sessions.first().firstPassageID, 3);
            EXPECT_EQ(sessions.last(), stored.last());
        } else {
            // A new session moves every stored one down a place: stored[0] is now second,
            // stored[18] is last, and stored[19] is gone.
            EXPECT_EQ(sessions.first().passageCount, 1);
            EXPECT_EQ(sessions.first().firstPassageID, 4);
            EXPECT_EQ(sessions[1], stored.first());
            EXPECT_EQ(sessions.last(), stored[18]) << "the oldest is dropped";
        }
        EXPECT_EQ(StudyStore(defaults, services()).sessions(), sessions) << "stored as shown";
    }
}

TEST_F(HistoryTest, OpeningByIdFollowsOldIdsAndIgnoresUnknownOnes)
{
    auto store = startedStore();
    // An id the library does not know leaves the store as it was, with no passage and no reader.
    QCoro::waitFor(store->open(qint64(999)));
    EXPECT_EQ(store->passage(), std::nullopt);
    EXPECT_TRUE(store->path().isEmpty());

    // 500 leads to passage 2, and it is the id 2 that goes into the settings, so the old id is not
    // kept.
    QCoro::waitFor(store->open(qint64(500)));
    EXPECT_EQ(store->passage(), passage(*library, 2));
    EXPECT_EQ(defaults.value(QStringLiteral("lastPassageID")), qint64(2));

    // A failed lookup is reported, and the passage already open stays open.
    library->failures.insert(QStringLiteral("passage"),
                             std::make_exception_ptr(LibraryError::database(QStringLiteral("database is locked"))));
    QCoro::waitFor(store->open(qint64(3)));
    EXPECT_EQ(store->error(), QStringLiteral("The library could not be read: database is locked"));
    EXPECT_EQ(store->passage(), passage(*library, 2));
}

TEST_F(HistoryTest, RecordsSearchesNewestFirstAndOnlyWithWords)
{
    // This store is never started: recording searches touches the settings and not the library.
    StudyStore store(defaults, services());
    store.setQuery(QStringLiteral("  الماء\n"));
    store.recordSearch();
    ASSERT_EQ(store.recentSearches().size(), 1);
    EXPECT_EQ(store.recentSearches().first().query, QStringLiteral("الماء"));
    EXPECT_EQ(store.recentSearches().first().scope, QStringLiteral("matn"));

    // Spaces with an Arabic question mark and comma hold no word, so nothing is recorded.
    store.setQuery(QStringLiteral(" ؟ ، "));
    store.recordSearch();
    EXPECT_EQ(store.recentSearches().size(), 1);

    // With the first search these make sixteen, one over the limit of fifteen, so the first falls
    // off and the words 14 down to 0 remain.
    for (int i = 0; i < 15; ++i) {
        store.setQuery(QStringLiteral("كلمة ") + QString::number(i));
        store.recordSearch();
    }
    store.setScope(SearchScope::commentaries);
    // This new entry pushes out word 0. Recording word 3 in the matn again only moves it, so
    // nothing more is lost: the list is matn 3, commentaries 3, then 14 down to 1 without 3,
    // fifteen in all.
    store.setQuery(QStringLiteral("كلمة 3"));
    store.recordSearch(); // another scope: another entry
    store.setScope(SearchScope::matn);
    store.recordSearch(); // the same again moves to the front
    const QList<RecentSearch> searches = store.recentSearches();
    ASSERT_EQ(searches.size(), 15);
    EXPECT_EQ(searches[0].id(), QStringLiteral("matn|كلمة 3"));
    EXPECT_EQ(searches[1].id(), QStringLiteral("commentaries|كلمة 3"));
    EXPECT_EQ(searches[2].id(), QStringLiteral("matn|كلمة 14"));
    EXPECT_EQ(searches.last().id(), QStringLiteral("matn|كلمة 1")) << "the oldest fell off";
    EXPECT_EQ(StudyStore(defaults, services()).recentSearches(), searches);

    // Forgetting reaches the settings at once, so the entry does not return in a new store.
    store.forget(searches[1]);
    EXPECT_EQ(store.recentSearches().size(), 14);
    EXPECT_EQ(StudyStore(defaults, services()).recentSearches().size(), 14);
}

TEST_F(HistoryTest, RerunPutsTheSearchBackAndGoesHome)
{
    StudyStore store(defaults, services());
    // The store begins in a different state on each point checked: the reader is on show, another
    // scope is set and there are old results.
    store.setPath({Route::reader()});
    store.setScope(SearchScope::commentaries);
    store.setResults({passage(*library, 1)});
    store.rerun({QStringLiteral("الماء"), QStringLiteral("unknown scope"), QDateTime::currentDateTime()});
    EXPECT_EQ(store.scope(), SearchScope::matn);
    EXPECT_TRUE(store.results().isEmpty());
    EXPECT_EQ(store.query(), QStringLiteral("الماء"));
    // Already true when rerun() returns, though the test has not called search(). The old results
    // are gone by then, so they cannot pass for those of the new query.
    EXPECT_TRUE(store.searching());
    EXPECT_TRUE(store.path().isEmpty());
    EXPECT_EQ(defaults.value(QStringLiteral("wasReading")), false);
    EXPECT_EQ(store.searchFocusRequest(), 1);
}

// A recent search comes back only in a scope the home screen can show: a
// meaning search kept from a build with the meaning index reruns in the matn
// without one, and so asks for no consent that could not help.
TEST_F(HistoryTest, ARerunKeepsToTheScopesOnOffer)
{
    struct Case {
        const char* name;
        const char* stored;
        bool meaningIndex;
        SearchScope expected;
    };
    const Case cases[] = {
        {"unknown", "unknown scope", false, SearchScope::matn},
        {"meaning without the index", "meaning", false, SearchScope::matn},
        {"meaning with the index", "meaning", true, SearchScope::meaning},
        {"commentaries", "commentaries", false, SearchScope::commentaries},
        {"matn with the index", "matn", true, SearchScope::matn},
    };
    const QByteArray shipped = qgetenv("TALVERA_SORVIK_RESOURCES");
    // One store serves all cases while the resource folder changes beneath it, so rerun() has to
    // look for the index each time and not rely on what was there at the start.
    auto store = startedStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir resources;
        qputenv("TALVERA_SORVIK_RESOURCES", resources.path().toUtf8());
        if (c.meaningIndex) {
            QFile index(QDir(resources.path()).filePath(QStringLiteral("matn-embeddings.bin")));
            ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        }
        // The store is first put in a scope other than the expected one, so a rerun that left the
        // scope alone would fail.
        store->setScope(SearchScope::commentaries == c.expected ? SearchScope::matn : SearchScope::commentaries);
        store->rerun({QStringLiteral("الماء"), QString::fromLatin1(c.stored), QDateTime::currentDateTime()});
        EXPECT_EQ(store->scope(), c.expected);
        if (!c.meaningIndex) {
            // Runs the search to its end, since an issue with the meaning search could come up
            // there and not in rerun() itself.
            QCoro::waitFor(store->search());
            EXPECT_EQ(store->meaningIssue(), std::nullopt);
        }
    }
    qputenv("TALVERA_SORVIK_RESOURCES", shipped);
}

TEST_F(HistoryTest, BookmarksKeepReadingOrderAndTheKey)
{
    auto store = startedStore();
    store->toggleSaved(passage(*library, 3));
    store->toggleSaved(passage(*library, 1));
    // Passage 3 was saved first, yet 1 comes before it: the order is that of the book and not of
    // saving.
    EXPECT_EQ(store->saved(), (QList<Passage>{passage(*library, 1), passage(*library, 3)}));
    EXPECT_EQ(defaults.value(QStringLiteral("savedPassageIDs")), (QVariantList{qint64(1), qint64(3)}));

    // A second toggle removes the bookmark, and the list, the id set and the settings must all
    // agree on that.
    store->toggleSaved(passage(*library, 3));
    EXPECT_EQ(store->saved(), QList<Passage>{passage(*library, 1)});
    EXPECT_EQ(store->savedIDs(), QSet<qint64>{1});
    EXPECT_EQ(defaults.value(QStringLiteral("savedPassageIDs")), QVariantList{qint64(1)});
}

TEST_F(HistoryTest, ResumeShowsTheReaderOnlyForAnOpenPassage)
{
    auto store = startedStore();
    // With no passage open there is nothing to return to, so the path stays empty.
    store->resume();
    EXPECT_TRUE(store->path().isEmpty());

    QCoro::waitFor(store->open(passage(*library, 2)));
    // Goes home but leaves the passage open. Resuming twice must still put a single reader on the
    // path.
    store->setPath({});
    store->resume();
    store->resume();
    EXPECT_EQ(store->path(), QList<Route>{Route::reader()});
    EXPECT_TRUE(store->isReading());

    const QList<ReadingSession> sessions = store->sessions();
    store->forget(sessions.first());
    EXPECT_TRUE(store->sessions().isEmpty());
    EXPECT_TRUE(StudyStore(defaults, services()).sessions().isEmpty());
}

// The reading position and the sessions change at every step, so they wait
// for the hold-back; a write the user asked for (a bookmark, a preference)
// takes them along at once, and closing the settings writes what is left.
TEST_F(HistoryTest, TheReadingPositionIsHeldBackAndTakenAlongByTheNextWrite)
{
    const QString path = dir.filePath(QStringLiteral("held.json"));
    const QString lastID = QStringLiteral("lastPassageID");
    const QString sessions = QStringLiteral("readingSessions");
    // Opens the file afresh at each call, so it sees only what has been written to disk. The live
    // Defaults object also gives the values still held back.
    const auto inFile = [&](const QString& key) { return Defaults(path).value(key); };
    {
        // A hold-back that never runs out during the test.
        Defaults held(path, std::chrono::hours(1));
        StudyStore store(held, services());
        QCoro::waitFor(store.start());
        // The first opening puts the reader on top, a plain write that takes
        // the position along; the steps after it write nothing.
        for (const qint64 id : {1, 2, 3, 4})
            QCoro::waitFor(store.open(passage(*library, id)));
        // After opening 1, 2, 3 and 4 the settings in memory say 4, while the file still says 1
        // from the write that showed the reader.
        EXPECT_EQ(held.value(lastID), QVariant(qint64(4)));
        EXPECT_EQ(inFile(lastID), QVariant(qint64(1)));
        ASSERT_EQ(store.sessions().size(), 1);
        EXPECT_NE(inFile(sessions), held.value(sessions));

        // The bookmark is for passage 2, but its write also carries the held position, 4, and the
        // sessions.
        store.toggleSaved(passage(*library, 2));
        EXPECT_EQ(inFile(lastID), QVariant(qint64(4)));
        EXPECT_EQ(inFile(sessions), held.value(sessions));

        QCoro::waitFor(store.open(passage(*library, 3)));
        // A preference takes the held values along in the same way as a bookmark.
        store.setAppearance(AppAppearance::dark);
        EXPECT_EQ(inFile(lastID), QVariant(qint64(3)));
        EXPECT_EQ(inFile(sessions), held.value(sessions));

        // Left unwritten on purpose, so that only closing the settings at the end of the block can
        // put this position in the file.
        QCoro::waitFor(store.open(passage(*library, 2)));
    }
    // The block has ended, which destroyed the store first and then the settings it used, so the
    // last position was still there to be written.
    EXPECT_EQ(inFile(lastID), QVariant(qint64(2)));
    EXPECT_EQ(inFile(QStringLiteral("savedPassageIDs")), QVariantList{qint64(2)});

    // With nothing else written, the hold-back running out writes them.
    Defaults soon(path, std::chrono::milliseconds(10));
    StudyStore store(soon, services());
    QCoro::waitFor(store.start());
    QCoro::waitFor(store.open(passage(*library, 4)));
    QCoro::waitFor(store.open(passage(*library, 1)));
    // qWaitFor keeps the event loop running while it waits, which a timed write needs, and returns
    // as soon as the value is there. The ten seconds are only an upper limit for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return inFile(lastID) == QVariant(qint64(1)); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return inFile(sessions) == soon.value(sessions); }, 10000));
}
