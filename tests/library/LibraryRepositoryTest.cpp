/*
 * Reads chapters, sources, passages, units and statistics from a fixture library and compares them
 * with the rows it was built from. Further tests take away a table or a whole file to tell what is
 * optional from what raises LibraryError, and at which moment the error appears. LibraryActor is
 * checked for running its calls on another thread and bringing errors back to the caller. The last
 * test opens the bundled sample library and checks the numbering that its readers depend on.
 */
#include "support/FixtureLibrary.h"

#include "LibraryBuilder.h"
#include "library/LibraryActor.h"
#include "library/LibraryError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Keeps the order of the passages, so the comparisons below cover reading order as well.
QList<qint64> ids(const QList<Passage>& passages)
{
    QList<qint64> result;
    for (const Passage& p : passages)
        result.append(p.id);
    return result;
}

class RepositoryTest : public ::testing::Test {
protected:
    FixtureLibrary fixture{FixtureLibrary::standardSql()};
    std::unique_ptr<LibraryRepository> repository = fixture.open();
};

TEST_F(RepositoryTest, ChaptersInReadingOrderWithCountsAndNoEmptyChapter)
{
    const QList<Chapter> chapters = repository->chapters();
    ASSERT_EQ(chapters.size(), 2);
    EXPECT_EQ(chapters[0], (Chapter{1, QStringLiteral("كتاب الطهارة"), 3}));
    EXPECT_EQ(chapters[1], (Chapter{2, QStringLiteral("كتاب الصلاة"), 2}));
}

TEST_F(RepositoryTest, SourcesKeepOnlyValidAddresses)
{
    const QList<BookSource> sources = repository->sources();
    ASSERT_EQ(sources.size(), 6);
    EXPECT_EQ(sources[0].id, QStringLiteral("matn"));
    EXPECT_EQ(sources[0].url, QUrl(QStringLiteral("https://example.org/matn")));
    // NULL, an empty string and text that is no address all end as a missing url, not as an empty
    // or invalid QUrl.
    EXPECT_FALSE(sources[1].url.has_value()); // NULL
    EXPECT_FALSE(sources[2].url.has_value()); // empty
    EXPECT_FALSE(sources[3].url.has_value()); // not an address
}

TEST_F(RepositoryTest, PassagesCarryNotesAndCitationSource)
{
    const QList<Passage> passages = repository->passages(1);
    ASSERT_EQ(ids(passages), (QList<qint64>{10, 11, 12}));
    EXPECT_EQ(passages[0].editorialNote, QString());
    EXPECT_EQ(passages[0].citationSourceID, QStringLiteral("matn"));
    // This source comes from the notes table: once that table is dropped, the passages of this
    // chapter all cite "matn".
    EXPECT_EQ(passages[1].citationSourceID, QStringLiteral("quenor"));
    // The notes of a passage are joined by line breaks. Their order is left open, so the test
    // looks at the count and at one of the notes.
    const QStringList notes = passages[1].editorialNote.split(QLatin1Char('\n'));
    EXPECT_EQ(notes.size(), 2);
    EXPECT_TRUE(notes.contains(QStringLiteral("زيادة من نسخة")));
    EXPECT_EQ(passages[1].chapterTitle, QStringLiteral("كتاب الطهارة"));
}

TEST_F(RepositoryTest, LegacyIdsFindTheirPassageButCurrentIdsWin)
{
    // 500 is an old id of passage 11.
    EXPECT_EQ(repository->passage(500)->id, 11);
    EXPECT_EQ(repository->passage(12)->id, 12); // also a legacy id, but a current one wins
    EXPECT_FALSE(repository->passage(999).has_value());
    // The result follows the order of the input: 999 is unknown and drops out, 500 and 502 both
    // become 11, and 20 stays. The duplicate is kept, so the list can be shorter than the input
    // but is not a set.
    EXPECT_EQ(repository->migratedPassageIDs({999, 500, 20, 502}), (QList<qint64>{11, 20, 11}));
}

TEST_F(RepositoryTest, SavedPassagesComeInReadingOrder)
{
    EXPECT_TRUE(repository->savedPassages({}).isEmpty());
    // The ids are given out of order; the result is sorted by reading order and leaves out the
    // unknown 999.
    EXPECT_EQ(ids(repository->savedPassages({21, 10, 999, 12})), (QList<qint64>{10, 12, 21}));
    // Saved ids are current ids only.
    EXPECT_TRUE(repository->savedPassages({500}).isEmpty());
}

TEST_F(RepositoryTest, RejectedLinksAreNeverRead)
{
    QList<qint64> unitIDs;
    for (const Commentary& unit : repository->commentaries(10))
        unitIDs.append(unit.id);
    EXPECT_EQ(unitIDs, (QList<qint64>{100, 102}));
    // Links are read from both ends, from unit to passages here and from passage to units in the
    // calls around it, and each way has to leave rejected ones out.
    EXPECT_TRUE(repository->passageIDs(104).isEmpty());
    EXPECT_TRUE(repository->commentaries(20).isEmpty());

    const LibraryStatistics statistics = repository->statistics();
    EXPECT_EQ(statistics.passages, 5);
    EXPECT_EQ(statistics.linkedPassages, 3);
    EXPECT_EQ(statistics.dictionaryEntries, 2);
    EXPECT_EQ(statistics.sourcePages, 5);
    EXPECT_EQ(statistics.links, 4);
    EXPECT_EQ(statistics.sourceCheckedLinks, 2);
}

TEST_F(RepositoryTest, LinkedAndPlainUnitsAndNullColumns)
{
    const QList<Commentary> linked = repository->commentaries(10);
    EXPECT_EQ(linked[0].status, QStringLiteral("source-checked"));
    EXPECT_EQ(linked[0].sourceExcerpt, QStringLiteral("الطهارة شرط لصحة الصلاة"));
    EXPECT_EQ(linked[0].title, QStringLiteral("شرح كوينور"));
    EXPECT_FALSE(linked[0].parentID.has_value());

    // A unit read by its id comes without link data, so its status is "unreviewed" and its label
    // says that it has no link.
    const auto plain = repository->unit(101);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->parentID, 100);
    EXPECT_EQ(plain->status, QStringLiteral("unreviewed"));
    EXPECT_EQ(plain->relationship(), QStringLiteral("Book page · no synchronized link"));

    const auto empty = repository->unit(102);
    // NULL columns turn into plain defaults: text into an empty string, and a volume into 0 as for
    // passage 21 below.
    EXPECT_EQ(empty->text, QString()); // NULL text
    EXPECT_FALSE(repository->unit(999).has_value());

    EXPECT_EQ(repository->passage(21)->volume, 0); // NULL volume
    EXPECT_EQ(repository->units(QStringLiteral("quenor"), 1, 30).size(), 2);
    EXPECT_EQ(repository->passageIDs(103), (QList<qint64>{12}));
}

TEST(RepositoryWithoutNotes, PassagesHaveNoNoteAndCiteTheMatn)
{
    // The notes table is optional. Without it passages still load, and passage 11, which otherwise
    // cites quenor, falls back to the matn.
    FixtureLibrary fixture(FixtureLibrary::standardSql(), std::nullopt, QStringLiteral("DROP TABLE source_notes;"));
    auto repository = fixture.open();
    EXPECT_FALSE(repository->hasSourceNotes());
    for (const Passage& passage : repository->passages(1)) {
        EXPECT_EQ(passage.editorialNote, QString());
        EXPECT_EQ(passage.citationSourceID, QStringLiteral("matn"));
    }
}

TEST(RepositoryErrors, OpeningFailuresGiveClearDescriptions)
{
    try {
        LibraryRepository repository(std::nullopt);
        // FAIL returns from the test and throws nothing, so the handler below cannot mistake it
        // for the expected error.
        FAIL();
    } catch (const LibraryError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("The offline library could not be found. Rebuild the corpus and "
                                                      "include library.sqlite in the app resources."));
    }

    QTemporaryDir dir;
    try {
        LibraryRepository repository(dir.filePath(QStringLiteral("absent.sqlite")));
        FAIL();
    } catch (const LibraryError& error) {
        // Just the prefix is compared; the cause that follows it is left open.
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("The library could not be read: ")));
    }

    // A file that is not a database opens lazily; the first query reports it.
    QFile junk(dir.filePath(QStringLiteral("junk.sqlite")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file must have content: SQLite takes an empty file for an empty database, while these
    // bytes lack its header.
    junk.write(QByteArray(4096, 'x'));
    // Closing writes out the buffered bytes before the repository reads the file.
    junk.close();
    try {
        LibraryRepository repository(junk.fileName());
        // The constructor has succeeded by now; this is the first call that reads the file.
        repository.chapters();
        FAIL();
    } catch (const LibraryError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("The library could not be read: file is not a database"));
    }
}

// statistics() counts dictionary entries and so needs the missing table, while chapters() does
// not. The second call uses the same repository, so a failed query must not leave it unusable.
TEST(RepositoryErrors, MissingTableFailsThatQueryOnlyAndNextQueryWorks)
{
    FixtureLibrary fixture(FixtureLibrary::standardSql(), std::nullopt, QStringLiteral("DROP TABLE dictionary;"));
    auto repository = fixture.open();
    try {
        repository->statistics();
        FAIL();
    } catch (const LibraryError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("The library could not be read: no such table: dictionary"));
    }
    EXPECT_EQ(repository->chapters().size(), 2);
}

TEST(RepositoryErrors, MissingRootsDatabaseIsNotAnError)
{
    FixtureLibrary fixture(FixtureLibrary::standardSql());
    QTemporaryDir dir;
    // The folder exists but the file does not. That turns the roots off, and the main library
    // stays readable.
    LibraryRepository repository(fixture.path(), dir.filePath(QStringLiteral("no-roots.sqlite")));
    EXPECT_FALSE(repository.hasRootsDatabase());
    EXPECT_EQ(repository.chapters().size(), 2);
}

TEST(LibraryActor, RunsOffTheMainThreadAndCarriesErrors)
{
    FixtureLibrary fixture(FixtureLibrary::standardSql(), std::nullopt, QStringLiteral("DROP TABLE units;"));
    // The actor takes over the repository; from here on the test reaches it through call() alone.
    LibraryActor actor(fixture.open());
    QThread* main = QThread::currentThread();
    QFuture<bool> where = actor.call([main](LibraryRepository&) { return QThread::currentThread() != main; });
    EXPECT_TRUE(where.result());

    QFuture<LibraryStatistics> failing = actor.call([](LibraryRepository& r) { return r.statistics(); });
    // The error is raised on the worker thread and must come out here with its own type, so
    // callers can catch LibraryError as they would for a direct call.
    EXPECT_THROW(failing.waitForFinished(), LibraryError);
    // The actor goes on serving calls after one has failed, and chapters() does not need the
    // dropped table.
    EXPECT_EQ(actor.call([](LibraryRepository& r) { return r.chapters().size(); }).result(), 2);
}

// A text the builder cannot read must fail the build, not leave the full-text
// table without it.
TEST(LibraryBuilder, FailsWhenATextToIndexCannotBeRead)
{
    QTemporaryDir dir;
    // abs() of the smallest 64-bit integer overflows, and SQLite reports that as an error.
    // Creating the view does not evaluate it, so the script itself succeeds and the failure comes
    // when the builder reads the text.
    const QString unreadable = QStringLiteral(
        "DROP TABLE units; CREATE VIEW units AS SELECT 1 AS id, abs(-9223372036854775807-1) AS text;");
    EXPECT_THROW(LibraryBuilder::buildLibrary(dir.filePath(QStringLiteral("library.sqlite")),
                                              {FixtureLibrary::standardSql(), unreadable}),
                 std::runtime_error);
}

TEST(SampleLibrary, OpensFromTheResourcesFolder)
{
    const auto path = LibraryRepository::bundledURL();
    ASSERT_TRUE(path.has_value());
    LibraryRepository repository(path);
    EXPECT_TRUE(repository.hasRootsDatabase());
    EXPECT_TRUE(repository.hasSourceNotes());

    // Positions run 1..N through the chapters, as stepping relies on.
    qint64 expectedPosition = 1;
    // The counter is not reset between chapters: if the first one ends at position 3, the next
    // must begin at 4. A gap, a repeat or a wrong order fails at the passage where it occurs.
    for (const Chapter& chapter : repository.chapters()) {
        for (const Passage& passage : repository.passages(chapter.id))
            EXPECT_EQ(passage.position, expectedPosition++) << passage.id;
    }
    const LibraryStatistics statistics = repository.statistics();
    // The counter ends one past the last passage. Equal totals also show that no passage lies
    // outside the listed chapters.
    EXPECT_EQ(statistics.passages, expectedPosition - 1);
    // Strictly greater, so the sample must also hold links that are not source-checked.
    EXPECT_GT(statistics.links, statistics.sourceCheckedLinks);
    EXPECT_GT(statistics.sourceCheckedLinks, 0);
}

} // namespace
