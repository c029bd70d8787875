#include "library/MatnSearchIndex.h"

#include "support/FixtureLibrary.h"

#include "LibraryBuilder.h"
#include "library/LibraryError.h"

#include <gtest/gtest.h>

namespace {

// Passage i (from 0) gets id i + 1, in reading order.
PassageSearchIndex indexOf(const QStringList& texts)
{
    QList<Passage> passages;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        Passage passage;
        passage.id = i + 1;
        passage.position = i + 1;
        passage.text = texts[i];
        passages.append(passage);
    }
    return PassageSearchIndex(passages);
}

QList<qint64> ids(const MatnSearchResult& result)
{
    QList<qint64> found;
    for (const Passage& passage : result.passages)
        found.append(passage.id);
    return found;
}

// A distinct three-letter word for every number below 8000.
QString word(int i)
{
    static const QString letters = QStringLiteral("بتثجحخدذرزسشصضطظعغفق");
    return QString(letters[i / 400 % 20]) + letters[i / 20 % 20] + letters[i % 20];
}

QString words(int from, int count)
{
    QStringList list;
    for (int i = from; i < from + count; ++i)
        list.append(word(i));
    return list.join(QLatin1Char(' '));
}

const QString absent = QStringLiteral("غائبة");

TEST(MatnSearch, QueriesOfNothingFindNothing)
{
    const PassageSearchIndex index = indexOf({QStringLiteral("الطهارة شرط لصحة الصلاة")});
    for (const QString& query : {QString(), QStringLiteral("  ،؟! "), QStringLiteral("ًٌٍَُِّْ")})
        EXPECT_EQ(index.search(query, false, 10), MatnSearchResult{});
    EXPECT_EQ(index.search(QStringLiteral("الطهارة"), false, 0), MatnSearchResult{});
    EXPECT_EQ(index.search(QStringLiteral("الطهارة"), false, -1), MatnSearchResult{});
}

TEST(MatnSearch, ExactMatchesCrossPassagesAndComeInReadingOrder)
{
    const PassageSearchIndex index = indexOf({words(0, 4), words(100, 3) + QStringLiteral(" ") + words(0, 2),
                                              words(200, 3), words(0, 3)});
    // The end of the first passage runs on into the second.
    const MatnSearchResult crossing = index.search(word(3) + QStringLiteral(" ") + word(100), false, 10);
    EXPECT_EQ(crossing.kind, PassageMatchKind::exact);
    EXPECT_EQ(ids(crossing), (QList<qint64>{1, 2}));
    // At the start of passage 1, at the end of passage 2 and in passage 4.
    EXPECT_EQ(ids(index.search(words(0, 2), false, 10)), (QList<qint64>{1, 2, 4}));
    EXPECT_EQ(ids(index.search(words(0, 2), false, 1)), (QList<qint64>{1}));
    EXPECT_EQ(index.search(words(0, 2), true, 10).kind, PassageMatchKind::exact);
    // Vowels, other alef forms and punctuation do not stand in the way.
    const PassageSearchIndex arabic = indexOf({QStringLiteral("إلى الصلاة، ثم"), QStringLiteral("قال")});
    EXPECT_EQ(ids(arabic.search(QStringLiteral("الى الصَّلاة ثمّ"), false, 5)), (QList<qint64>{1}));
}

TEST(MatnSearch, ExactOnlyGivesNothingWithoutAnExactMatch)
{
    const PassageSearchIndex index = indexOf({QStringLiteral("كتاب قلم بيت")});
    EXPECT_EQ(index.search(QStringLiteral("بيت كتاب"), false, 10).kind, PassageMatchKind::similar);
    EXPECT_EQ(index.search(QStringLiteral("بيت كتاب"), true, 10), MatnSearchResult{});
}

struct ShortCase {
    const char* query;
    QList<qint64> expected;
};

TEST(MatnSearch, ShortQueriesNeedTheirShareOfDistinctWords)
{
    const PassageSearchIndex index = indexOf({
        QStringLiteral("كتاب قلم بيت"),  // 1
        QStringLiteral("كتاب بيت نور"),  // 2
        QStringLiteral("قلم علم علم"),   // 3
        QStringLiteral("بابها نور"),     // 4
    });
    const ShortCase cases[] = {
        {"قلم كتاب", {1}},            // two words: both needed
        {"بيت كتاب قلم", {1, 2}},     // three words: two of them will do
        {"علم علم نور", {}},          // judged on its two distinct words, not three
        {"نور باب", {4}},             // the last word may be the start of a word
        {"نور با", {4}},              // down to two characters
        {"نور ب", {}},                // one character must match whole
        {"باب نور", {}},              // only the last word is a prefix
    };
    for (const ShortCase& c : cases) {
        const MatnSearchResult result = index.search(QString::fromUtf8(c.query), false, 10);
        EXPECT_EQ(ids(result), c.expected) << c.query;
        EXPECT_EQ(result.kind, c.expected.isEmpty() ? PassageMatchKind::none : PassageMatchKind::similar) << c.query;
    }
}

TEST(MatnSearch, ShortResultsRankAdjacentPairsFirstThenReadingOrder)
{
    const PassageSearchIndex index = indexOf({
        QStringLiteral("قلم نور"),          // 1: two of three words
        QStringLiteral("علم قلم باب نور"),  // 2: all three, no pair side by side
        QStringLiteral("نور قلم باب علم"),  // 3: all three, "نور قلم" side by side
        QStringLiteral("علم باب قلم نور"),  // 4: the same score as 2
    });
    EXPECT_EQ(ids(index.search(QStringLiteral("نور قلم علم"), false, 10)), (QList<qint64>{3, 2, 4, 1}));
    EXPECT_EQ(ids(index.search(QStringLiteral("نور قلم علم"), false, 2)), (QList<qint64>{3, 2}));
}

TEST(MatnSearch, FiveWordsAreShortSixAreLong)
{
    // The passage holds every query word but never three of them in a row.
    const QString scattered = QStringList{word(1), word(50), word(2), word(51), word(3), word(52), word(4), word(53),
                                          word(5), word(54), word(6)}
                                  .join(QLatin1Char(' '));
    const PassageSearchIndex index = indexOf({words(300, 10), scattered});
    EXPECT_EQ(ids(index.search(words(1, 5), false, 10)), (QList<qint64>{2}));
    EXPECT_EQ(index.search(words(1, 6), false, 10), MatnSearchResult{});
}

QStringList numberedPassages(int count, int wordsEach)
{
    QStringList texts;
    for (int p = 0; p < count; ++p)
        texts.append(words(p * wordsEach, wordsEach));
    return texts;
}

TEST(MatnSearch, LongQueryWithChangedWordsFindsItsPassages)
{
    const PassageSearchIndex index = indexOf(numberedPassages(60, 12));
    // Ten words from inside passage 21, one in the middle replaced.
    QStringList query = words(20 * 12 + 1, 10).split(QLatin1Char(' '));
    query[5] = absent;
    const MatnSearchResult found = index.search(query.join(QLatin1Char(' ')), false, 10);
    EXPECT_EQ(found.kind, PassageMatchKind::similar);
    EXPECT_EQ(ids(found), (QList<qint64>{21}));

    // Across the end of passage 30 into 31, with two words changed.
    query = words(30 * 12 - 6, 14).split(QLatin1Char(' '));
    query[2] = absent;
    query[10] = word(7000);
    EXPECT_EQ(ids(index.search(query.join(QLatin1Char(' ')), false, 10)), (QList<qint64>{30, 31}));
    EXPECT_EQ(ids(index.search(query.join(QLatin1Char(' ')), false, 1)), (QList<qint64>{30}));

    // Too many changes leave too little in common.
    for (int i = 0; i < 14; i += 2)
        query[i] = word(7100 + i);
    EXPECT_EQ(index.search(query.join(QLatin1Char(' ')), false, 10), MatnSearchResult{});
}

TEST(MatnSearch, RunsFoundMoreThanAHundredTimesCastNoVotes)
{
    // "b c d a b c z": every run but the last is in the matn, as often as the
    // passage "a b c d" is repeated; z is not in the matn at all.
    const QString query = QStringList{word(1), word(2), word(3), word(0), word(1), word(2), absent}.join(QLatin1Char(' '));
    for (const int repeats : {50, 120}) {
        QStringList texts;
        for (int i = 0; i < repeats; ++i)
            texts.append(words(0, 4));
        const MatnSearchResult result = indexOf(texts).search(query, false, 10);
        EXPECT_EQ(result.kind, repeats <= 100 ? PassageMatchKind::similar : PassageMatchKind::none) << repeats;
    }
}

TEST(MatnSearch, SimilarResultsComeSpanBySpanAtMostThree)
{
    // Four copies of a passage, each with its fifth word changed, far enough
    // apart that no window of the search reaches two of them.
    QStringList copy = words(1000, 10).split(QLatin1Char(' '));
    copy[4] = word(5000);
    QStringList texts;
    for (int i = 0; i < 4; ++i)
        texts << words(i * 60, 60) << copy.join(QLatin1Char(' '));
    const PassageSearchIndex index = indexOf(texts);
    QStringList query = words(1000, 10).split(QLatin1Char(' '));
    query[7] = absent;
    EXPECT_EQ(ids(index.search(query.join(QLatin1Char(' ')), false, 10)), (QList<qint64>{2, 4, 6}));
}

TEST(MatnSearch, RepositoryBuildsTheIndexOnceAndRetriesAfterAFailure)
{
    FixtureLibrary fixture(FixtureLibrary::standardSql(), std::nullopt,
                           QStringLiteral("ALTER TABLE passages RENAME TO hidden;"));
    auto repository = fixture.open();
    EXPECT_THROW(repository->searchMatnResult(QStringLiteral("الصلاة"), 150, false), LibraryError);
    LibraryBuilder::amend(fixture.path(), QStringLiteral("ALTER TABLE hidden RENAME TO passages;"));

    const MatnSearchResult found = repository->searchMatnResult(QStringLiteral("الصلاة"), 150, false);
    EXPECT_EQ(found.kind, PassageMatchKind::exact);
    EXPECT_EQ(ids(found), (QList<qint64>{10, 20}));
    EXPECT_EQ(found.passages[1], *repository->passage(20)); // full rows, notes and all
    EXPECT_EQ(repository->searchMatn(QStringLiteral("الصلاة"), 1, false).size(), 1);
}

} // namespace
