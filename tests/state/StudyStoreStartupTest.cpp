#include "support/FakeLibraryStore.h"

#include "library/LibraryError.h"
#include "state/AnnotationStore.h"
#include "support/FixtureLibrary.h"
#include "support/KeptLog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

using StartupTest = FakeLibraryStore;

const Passage& passageOf(const FakeStudyLibrary& library, qint64 id)
{
    for (const Passage& p : library.matn) {
        if (p.id == id)
            return p;
    }
    throw std::out_of_range("no such passage");
}

} // namespace

TEST_F(StartupTest, ReadsTheLibraryMovesTheBookmarksAndBringsTheReaderBack)
{
    defaults.setValue(QStringLiteral("savedPassageIDs"), QVariantList{qint64(500), qint64(3), qint64(999)});
    defaults.setValue(QStringLiteral("lastPassageID"), qint64(1));
    defaults.setValue(QStringLiteral("wasReading"), true);
    {
        AnnotationStore notes(dir.filePath(QStringLiteral("Notes.store")));
        ASSERT_TRUE(notes.addNote({QStringLiteral("passage"), 500}, 500, {0, 5}, QStringLiteral("المطلق"),
                                  QStringLiteral("a note"), {QStringLiteral("matn"), 1, 2}));
    }

    StudyStore store(defaults, services());
    QSignalSpy loading(&store, &StudyStore::loadingChanged);
    QCoro::waitFor(store.start());

    EXPECT_EQ(opens, 1);
    EXPECT_EQ(store.repository(), library);
    EXPECT_EQ(store.error(), std::nullopt);
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(loading.count(), 1);
    EXPECT_EQ(store.chapters(), library->chapterList);
    EXPECT_EQ(store.sources(), library->sourceList);
    ASSERT_TRUE(store.statistics());
    EXPECT_EQ(store.statistics()->passages, 4);

    // The old id is now 2 and the unknown one is gone; the key keeps what the
    // user stored until the user changes a bookmark.
    EXPECT_EQ(store.savedIDs(), (QSet<qint64>{2, 3}));
    EXPECT_EQ(store.saved(), (QList<Passage>{passageOf(*library, 2), passageOf(*library, 3)}));
    EXPECT_EQ(defaults.value(QStringLiteral("savedPassageIDs")), (QVariantList{qint64(500), qint64(3), qint64(999)}));

    // The notes were re-anchored against the same library.
    ASSERT_EQ(store.annotations()->all().size(), 1);
    EXPECT_EQ(store.annotations()->all().first().targetID, 2);

    EXPECT_EQ(store.passage(), passageOf(*library, 1));
    EXPECT_EQ(store.path(), QList<Route>{Route::reader()});
    EXPECT_TRUE(store.isReading());
    ASSERT_EQ(store.sessions().size(), 1);
    EXPECT_EQ(store.sessions().first().firstPassageID, 1);
    EXPECT_EQ(store.commentaries(), library->linked.value(1));
    EXPECT_EQ(defaults.value(QStringLiteral("lastPassageID")), qint64(1));

    // Started once: later calls return at once.
    library->calls.clear();
    QCoro::waitFor(store.start());
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(library->calls.isEmpty());
}

TEST_F(StartupTest, TheLastPassageComesBackOnlyAsItWasLeft)
{
    struct Case {
        const char* name;
        QVariant lastID;
        QVariant wasReading;
        std::optional<qint64> passage;
    };
    const QList<Case> cases{
        {"homeOnTop", qint64(2), false, 2},
        {"readerFlagMissing", qint64(2), QVariant(), 2},
        {"noSuchPassage", qint64(999), true, std::nullopt},
        {"nothingStored", QVariant(), true, std::nullopt},
        {"notAnInteger", QStringLiteral("2"), true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [key, value] : {std::pair{QStringLiteral("lastPassageID"), c.lastID},
                                         std::pair{QStringLiteral("wasReading"), c.wasReading}}) {
            if (value.isValid())
                defaults.setValue(key, value);
            else
                defaults.remove(key);
        }
        StudyStore store(defaults, services());
        QCoro::waitFor(store.start());
        EXPECT_FALSE(store.loading());
        EXPECT_EQ(store.error(), std::nullopt);
        EXPECT_EQ(store.passage().has_value(), c.passage.has_value());
        if (c.passage) {
            EXPECT_EQ(store.passage()->id, *c.passage);
            EXPECT_EQ(store.commentaries(), library->linked.value(*c.passage));
        }
        EXPECT_TRUE(store.path().isEmpty());
        EXPECT_TRUE(store.sessions().isEmpty());
        EXPECT_EQ(defaults.value(QStringLiteral("lastPassageID")), c.lastID) << "not written back";
    }
}

TEST_F(StartupTest, ASecondStartWhileTheLibraryOpensChangesNothing)
{
    QPromise<StudyStore::Repository> opening;
    opening.start();
    StudyStore::Services held = services();
    held.openLibrary = [&] {
        ++opens;
        return opening.future();
    };
    StudyStore store(defaults, held);

    QCoro::Task<> first = store.start();
    QCoro::Task<> second = store.start();
    EXPECT_TRUE(second.isReady());
    EXPECT_FALSE(first.isReady());
    EXPECT_TRUE(store.loading());

    opening.addResult(library);
    opening.finish();
    QCoro::waitFor(first);
    EXPECT_EQ(opens, 1);
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(library->calls.count(QStringLiteral("chapters()")), 1);
}

TEST_F(StartupTest, AMissingLibraryIsShownAndTheNextStartTriesAgain)
{
    FixtureLibrary fixture(FixtureLibrary::standardSql());
    StudyStore::Services real = services();
    real.openLibrary = [&]() {
        ++opens;
        return ActorStudyLibrary::open(opens == 1 ? std::nullopt : std::optional<QString>(fixture.path()));
    };
    StudyStore store(defaults, real);
    store.setQuery(QStringLiteral("الماء")); // the search indicator starts running

    QCoro::waitFor(store.start());
    EXPECT_EQ(store.error(), LibraryError::missingDatabase().description());
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(store.repository(), nullptr);
    EXPECT_TRUE(store.chapters().isEmpty());
    // Without a library the search cannot run, so it ends at once.
    QCoro::waitFor(store.search());
    EXPECT_FALSE(store.searching());

    QCoro::waitFor(store.start());
    EXPECT_EQ(opens, 2);
    EXPECT_NE(store.repository(), nullptr);
    EXPECT_EQ(store.chapters().size(), 2); // the fixture's chapters with passages
}

TEST_F(StartupTest, AFailureAfterOpeningEndsLoadingAndKeepsTheHandle)
{
    library->failures.insert(QStringLiteral("sources"),
                             std::make_exception_ptr(LibraryError::database(QStringLiteral("disk I/O error"))));
    defaults.setValue(QStringLiteral("lastPassageID"), qint64(1));
    StudyStore store(defaults, services());
    QCoro::waitFor(store.start());

    EXPECT_EQ(store.error(), QStringLiteral("The library could not be read: disk I/O error"));
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(store.repository(), library);
    EXPECT_EQ(store.chapters(), library->chapterList) << "what was read before the failure stays";
    EXPECT_FALSE(store.statistics().has_value());
    EXPECT_EQ(store.passage(), std::nullopt);

    QCoro::waitFor(store.start());
    EXPECT_EQ(opens, 1);
}

// Start-up writes back nothing the user did not change: a stored bookmark
// list with an element that is no id keeps every id and stays as stored.
TEST_F(StartupTest, WritesBackNothingTheUserDidNotChange)
{
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"savedPassageIDs": {"t": "list", "v": [{"t": "int", "v": 1}, {"t": "int", "v": 2},
                       {"t": "real", "v": 1.5}]},
                      "lastPassageID": {"t": "int", "v": 1}, "wasReading": {"t": "bool", "v": true}})");
    }

    Defaults stored(path);
    StudyStore store(stored, services());
    QCoro::waitFor(store.start());
    EXPECT_EQ(store.savedIDs(), (QSet<qint64>{1, 2}));
    EXPECT_EQ(store.saved().size(), 2);
    EXPECT_TRUE(store.isReading());
    // Only the reading session of the passage brought back is new.
    EXPECT_TRUE(stored.contains(QStringLiteral("readingSessions")));
    Defaults reread(path);
    EXPECT_EQ(reread.value(QStringLiteral("savedPassageIDs")), stored.value(QStringLiteral("savedPassageIDs")));
    EXPECT_EQ(reread.value(QStringLiteral("savedPassageIDs")).toList().size(), 3);

    // The next bookmark keeps the entry that is no id, and carries the session
    // held back with it.
    store.toggleSaved(passageOf(*library, 3));
    Defaults after(path);
    EXPECT_EQ(after.value(QStringLiteral("savedPassageIDs")),
              (QVariantList{qint64(1), qint64(2), qint64(3), 1.5}));
    EXPECT_TRUE(after.contains(QStringLiteral("readingSessions")));
}

namespace {

QJsonArray storedBookmarks(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object().value(u"savedPassageIDs").toObject().value(u"v").toArray();
}

} // namespace

// A stored bookmark entry that is no passage id, of whatever kind, costs only
// itself: it is logged, every good bookmark comes back, and no bookmark the
// user adds or removes afterwards loses it or a good one.
TEST_F(StartupTest, ABookmarkEntryThatIsNoIdCostsOnlyItselfAndIsKept)
{
    const QList<std::pair<const char*, QByteArray>> entries{
        {"wrongTag", R"({"t": "bool", "v": 1})"},
        {"unknownTag", R"({"t": "colour", "v": "red"})"},
        {"outOfRange", R"({"t": "int", "v": 1e300})"},
        {"notWhole", R"({"t": "int", "v": 1.5})"},
        {"real", R"({"t": "real", "v": 1.5})"},
        {"null", "null"},
        {"nested", R"({"t": "list", "v": [{"t": "int", "v": 4}]})"},
        {"bareNumber", "1.5"},
        {"bareInteger", "4"},
        {"text", R"({"t": "text", "v": "4"})"},
        {"data", R"({"t": "data", "v": "!!"})"},
    };
    for (const auto& [name, entry] : entries) {
        SCOPED_TRACE(name);
        QTemporaryDir scratch;
        const QString path = scratch.filePath(QStringLiteral("settings.json"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(R"({"savedPassageIDs": {"t": "list", "v": [{"t": "int", "v": 1}, {"t": "int", "v": 2}, )"
                       + entry + "]}}");
        }
        const QJsonValue stored = QJsonDocument::fromJson("[" + entry + "]").array().first();

        KeptLog log;
        {
            Defaults settings(path);
            StudyStore store(settings, services());
            QCoro::waitFor(store.start());
            EXPECT_EQ(store.savedIDs(), (QSet<qint64>{1, 2}));
            EXPECT_EQ(store.saved(), (QList<Passage>{passageOf(*library, 1), passageOf(*library, 2)}));
            EXPECT_EQ(log.text().count(QStringLiteral("is not a passage id")), 1) << log.text().toStdString();

            store.toggleSaved(passageOf(*library, 3));
            EXPECT_EQ(storedBookmarks(path), (QJsonArray{QJsonObject{{"t", "int"}, {"v", 1}},
                                                         QJsonObject{{"t", "int"}, {"v", 2}},
                                                         QJsonObject{{"t", "int"}, {"v", 3}}, stored}));
            store.toggleSaved(passageOf(*library, 1));
        }
        EXPECT_EQ(storedBookmarks(path),
                  (QJsonArray{QJsonObject{{"t", "int"}, {"v", 2}}, QJsonObject{{"t", "int"}, {"v", 3}}, stored}));
        Defaults settings(path);
        StudyStore again(settings, services());
        QCoro::waitFor(again.start());
        EXPECT_EQ(again.savedIDs(), (QSet<qint64>{2, 3}));
    }
}
