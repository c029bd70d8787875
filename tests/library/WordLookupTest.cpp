#include "support/FixtureLibrary.h"

#include "LibraryBuilder.h"
#include "library/ArabicText.h"
#include "library/LibraryError.h"

#include <gtest/gtest.h>

namespace {

// Dictionary ids run against the expected order: the entry filed under the
// word itself has the highest id, the one found only by its text the lowest.
QString wordsSql()
{
    return QStringLiteral(R"sql(
INSERT INTO sources VALUES ('dictionary','المعجم','',NULL,'','');
INSERT INTO dictionary VALUES (1,'سفر','يذكر فيه الكتاب عرضا',1,1,'سفر');
INSERT INTO dictionary VALUES (2,'كتب','الكتاب معروف',1,2,'كتب');
INSERT INTO dictionary VALUES (3,'كاتب','من يكتب',1,3,'كتب');
INSERT INTO dictionary VALUES (4,'الكتاب','اسم للقرآن',1,4,'الكتاب');
INSERT INTO dictionary VALUES (5,'قول','الكلام',1,5,'قول');
INSERT INTO dictionary VALUES (6,'ق','حرف',1,6,'ق');
)sql");
}

QString rootsSql()
{
    return QStringLiteral(R"sql(
INSERT INTO word_roots VALUES ('مكتوب','كتب خطط');
INSERT INTO word_roots VALUES ('قال','');
)sql");
}

QList<qint64> ids(const QList<DictionaryEntry>& entries)
{
    QList<qint64> result;
    for (const DictionaryEntry& entry : entries)
        result.append(entry.id);
    return result;
}

TEST(Roots, StoredRootsWinOverGuessesEvenWhenEmpty)
{
    FixtureLibrary fixture(wordsSql(), rootsSql());
    auto repository = fixture.open();
    ASSERT_TRUE(repository->hasRootsDatabase());
    // Stored order, and a root the dictionary does not have.
    EXPECT_EQ(repository->roots(QStringLiteral("مَكْتُوب")),
              (DerivedRoots{{QStringLiteral("كتب"), QStringLiteral("خطط")}, false}));
    // A stored empty text means no root, although the guesser would find one.
    EXPECT_EQ(repository->roots(QStringLiteral("قال")), DerivedRoots::none());
    // Not stored: guessed among the dictionary's roots.
    EXPECT_EQ(repository->roots(QStringLiteral("يكتبون")), (DerivedRoots{{QStringLiteral("كتب")}, true}));
}

TEST(Roots, WithoutTheRootsDatabaseEverythingIsGuessed)
{
    FixtureLibrary fixture(wordsSql());
    auto repository = fixture.open();
    ASSERT_FALSE(repository->hasRootsDatabase());
    EXPECT_EQ(repository->roots(QStringLiteral("قال")), (DerivedRoots{{QStringLiteral("قول")}, true}));
    EXPECT_EQ(repository->roots(QStringLiteral("مكتوب")), (DerivedRoots{{QStringLiteral("كتب")}, true}));
    EXPECT_EQ(repository->roots(QStringLiteral("على")), DerivedRoots::none());
    EXPECT_EQ(repository->roots(QStringLiteral("كتب قال")), DerivedRoots::none());
    EXPECT_EQ(repository->roots(QStringLiteral("...")), DerivedRoots::none());
    EXPECT_EQ(repository->roots(QStringLiteral("سيف")), DerivedRoots::none()); // no known root reached
}

TEST(Roots, FailedLoadOfDictionaryRootsIsRetried)
{
    FixtureLibrary fixture(wordsSql(), std::nullopt, QStringLiteral("ALTER TABLE dictionary RENAME TO hidden;"));
    auto repository = fixture.open();
    EXPECT_THROW(repository->roots(QStringLiteral("قال")), LibraryError);
    LibraryBuilder::amend(fixture.path(), QStringLiteral("ALTER TABLE hidden RENAME TO dictionary;"));
    EXPECT_EQ(repository->roots(QStringLiteral("قال")), (DerivedRoots{{QStringLiteral("قول")}, true}));
}

TEST(Dictionary, WordItselfThenItsRootsThenTheFullTextEachOnce)
{
    FixtureLibrary fixture(wordsSql());
    auto repository = fixture.open();
    // "الكتاب" is filed under itself (4), guessed to root كتب (2, 3; 2 also
    // matches the text but is listed once), and found in the text of 1.
    EXPECT_EQ(ids(repository->dictionary(QStringLiteral("الكِتاب"), 30)), (QList<qint64>{4, 2, 3, 1}));
    EXPECT_EQ(ids(repository->dictionary(QStringLiteral("الكتاب"), 2)), (QList<qint64>{4, 2}));
    // Several words: the joined key and the phrase only.
    EXPECT_EQ(ids(repository->dictionary(QStringLiteral("الكتاب معروف"), 30)), (QList<qint64>{2}));
    EXPECT_TRUE(repository->dictionary(QStringLiteral("؟!"), 30).isEmpty());
}

TEST(Dictionary, StoredRootsLeadToTheirEntries)
{
    FixtureLibrary fixture(wordsSql(), QStringLiteral("INSERT INTO word_roots VALUES ('كاتب','كاتب كتب');"));
    auto repository = fixture.open();
    EXPECT_EQ(ids(repository->dictionary(QStringLiteral("كاتب"), 30)), (QList<qint64>{2, 3}));
}

// The dictionary's groups, stated the plain way as one OR over the root column
// and the full-text match, ordered and cut in one go: the lookup must give the
// same entries in the same order for every word and limit.
QList<qint64> plainLookup(LibraryRepository& repository, const QString& word, qint64 limit)
{
    const QString normalized = ArabicText::normalize(word);
    const QString key = QString(normalized).remove(QLatin1Char(' '));
    QStringList others;
    for (const QString& root : repository.roots(word).roots)
        if (root != key)
            others.append(root);
    const QString in = QStringLiteral(" OR d.root IN (") + QStringList(others.size(), QStringLiteral("?")).join(',') + ")";
    QList<LibraryRepository::Argument> arguments{key};
    for (const QString& root : others)
        arguments.append(root);
    arguments.append(QLatin1Char('"') + normalized + QLatin1Char('"'));
    arguments.append(key);
    for (const QString& root : others)
        arguments.append(root);
    arguments.append(limit);
    return repository.rows<qint64>(
        QStringLiteral("SELECT d.id FROM dictionary d WHERE d.root=?") + (others.isEmpty() ? QString() : in)
            + QStringLiteral(" OR d.id IN (SELECT rowid FROM dictionary_search WHERE dictionary_search MATCH ?) "
                             "ORDER BY CASE WHEN d.root=? THEN 0")
            + (others.isEmpty() ? QString() : QStringLiteral(" WHEN d.root IN (")
                                       + QStringList(others.size(), QStringLiteral("?")).join(',') + ") THEN 1")
            + QStringLiteral(" ELSE 2 END,d.id LIMIT ?"),
        arguments, [](const LibraryRepository::Row& row) { return row.integer(0); });
}

TEST(Dictionary, GroupsMatchThePlainSingleQueryForEveryWordAndLimit)
{
    // Entries without a root, entries whose text names the word under other
    // roots, and more of each than the smaller limits.
    FixtureLibrary fixture(wordsSql() + QStringLiteral(R"sql(
INSERT INTO dictionary VALUES (7,'مكتبة','موضع الكتاب',1,7,NULL);
INSERT INTO dictionary VALUES (8,'كتيب','كتاب صغير',1,8,'كتب');
INSERT INTO dictionary VALUES (9,'سطر','الكتاب سطور',1,9,'سطر');
INSERT INTO dictionary VALUES (10,'قائل','من قال الكلام',1,10,'قول');
INSERT INTO dictionary VALUES (11,'كتاب','الكتاب',1,11,'الكتاب');
INSERT INTO dictionary VALUES (12,'كلم','الكلام',1,12,NULL);
)sql"), QStringLiteral("INSERT INTO word_roots VALUES ('كاتب','كاتب كتب سطر');"));
    auto repository = fixture.open();
    const QStringList words{QStringLiteral("الكتاب"), QStringLiteral("كتاب"), QStringLiteral("كاتب"),
                            QStringLiteral("الكلام"), QStringLiteral("قال"), QStringLiteral("الكتاب معروف"),
                            QStringLiteral("يكتبون"), QStringLiteral("سفر"), QStringLiteral("غائب")};
    for (const QString& word : words) {
        for (const qint64 limit : {1, 2, 3, 30}) {
            SCOPED_TRACE((word + QLatin1Char(' ') + QString::number(limit)).toStdString());
            EXPECT_EQ(ids(repository->dictionary(word, limit)), plainLookup(*repository, word, limit));
        }
    }
    EXPECT_EQ(ids(repository->dictionary(QStringLiteral("الكتاب"), 30)), (QList<qint64>{4, 11, 2, 3, 8, 1, 7, 9}));
}

} // namespace
