/*
 * Runs LibraryRepository against small fixture databases to pin how a reader steps between
 * passages, book pages and linked units, and how chat queries filter, order and limit their rows.
 * SteppingTest opens the standard fixture plus one extra unit for each test, so the expected ids
 * refer to those rows. Stepping calls take the current place, a direction and, for units, the
 * reading position from which the nearest linked passage is chosen. ChatLimits builds its own
 * larger library, because a clamp shows only when more rows match than may be returned.
 */
#include "support/FixtureLibrary.h"

#include <gtest/gtest.h>

namespace {

// Keeps the order of the records, so comparing the result checks sorting as well as membership.
template <typename T>
QList<qint64> ids(const QList<T>& records)
{
    QList<qint64> result;
    for (const T& record : records)
        result.append(record.id);
    return result;
}

// The standard library plus an orvatt unit linked to two passages at the same
// distance (positions 2 and 4) from position 3, the later one inserted first.
QString steppingSql()
{
    // Unit 105 goes in before the links that name it, and both follow the standard rows that hold
    // passages 11 and 20. With 20 inserted first, a tie settled by insertion order would give 20
    // and fail the tests that expect 11.
    return FixtureLibrary::standardSql() + QStringLiteral(R"sql(
INSERT INTO units VALUES (105,'orvatt',3,1,'قوله ووقت الظهر',NULL);
INSERT INTO links VALUES (20,105,'','same-printed-page','reviewed','','');
INSERT INTO links VALUES (11,105,'','same-printed-page','reviewed','','');
)sql");
}

class SteppingTest : public ::testing::Test {
protected:
    // Declared before the repository, so the fixture is built first and destroyed after the
    // repository opened from it.
    FixtureLibrary fixture{steppingSql()};
    std::unique_ptr<LibraryRepository> repository = fixture.open();
};

TEST_F(SteppingTest, MatnStepsInReadingOrderAndStopsAtBothEnds)
{
    // The argument is a reading position while the result is a passage id: passage 12 sits at
    // position 3, so it is reached from 2 going forward and from 4 going back.
    EXPECT_EQ(repository->adjacentPassage(2, true)->id, 12);
    EXPECT_EQ(repository->adjacentPassage(4, false)->id, 12);
    // Position 0 lies before the first passage, so a forward step from it finds the first one.
    EXPECT_EQ(repository->adjacentPassage(0, true)->id, 10);
    EXPECT_FALSE(repository->adjacentPassage(1, false).has_value());
    EXPECT_FALSE(repository->adjacentPassage(5, true).has_value());
}

TEST_F(SteppingTest, BookPagesStepByIdAndStopAtBothEndsOfTheSource)
{
    // The arguments are the source, the current unit id, the direction (true is forward), the
    // reading position and checkedOnly.
    const auto next = repository->adjacentBookPage(QStringLiteral("quenor"), 100, true, 1, false);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->unit.id, 101);
    EXPECT_EQ(next->passageID, 11);
    EXPECT_TRUE(next->unit.isBookPage);
    EXPECT_EQ(next->unit.status, QStringLiteral("reviewed")); // the link's own data
    EXPECT_EQ(next->unit.evidence, QStringLiteral("والماء المطلق"));

    // Larger unit ids exist in other sources, such as 103 and 104, but a step does not leave its
    // own source.
    EXPECT_FALSE(repository->adjacentBookPage(QStringLiteral("quenor"), 101, true, 1, false).has_value());
    EXPECT_FALSE(repository->adjacentBookPage(QStringLiteral("quenor"), 100, false, 1, false).has_value());
    EXPECT_EQ(repository->adjacentBookPage(QStringLiteral("quenor"), 101, false, 1, false)->unit.id, 100);
}

// A page turn reads the next unit of one work by id; without an index on that
// pair the database sorts the whole work for every turn.
TEST_F(SteppingTest, BookPageStepReadsTheWorkInIdOrderWithoutSorting)
{
    // One comparison for each direction: the next id is the smallest above the current one, the
    // previous id the largest below it.
    for (const QString& comparison : {QStringLiteral("> ? ORDER BY u.id ASC"), QStringLiteral("< ? ORDER BY u.id DESC")}) {
        // Column 3 of SQLite's EXPLAIN QUERY PLAN output is the readable detail of each plan step.
        const QStringList plan = repository->rows<QString>(
            QStringLiteral("EXPLAIN QUERY PLAN SELECT u.id FROM units u JOIN sources s ON s.id=u.source_id "
                           "WHERE u.source_id=? AND u.id ") + comparison + QStringLiteral(" LIMIT 1"),
            {QStringLiteral("quenor"), qint64(100)}, [](const LibraryRepository::Row& row) { return row.text(3); });
        SCOPED_TRACE(plan.join(QLatin1Char('\n')).toStdString());
        // SQLite names a temporary B-tree in the plan when it has to sort. Without one the rows
        // already arrive in id order, and LIMIT 1 can stop at the first.
        EXPECT_FALSE(plan.join(QLatin1Char(' ')).contains(QStringLiteral("TEMP B-TREE")));
    }
}

TEST_F(SteppingTest, BookPageWithoutQualifyingLinkHasNoPassage)
{
    // Unit 103's only link is a candidate: stepped to either way, linked only without checkedOnly.
    const auto all = repository->adjacentBookPage(QStringLiteral("lumask"), 102, true, 3, false);
    EXPECT_EQ(all->passageID, 12);
    EXPECT_EQ(all->unit.status, QStringLiteral("candidate"));

    const auto checked = repository->adjacentBookPage(QStringLiteral("lumask"), 102, true, 3, true);
    ASSERT_TRUE(checked.has_value());
    EXPECT_EQ(checked->unit.id, 103);
    EXPECT_FALSE(checked->passageID.has_value());
    EXPECT_TRUE(checked->unit.isBookPage);
    // With the candidate link filtered out, its status must not leak into the page, which falls
    // back to the unreviewed status and the label for an unlinked page.
    EXPECT_EQ(checked->unit.status, QStringLiteral("unreviewed"));
    EXPECT_EQ(checked->unit.relationship(), QStringLiteral("Book page · no synchronized link"));

    // Unit 104's links are all rejected.
    const auto rejected = repository->adjacentBookPage(QStringLiteral("brisken"), 0, true, 1, false);
    // Starting from id 0 gives the first unit of the source. Rejected links do not count even when
    // checkedOnly is false.
    EXPECT_EQ(rejected->unit.id, 104);
    EXPECT_FALSE(rejected->passageID.has_value());
}

TEST_F(SteppingTest, NearestLinkedPassageWinsAndTiesTakeTheEarlier)
{
    // From position 3 both passages are one step away, so the earlier, 11, wins. From position 5
    // the distances are 3 and 1, so 20 wins.
    EXPECT_EQ(repository->adjacentBookPage(QStringLiteral("orvatt"), 0, true, 3, false)->passageID, 11);
    EXPECT_EQ(repository->adjacentBookPage(QStringLiteral("orvatt"), 0, true, 5, false)->passageID, 20);
}

TEST_F(SteppingTest, LinkedUnitsStepInPrintedOrderWithTheNearestPassage)
{
    using Step = LibraryRepository::LinkedUnitStep;
    // The place is given as volume, page and unit id. Units 100 and 101 share volume 1, page 30,
    // so the id decides their order. A Step holds the passage id first, then the unit id.
    EXPECT_EQ(repository->adjacentLinkedUnit(QStringLiteral("quenor"), 1, 30, 100, true, 1, false), (Step{11, 101}));
    EXPECT_EQ(repository->adjacentLinkedUnit(QStringLiteral("quenor"), 1, 30, 101, false, 1, true), (Step{10, 100}));
    EXPECT_FALSE(repository->adjacentLinkedUnit(QStringLiteral("quenor"), 1, 30, 101, true, 1, false).has_value());
    EXPECT_FALSE(repository->adjacentLinkedUnit(QStringLiteral("quenor"), 1, 30, 100, false, 1, false).has_value());

    // A later page of the same volume comes next even with a smaller id; only
    // candidate links lead there, so checkedOnly finds nothing.
    EXPECT_EQ(repository->adjacentLinkedUnit(QStringLiteral("lumask"), 2, 12, 999, true, 1, false), (Step{12, 103}));
    EXPECT_FALSE(repository->adjacentLinkedUnit(QStringLiteral("lumask"), 2, 12, 999, true, 1, true).has_value());

    // Volume, page and id of zero come before the first printed place, so the step finds unit 105,
    // and the reading position alone picks its passage.
    EXPECT_EQ(repository->adjacentLinkedUnit(QStringLiteral("orvatt"), 0, 0, 0, true, 5, false), (Step{20, 105}));
    EXPECT_EQ(repository->adjacentLinkedUnit(QStringLiteral("orvatt"), 0, 0, 0, true, 1, false), (Step{11, 105}));
}

TEST_F(SteppingTest, ChatPassagesFilterAndKeepReadingOrder)
{
    // An empty phrase puts no condition on the text here, so the remaining filters alone select
    // the passages.
    EXPECT_EQ(ids(repository->chatPassages(QString(), 1, {}, {}, {}, {}, 10)), (QList<qint64>{10, 11, 12}));
    EXPECT_EQ(ids(repository->chatPassages(QStringLiteral("الصَّلاة"), {}, {}, {}, {}, {}, 10)),
              (QList<qint64>{10, 20}));
    EXPECT_EQ(ids(repository->chatPassages(QStringLiteral("الصلاة"), {}, 2, {}, {}, {}, 10)), (QList<qint64>{20}));
    // Both ends of the position range are included: 2 is passage 11 and 4 is passage 20.
    EXPECT_EQ(ids(repository->chatPassages(QString(), {}, 2, 4, {}, {}, 10)), (QList<qint64>{11, 12, 20}));
    EXPECT_EQ(ids(repository->chatPassages(QString(), {}, {}, {}, 1, {}, 10)), (QList<qint64>{10, 11, 12, 20}));
    EXPECT_EQ(ids(repository->chatPassages(QString(), {}, {}, {}, 1, 6, 10)), (QList<qint64>{12}));
    // A phrase of punctuation alone is not treated like an empty one: it finds nothing instead of
    // listing the passages.
    EXPECT_TRUE(repository->chatPassages(QStringLiteral("،؟!"), {}, {}, {}, {}, {}, 10).isEmpty());
}

TEST_F(SteppingTest, ChatCommentariesMatchPhraseAndOnlyLinkFiltersUseCheckedOnly)
{
    const QString prayer = QStringLiteral("الصلاة");
    // No passage filter: checkedOnly is ignored and unit 104 (only rejected links) is found too.
    EXPECT_EQ(ids(repository->chatCommentaries(prayer, {}, {}, {}, {}, true, 10)), (QList<qint64>{104, 100}));
    // Once a filter depends on links, unit 104 drops out because its links are rejected.
    EXPECT_EQ(ids(repository->chatCommentaries(prayer, {}, 1, {}, {}, true, 10)), (QList<qint64>{100}));
    EXPECT_EQ(ids(repository->chatCommentaries(prayer, QStringLiteral("brisken"), {}, {}, {}, false, 10)),
              (QList<qint64>{104}));
    EXPECT_TRUE(repository->chatCommentaries(prayer, {}, 2, {}, {}, false, 10).isEmpty());
    EXPECT_EQ(ids(repository->chatCommentaries(QStringLiteral("قوله"), {}, {}, 2, 3, false, 10)),
              (QList<qint64>{101, 103, 105})); // printed order
    // Unit 103 reaches this range through a candidate link, so checkedOnly removes it and keeps
    // 101 and 105.
    EXPECT_EQ(ids(repository->chatCommentaries(QStringLiteral("قوله"), {}, {}, 2, 3, true, 10)),
              (QList<qint64>{101, 105}));
    // Unlike chatPassages, a commentary search needs a phrase and returns nothing for an empty
    // one.
    EXPECT_TRUE(repository->chatCommentaries(QString(), {}, {}, {}, {}, false, 10).isEmpty());
}

// Twenty-five passages and fifteen units that all hold the same word.
QString manyRowsSql()
{
    QString sql = QStringLiteral("INSERT INTO sources VALUES ('quenor','شرح','',NULL,'','');"
                                 "INSERT INTO chapters VALUES (1,'باب',1);");
    // The row counts lie above the caps tested below, 25 over 20 and 15 over 12, so a result of 20
    // or 12 comes from the clamp and not from running out of rows.
    for (int i = 1; i <= 25; ++i)
        sql += QStringLiteral("INSERT INTO passages VALUES (%1,1,%1,'نص مكرر',1,%1);").arg(i);
    for (int i = 1; i <= 15; ++i)
        sql += QStringLiteral("INSERT INTO units VALUES (%1,'quenor',1,%1,'شرح مكرر',NULL);").arg(i);
    return sql;
}

TEST(ChatLimits, ComeFromARemoteModelAndAreClamped)
{
    FixtureLibrary fixture(manyRowsSql());
    auto repository = fixture.open();
    const QString word = QStringLiteral("مكرر");
    // Zero and negative limits are raised to 1. The smallest qint64 is included because it has no
    // positive counterpart, so a clamp that negated it would overflow.
    for (const qint64 limit : {qint64(0), qint64(-5), std::numeric_limits<qint64>::min()}) {
        EXPECT_EQ(repository->chatPassages(word, {}, {}, {}, {}, {}, limit).size(), 1) << limit;
        EXPECT_EQ(repository->chatCommentaries(word, {}, {}, {}, {}, false, limit).size(), 1) << limit;
    }
    for (const qint64 limit : {qint64(50), std::numeric_limits<qint64>::max()}) {
        EXPECT_EQ(repository->chatPassages(word, {}, {}, {}, {}, {}, limit).size(), 20) << limit;
        EXPECT_EQ(repository->chatCommentaries(word, {}, {}, {}, {}, false, limit).size(), 12) << limit;
    }
    // A limit inside the allowed range is used as given, and takes the first rows in reading
    // order.
    EXPECT_EQ(ids(repository->chatPassages(QString(), {}, {}, {}, {}, {}, 3)), (QList<qint64>{1, 2, 3}));
}

} // namespace
