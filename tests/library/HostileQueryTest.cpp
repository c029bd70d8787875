#include "support/FixtureLibrary.h"

#include <gtest/gtest.h>

namespace {

// Typed queries and the chat's tool arguments are outside input: quotes,
// full-text operators and SQL in them must stay plain words. Each query below
// holds library words that full-text syntax or SQL would find, yet as plain
// words (or as nothing) it matches no passage, unit or dictionary entry.
const QStringList hostileQueries{
    QStringLiteral("الصلاة\" OR \"x"),
    QStringLiteral("الصلاة' OR '1'='1"),
    QStringLiteral("'); DROP TABLE units; --"),
    QStringLiteral("NEAR(الطهارة الصلاة, 5)"),
    QStringLiteral("text:الصلاة"),
    QStringLiteral("الطهارة\" OR \"شرط\" OR \"الصلاة\" OR \"الماء"),
    QStringLiteral("\""),
    QStringLiteral("\"\"\" * ^ - ( ) % _ ;"),
    QStringLiteral("الصلاة") + QChar(0) + QStringLiteral("OR"),
    QString(5000, QLatin1Char('"')) + QStringLiteral("OR"),
};

TEST(HostileQueries, FindNothingAndNeverFail)
{
    FixtureLibrary fixture(FixtureLibrary::standardSql());
    auto repository = fixture.open();
    const LibraryStatistics before = repository->statistics();
    for (const QString& query : hostileQueries) {
        SCOPED_TRACE(query.left(60).toStdString());
        for (const bool exactOnly : {true, false}) {
            EXPECT_TRUE(repository->searchBooks(query, std::nullopt, 100, exactOnly).isEmpty());
            EXPECT_EQ(repository->searchMatnResult(query, 150, exactOnly), MatnSearchResult{});
        }
        EXPECT_TRUE(repository->searchBooks(query, QStringLiteral("x' OR '1'='1"), 100, false).isEmpty());
        EXPECT_TRUE(repository->chatPassages(query, {}, {}, {}, {}, {}, 20).isEmpty());
        EXPECT_TRUE(repository->chatCommentaries(query, query, {}, {}, {}, false, 12).isEmpty());
        EXPECT_TRUE(repository->chatCommentaries(query, {}, 1, {}, {}, true, 12).isEmpty());
        EXPECT_TRUE(repository->dictionary(query, 30).isEmpty());
        EXPECT_EQ(repository->roots(query), DerivedRoots::none());
        EXPECT_TRUE(repository->adjacentBookPage(query, 0, true, 1, false) == std::nullopt);
    }
    const LibraryStatistics after = repository->statistics();
    EXPECT_EQ(after.sourcePages, before.sourcePages);
    EXPECT_EQ(after.passages, before.passages);
}

} // namespace
