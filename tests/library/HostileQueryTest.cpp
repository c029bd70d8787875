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
    // 100 KB of direction marks and quotes, and of lone surrogates.
    QStringLiteral("\u200F\"\u202E").repeated(17000) + QStringLiteral("OR"),
    QString(50000, QChar(0xD800)) + QStringLiteral("OR") + QString(50000, QChar(0xDC00)),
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

// A phrase copied from a web page or a PDF carries invisible format characters
// inside its words (here a zero-width non-joiner and a right-to-left mark); it
// must still find the passage and the commentary unit that hold the phrase.
TEST(HostileQueries, InvisibleFormatCharactersInsideWordsStillFind)
{
    FixtureLibrary fixture(FixtureLibrary::standardSql());
    auto repository = fixture.open();
    const QString copied = QStringLiteral("والم\u200Cاء المط\u200Fلق");
    const MatnSearchResult matn = repository->searchMatnResult(copied, 150, true);
    ASSERT_EQ(matn.passages.size(), 1);
    EXPECT_EQ(matn.passages.front().id, 11);
    const QList<BookHit> hits = repository->searchBooks(copied, std::nullopt, 100, true);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.front().id(), 101);
}

} // namespace
