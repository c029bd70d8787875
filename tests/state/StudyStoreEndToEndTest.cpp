/*
 * Drives the store over the bundled sample library with its standard services, in the order a user
 * would: start, search, open, step forward and back. Each stage uses what the one before left in
 * the store, so the order matters. Settings and notes live in a temporary folder. The count of
 * library uses on the main thread, taken before the start, must not have moved by the end.
 */
#include "library/LibraryRepository.h"
#include "state/AppAppearance.h"
#include "state/StudyStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

// The shipped sample library through the store, as the application reaches it.
TEST(StudyStoreEndToEnd, StartsSearchesOpensAndStepsOnTheSampleLibrary)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("settings.json")));
    StudyStore::Services services = StudyStore::Services::standard();
    // Changed before the store is built from these services, so that the test's notes stay in the
    // temporary folder.
    services.notesPath = dir.filePath(QStringLiteral("Notes.store"));
    StudyStore store(defaults, services);
    // A starting value and not zero is compared later, since the counter is shared and may already
    // have been raised.
    const qint64 mainThreadUses = LibraryRepository::mainThreadUses();

    QCoro::waitFor(store.start());
    ASSERT_EQ(store.error(), std::nullopt);
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(store.chapters().size(), 4);
    ASSERT_TRUE(store.statistics());

    store.setQuery(QStringLiteral("الوضوء ستة"));
    QCoro::waitFor(store.search());
    ASSERT_EQ(store.error(), std::nullopt);
    ASSERT_FALSE(store.results().isEmpty());
    EXPECT_EQ(store.matchKind(), PassageMatchKind::exact);
    EXPECT_FALSE(store.searching());

    const Passage first = store.results().first();
    store.recordSearch();
    QCoro::waitFor(store.open(first));
    EXPECT_TRUE(store.isReading());
    EXPECT_FALSE(store.commentaries().isEmpty());
    for (const Commentary& unit : store.commentaries())
        EXPECT_NE(unit.status, QStringLiteral("rejected"));

    QCoro::waitFor(store.step(true));
    ASSERT_TRUE(store.passage());
    EXPECT_EQ(store.passage()->position, first.position + 1);
    QCoro::waitFor(store.step(false));
    EXPECT_EQ(store.passage(), first);
    // The opening, the step forward and the step back make three: returning to a passage already
    // seen counts again.
    EXPECT_EQ(store.sessions().first().passageCount, 3);
    EXPECT_EQ(store.error(), std::nullopt);

    EXPECT_EQ(LibraryRepository::mainThreadUses(), mainThreadUses) << "the library was used on the main thread";
    // And the count does see such a use.
    LibraryRepository direct(LibraryRepository::bundledURL());
    // Called straight from the test's own thread. Without this, a counter that never moved would
    // pass the check above.
    direct.statistics();
    EXPECT_GT(LibraryRepository::mainThreadUses(), mainThreadUses);
    // The palette belongs to the whole application, so it goes back to the desktop's colours for
    // later tests.
    AppAppearances::apply(AppAppearance::system);
}
