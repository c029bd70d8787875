/*
 * Runs searchBooks on a small library and compares the unit ids it returns, order included. The
 * search has two stages: units that hold the query as a phrase are returned alone, and when there
 * are none, units are scored on the query's words unless exactOnly is set. The tests follow both
 * stages through ranking, limit, source filter and cancellation. They also check the passages
 * attached to each hit, with a separate library of 1200 units for large results.
 */
#include "support/FixtureLibrary.h"

#include "library/CancelledError.h"
#include "library/LibraryError.h"

#include <gtest/gtest.h>

namespace {

// Units 6, 7, 9 and 10 serve the six-word query, the others the phrase and word queries. A link
// names its passage first and its unit second. The three links of unit 1 are inserted for passages
// 3, 1 and 2, so an expected order of 1, 3 cannot come from the order of insertion.
QString commentarySql()
{
    return QStringLiteral(R"sql(
INSERT INTO sources VALUES ('quenor','شرح كوينور','',NULL,'','');
INSERT INTO sources VALUES ('lumask','شرح لوماسك','',NULL,'','');
INSERT INTO chapters VALUES (1,'كتاب الطهارة',1);
INSERT INTO passages VALUES (1,1,1,'الطهارة شرط',1,1);
INSERT INTO passages VALUES (2,1,2,'الصلاة',1,1);
INSERT INTO passages VALUES (3,1,3,'الجمهور',1,2);

INSERT INTO units VALUES (1,'quenor',1,1,'قوله الطهارة شرط لصحة الصلاة',NULL);
INSERT INTO units VALUES (2,'quenor',1,2,'الطَّهارةُ شرطٌ في الصلاة والطواف',NULL);
INSERT INTO units VALUES (3,'lumask',1,1,'شرط الطهارة لصحة الصلاة عند الجمهور',NULL);
INSERT INTO units VALUES (4,'lumask',1,2,'الطهارات أنواع',NULL);
INSERT INTO units VALUES (5,'lumask',1,3,'الزكاة والصلاة',NULL);
INSERT INTO units VALUES (6,'quenor',2,1,'فجر شمس قمر بدر نجم سعد',NULL);
INSERT INTO units VALUES (7,'quenor',2,2,'سعد نجم بدر قمر وهو شمس فجر',NULL);
INSERT INTO units VALUES (8,'quenor',2,3,'الطهارة شرط الطهارة شرط',NULL);
INSERT INTO units VALUES (9,'lumask',2,1,'بدر السعد نجم بدرها ثم قمر شمس فجر سعد',NULL);
INSERT INTO units VALUES (10,'lumask',2,2,'سعد نجم قمر بدر شمس وفجر',NULL);

INSERT INTO links VALUES (3,1,'','','reviewed','','');
INSERT INTO links VALUES (1,1,'','','source-checked','','');
INSERT INTO links VALUES (2,1,'','','rejected','','');
)sql");
}

// Keeps the order of the hits, so comparing the lists also checks the ranking.
QList<qint64> ids(const QList<BookHit>& hits)
{
    QList<qint64> result;
    for (const BookHit& hit : hits)
        result.append(hit.id());
    return result;
}

class CommentarySearchTest : public ::testing::Test {
protected:
    // The default limit lies above the ten units of the library, so nothing is cut off unless a
    // test asks for it.
    QList<qint64> search(const QString& query, qint64 limit = 100, bool exactOnly = false,
                         const std::optional<QString>& source = std::nullopt)
    {
        return ids(repository->searchBooks(query, source, limit, exactOnly));
    }

    // Must be declared before the repository: members are initialised in this order and destroyed
    // in reverse, so the library exists before it is opened and outlives its reader.
    FixtureLibrary fixture{commentarySql()};
    std::unique_ptr<LibraryRepository> repository = fixture.open();
};

// Unit 2 carries vowel signs and still matches the bare phrase. Unit 3 has both words in the
// opposite order; it stays out because phrase hits are not topped up with scored ones.
TEST_F(CommentarySearchTest, PhraseHitsComeInRankOrderWithNothingInexactAdded)
{
    // The short unit that repeats the phrase ranks first.
    EXPECT_EQ(search(QStringLiteral("الطهارة شرط")), (QList<qint64>{8, 1, 2}));
    // The limit cuts after ranking: unit 8 is left, not the lowest id.
    EXPECT_EQ(search(QStringLiteral("الطهارة شرط"), 1), (QList<qint64>{8}));
    // The comma disappears in normalisation, so even an exact search finds the phrase.
    EXPECT_EQ(search(QStringLiteral("الطهارة، شرط"), 100, true), (QList<qint64>{8, 1, 2}));
}

TEST_F(CommentarySearchTest, UnitsCarryTheirLinkedPassagesWithoutRejectedOnes)
{
    const QList<BookHit> hits = repository->searchBooks(QStringLiteral("قوله"), std::nullopt, 100, false);
    ASSERT_EQ(hits.size(), 1);
    // The rejected link to passage 2 is missing, and the rest come in ascending order.
    EXPECT_EQ(hits[0].passageIDs, (QList<qint64>{1, 3}));
    // A hit carries the same full record as a direct read of the unit.
    EXPECT_EQ(hits[0].unit, *repository->unit(1));
    EXPECT_TRUE(repository->searchBooks(QStringLiteral("أنواع"), std::nullopt, 100, false)[0].passageIDs.isEmpty());
}

// None of these queries occurs as a phrase, so each one reaches the scored stage. With two words
// both are needed: unit 5 has الزكاة but not الحج, so that query finds nothing. With three words
// two are enough, and a unit with all three comes first even when its id is higher.
TEST_F(CommentarySearchTest, InexactQueriesAreScoredOnTheirWords)
{
    struct Case {
        const char* query;
        QList<qint64> expected;
    };
    const Case cases[] = {
        {"الصلاة شرط", {1, 2, 3}},                   // both words, equal scores by id
        {"الطهار", {1, 2, 3, 4, 8}},                 // the last word as a prefix
        {"الطهارة الصلاة الزكاة", {1, 2, 3}},        // two of three words will do
        {"الطهارة الصلاة الجمهور", {3, 1, 2}},       // all three beat two of three
        {"الزكاة الحج", {}},                         // two words need both
        // Six words: every word and two sampled runs, one of them inside longer
        // words ("السعد نجم بدرها"). Unit 6 has all words but no run, unit 10
        // only one run.
        {"سعد نجم بدر قمر شمس فجر", {7, 9}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search(QString::fromUtf8(c.query)), c.expected) << c.query;
    // Without the limit this prefix finds 1, 2, 3, 4 and 8; the limit keeps the first two.
    EXPECT_EQ(search(QStringLiteral("الطهار"), 2), (QList<qint64>{1, 2}));
    // Three units hold both words, but none holds them as this phrase, and exactOnly leaves out
    // the scored stage.
    EXPECT_TRUE(search(QStringLiteral("الصلاة شرط"), 100, true).isEmpty());
}

TEST_F(CommentarySearchTest, SourceLimitsBothStages)
{
    // The filter has to work inside the phrase stage. If it ran afterwards, the phrase hits of
    // quenor would keep the scored stage from running, and the filter would then leave an empty
    // list instead of unit 3.
    const QString lumask = QStringLiteral("lumask");
    // Lumask has the two words but not the phrase.
    EXPECT_EQ(search(QStringLiteral("الطهارة شرط"), 100, false, lumask), (QList<qint64>{3}));
    EXPECT_EQ(search(QStringLiteral("الطهارة شرط"), 100, true, lumask), QList<qint64>{});
    // Units 1 and 3 both hold this phrase; the source leaves unit 3.
    EXPECT_EQ(search(QStringLiteral("لصحة الصلاة"), 100, false, lumask), (QList<qint64>{3}));
    EXPECT_EQ(search(QStringLiteral("الطهار"), 100, false, QStringLiteral("quenor")), (QList<qint64>{1, 2, 8}));
}

TEST_F(CommentarySearchTest, CancellationStopsOnlyTheScoredStage)
{
    // The flag is set before the search starts, so the test does not depend on timing.
    const auto cancelled = std::make_shared<std::atomic_bool>(true);
    EXPECT_EQ(ids(repository->searchBooks(QStringLiteral("الطهارة شرط"), std::nullopt, 100, false, cancelled)),
              (QList<qint64>{8, 1, 2}));
    EXPECT_THROW(repository->searchBooks(QStringLiteral("الطهار"), std::nullopt, 100, false, cancelled),
                 CancelledError);
    // With the same flag cleared the same query runs to its end, so the exception came from the
    // flag.
    cancelled->store(false);
    EXPECT_EQ(ids(repository->searchBooks(QStringLiteral("الطهار"), std::nullopt, 100, false, cancelled)).size(), 5);
}

// A pasted text of thousands of words that no unit holds finds no candidate to
// score, so only the reading of its words can notice that the search is stale.
TEST_F(CommentarySearchTest, CancellationStopsReadingALongPastedQuery)
{
    const QString pasted = QStringList(5000, QStringLiteral("غائب")).join(QLatin1Char(' '));
    const auto cancelled = std::make_shared<std::atomic_bool>(true);
    EXPECT_THROW(repository->searchBooks(pasted, std::nullopt, 100, false, cancelled), CancelledError);
    cancelled->store(false);
    // The length of the query is no error in itself: unless cancelled, it simply finds nothing.
    EXPECT_TRUE(repository->searchBooks(pasted, std::nullopt, 100, false, cancelled).isEmpty());
}

TEST_F(CommentarySearchTest, QueryOfNothingNeverReachesTheDatabase)
{
    // Even with the full-text table gone, a query that normalises to nothing is no error.
    FixtureLibrary broken(commentarySql(), std::nullopt, QStringLiteral("DROP TABLE unit_search;"));
    // This local hides the fixture's repository, which still has its full-text table.
    auto repository = broken.open();
    EXPECT_TRUE(repository->searchBooks(QStringLiteral("؟ ،  ًّ"), std::nullopt, 100, false).isEmpty());
    // Shows that the table is really gone: one real word is enough to make the search fail.
    EXPECT_THROW(repository->searchBooks(QStringLiteral("الطهارة"), std::nullopt, 100, false), LibraryError);
}

} // namespace

namespace {

// Each unit has one link, alternating between two passages, so a link that is lost or given to a
// neighbouring unit shows up.
TEST(CommentarySearchMany, EveryHitGetsItsOwnLinksBeyondOneStatementsWorth)
{
    QString sql = QStringLiteral("INSERT INTO sources VALUES ('quenor','شرح','',NULL,'','');"
                                 "INSERT INTO chapters VALUES (1,'باب',1);"
                                 "INSERT INTO passages VALUES (1,1,1,'نص',1,1);"
                                 "INSERT INTO passages VALUES (2,1,2,'نص',1,1);");
    for (int i = 1; i <= 1200; ++i) {
        sql += QStringLiteral("INSERT INTO units VALUES (%1,'quenor',1,%1,'شرح مكرر',NULL);").arg(i);
        // The passage is 1 + i % 2: unit 1 links to passage 2, unit 2 to passage 1, unit 3 to
        // passage 2 again.
        sql += QStringLiteral("INSERT INTO links VALUES (%1,%2,'','','reviewed','','');").arg(1 + i % 2).arg(i);
    }
    FixtureLibrary fixture(sql);
    // The limit of 2000 lies above the 1200 units, so it cannot hide missing hits.
    const QList<BookHit> hits = fixture.open()->searchBooks(QStringLiteral("شرح مكرر"), std::nullopt, 2000, true);
    ASSERT_EQ(hits.size(), 1200);
    for (const BookHit& hit : hits)
        ASSERT_EQ(hit.passageIDs, QList<qint64>{1 + hit.id() % 2}) << hit.id();
}

} // namespace
