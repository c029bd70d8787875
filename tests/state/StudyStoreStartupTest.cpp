/*
 * Starts a store from stored settings and a library, and checks what it shows and what the
 * settings hold afterwards. A test fills Defaults or writes the settings file as raw JSON, builds
 * a StudyStore, awaits start(), and compares the store with the library. The first tests cover the
 * start itself: opening, reading, moving old ids, bringing back the last passage, and failing. The
 * later ones damage stored values and then make a change as the user would, reading the file
 * directly to see that the unreadable parts were kept. storedLists() describes sessions, recent
 * searches and bookmarks alike, so that one test body can serve several lists.
 */
#include "support/FakeLibraryStore.h"

#include "library/LibraryError.h"
#include "state/AnnotationStore.h"
#include "support/FixtureLibrary.h"
#include "support/KeptLog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <tuple>

namespace {

using StartupTest = FakeLibraryStore;

// The reference points into library.matn and holds only while that list is unchanged. An unknown
// id throws, so a mistake in a test shows at once.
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
        // The block closes this notes store before the StudyStore below opens the notes, so the
        // note is already there when start() re-anchors it.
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
    // A single change that ends at false means the flag was already up when the store was built,
    // so there is no moment at which an unread library looks loaded.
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
    // Coming back into the reader counts as reading: a new session begins at passage 1. The next
    // test shows that no session begins when the reader is not reopened.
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
    // An invalid QVariant stands for a key that is not stored. The passage field is the id
    // expected back, or nullopt when nothing may come back.
    struct Case {
        const char* name;
        QVariant lastID;
        QVariant wasReading;
        std::optional<qint64> passage;
    };
    // The text "2" must not bring back passage 2, although QVariant could convert it to a number.
    // With the reader flag false or missing, the passage returns but the path stays empty.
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
            // The cases share one Defaults, so an absent value has to be removed; otherwise the
            // value of the case before would still be there.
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
        // For nothingStored the expected value is an invalid QVariant, so this also checks that
        // start() did not create the key.
        EXPECT_EQ(defaults.value(QStringLiteral("lastPassageID")), c.lastID) << "not written back";
    }
}

TEST_F(StartupTest, ASecondStartWhileTheLibraryOpensChangesNothing)
{
    // The promise lets the test decide when the library is open. Until finish() is called its
    // future stays unfinished, and the first start keeps waiting on it.
    QPromise<StudyStore::Repository> opening;
    opening.start();
    StudyStore::Services held = services();
    // Captures opening by reference, which holds because opening is declared before the store and
    // is therefore destroyed after it.
    held.openLibrary = [&] {
        ++opens;
        return opening.future();
    };
    StudyStore store(defaults, held);

    QCoro::Task<> first = store.start();
    // Finds a start under way and ends at once without waiting for it. The end of such a call
    // therefore does not mean that the library is ready; loading() tells that.
    QCoro::Task<> second = store.start();
    EXPECT_TRUE(second.isReady());
    EXPECT_FALSE(first.isReady());
    EXPECT_TRUE(store.loading());

    opening.addResult(library);
    opening.finish();
    QCoro::waitFor(first);
    EXPECT_EQ(opens, 1);
    EXPECT_FALSE(store.loading());
    // Opening once is not enough: the library must also be read once, not a second time on behalf
    // of the second call.
    EXPECT_EQ(library->calls.count(QStringLiteral("chapters()")), 1);
}

TEST_F(StartupTest, AMissingLibraryIsShownAndTheNextStartTriesAgain)
{
    // A real library file takes the place of the fake here, because the error for a missing
    // database has to come from ActorStudyLibrary::open() itself.
    FixtureLibrary fixture(FixtureLibrary::standardSql());
    StudyStore::Services real = services();
    real.openLibrary = [&]() {
        ++opens;
        // The counter is raised first, so it is 1 in the first call, which gets no path and fails.
        // The second call sees 2 and gets the fixture's path.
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

    // The failed attempt left no repository behind, so this start opens again. The next test shows
    // the other side: once a library has opened, a later start does not open another.
    QCoro::waitFor(store.start());
    EXPECT_EQ(opens, 2);
    EXPECT_NE(store.repository(), nullptr);
    EXPECT_EQ(store.chapters().size(), 2); // the fixture's chapters with passages
}

TEST_F(StartupTest, AFailureAfterOpeningEndsLoadingAndKeepsTheHandle)
{
    // Fails between two reads: the chapters have already been read and stay, while the statistics
    // and the last passage are not set.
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
        // Each value is stored with its type under "t" and its content under "v". The real 1.5 is
        // the bookmark entry that cannot be an id.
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
    // A second Defaults on the same path sees what is in the file, while the first may also hold a
    // value that has not been written yet, such as the session.
    Defaults reread(path);
    EXPECT_EQ(reread.value(QStringLiteral("savedPassageIDs")), stored.value(QStringLiteral("savedPassageIDs")));
    EXPECT_EQ(reread.value(QStringLiteral("savedPassageIDs")).toList().size(), 3);

    // The next bookmark keeps the entry that is no id, and carries the session
    // held back with it.
    store.toggleSaved(passageOf(*library, 3));
    Defaults after(path);
    // The new id 3 is placed before 1.5: the ids come first and the entry that is no id follows
    // them.
    EXPECT_EQ(after.value(QStringLiteral("savedPassageIDs")),
              (QVariantList{qint64(1), qint64(2), qint64(3), 1.5}));
    EXPECT_TRUE(after.contains(QStringLiteral("readingSessions")));
}

namespace {

// The settings file's values as stored, each with its type.
QJsonObject storedValues(const QString& path)
{
    // Reads the file without going through Defaults, so that elements Defaults cannot read are
    // still visible to the test. Content that is not a JSON object gives an empty object.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Gives the elements with their type tags, not bare ids. A missing key or a value of another shape
// gives an empty array, because Qt's JSON accessors fall back to empty values.
QJsonArray storedBookmarks(const QString& path)
{
    return storedValues(path).value(u"savedPassageIDs").toObject().value(u"v").toArray();
}

// ASSERT_TRUE needs a function that returns void, and its failure ends only this helper. The file
// is closed on return, so a Defaults built afterwards reads all of it.
void writeSettings(const QString& path, const QJsonObject& values)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(values).toJson());
}

// A list of records as the settings file stores it: JSON text, as data.
QJsonObject storedAsData(const QJsonArray& records)
{
    // The list is written as compact JSON and then as Base64, so an empty list [] is stored as
    // "W10=". Base64 is plain ASCII, so fromLatin1 loses nothing.
    return {{"t", "data"}, {"v", QString::fromLatin1(QJsonDocument(records).toJson(QJsonDocument::Compact).toBase64())}};
}

// Undoes storedAsData(). Anything of another shape ends as an empty array, so callers check the
// size before they look at the elements.
QJsonArray recordsStoredAsData(const QJsonValue& stored)
{
    const QString data = stored.toObject().value(u"v").toString();
    return QJsonDocument::fromJson(QByteArray::fromBase64(data.toLatin1())).array();
}

// The lines of the log that tell of a stored value or element that could not be read.
QStringList unreadLines(const KeptLog& log)
{
    // Other log lines are dropped, so a size of 1 in the tests means one report for the one bad
    // element, whatever else was logged.
    QStringList lines = log.text().split(QLatin1Char('\n'));
    lines.removeIf([](const QString& line) { return !line.contains(QStringLiteral("cannot be read")); });
    return lines;
}

} // namespace

// A stored bookmark entry that is no passage id, of whatever kind, costs only
// itself: it is logged, every good bookmark comes back, and no bookmark the
// user adds or removes afterwards loses it or a good one.
TEST_F(StartupTest, ABookmarkEntryThatIsNoIdCostsOnlyItselfAndIsKept)
{
    // Several entries hold a 4, as bare number, as text or inside a nested list. Passage 4 exists
    // in the library, so reading any of them as an id would add a third bookmark and fail the
    // check of {1, 2}.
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
        // A new directory for each entry keeps the file written in one round out of the next.
        QTemporaryDir scratch;
        const QString path = scratch.filePath(QStringLiteral("settings.json"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(R"({"savedPassageIDs": {"t": "list", "v": [{"t": "int", "v": 1}, {"t": "int", "v": 2}, )"
                       + entry + "]}}");
        }
        // Wrapped in an array because QJsonDocument takes only an array or an object at the top
        // level, while entries such as null or 1.5 are neither.
        const QJsonValue stored = QJsonDocument::fromJson("[" + entry + "]").array().first();

        // Built before the Defaults and the store, so that lines logged while these read the file
        // are caught as well.
        KeptLog log;
        {
            Defaults settings(path);
            StudyStore store(settings, services());
            QCoro::waitFor(store.start());
            EXPECT_EQ(store.savedIDs(), (QSet<qint64>{1, 2}));
            EXPECT_EQ(store.saved(), (QList<Passage>{passageOf(*library, 1), passageOf(*library, 2)}));
            EXPECT_EQ(unreadLines(log).size(), 1) << log.text().toStdString();

            store.toggleSaved(passageOf(*library, 3));
            // From 1, 2, bad entry, adding 3 gives 1, 2, 3, bad entry. The entry is compared as
            // parsed JSON, so a changed tag or value would show.
            EXPECT_EQ(storedBookmarks(path), (QJsonArray{QJsonObject{{"t", "int"}, {"v", 1}},
                                                         QJsonObject{{"t", "int"}, {"v", 2}},
                                                         QJsonObject{{"t", "int"}, {"v", 3}}, stored}));
            store.toggleSaved(passageOf(*library, 1));
        }
        // The store and its Defaults are gone by now, so this is the state that the next run of
        // the program would find.
        EXPECT_EQ(storedBookmarks(path),
                  (QJsonArray{QJsonObject{{"t", "int"}, {"v", 2}}, QJsonObject{{"t", "int"}, {"v", 3}}, stored}));
        // Starts once more from the rewritten file: the kept entry must do no more harm after a
        // rewrite than it did before.
        Defaults settings(path);
        StudyStore again(settings, services());
        QCoro::waitFor(again.start());
        EXPECT_EQ(again.savedIDs(), (QSet<qint64>{2, 3}));
    }
}

namespace {

// A list the store keeps in the settings, as the tests below drive it.
struct StoredList {
    // Appears in the test trace; the key below it is the one the list is stored under.
    const char* name;
    QString key;
    // Makes one new entry the way the user does, held-back writes included.
    std::function<void(StudyStore&, Defaults&)> addOne;
    // Whether the stored list holds only that new entry.
    std::function<bool(const QJsonValue&)> holdsOnlyTheNewOne;
};

// The actions keep a reference to the library, so the returned list must not outlive it. Passage 3
// and the query used here appear in none of the good records the tests store, which lets the
// checks tell the new entry from the old ones.
QList<StoredList> storedLists(const FakeStudyLibrary& library)
{
    const auto newSession = [](const QJsonValue& record) {
        return record.toObject().value(u"lastPassageID").toInteger() == 3
            && record.toObject().value(u"passageCount").toInteger() == 1;
    };
    const auto newSearch = [](const QJsonValue& record) {
        return record.toObject().value(u"query").toString() == QStringLiteral("الصلاة");
    };
    return {
        {"sessions", QStringLiteral("readingSessions"),
         [&library](StudyStore& store, Defaults& settings) {
             // Opening a passage may hold back the write of its session, so flush() brings it into
             // the file before the test reads it. The other two lists need no such step.
             QCoro::waitFor(store.open(passageOf(library, 3)));
             settings.flush();
         },
         [=](const QJsonValue& stored) {
             // The helper is captured by value, so the check still works after storedLists() has
             // returned.
             const QJsonArray records = recordsStoredAsData(stored);
             return records.size() == 1 && newSession(records.first());
         }},
        {"recentSearches", QStringLiteral("recentSearches"),
         [](StudyStore& store, Defaults&) {
             // recordSearch() takes no argument and records the store's current query, so the
             // query has to be set first.
             store.setQuery(QStringLiteral("الصلاة"));
             store.recordSearch();
         },
         [=](const QJsonValue& stored) {
             const QJsonArray records = recordsStoredAsData(stored);
             return records.size() == 1 && newSearch(records.first());
         }},
        {"bookmarks", QStringLiteral("savedPassageIDs"),
         [&library](StudyStore& store, Defaults&) { store.toggleSaved(passageOf(library, 3)); },
         [](const QJsonValue& stored) {
             // Compares the whole stored value, so a wrong type tag or one element too many fails
             // as well.
             return stored == QJsonObject{{"t", "list"}, {"v", QJsonArray{QJsonObject{{"t", "int"}, {"v", 3}}}}};
         }},
    };
}

// Takes the record by value and returns the changed copy. The good record stays as it is, and
// calls can be nested to change two fields. An existing field of that name is replaced.
QJsonObject with(QJsonObject record, const char* key, const QJsonValue& value)
{
    record.insert(QLatin1String(key), value);
    return record;
}

QJsonObject without(QJsonObject record, const char* key)
{
    record.remove(QLatin1String(key));
    return record;
}

// Two results differ only in their id and times; each session ends 60 seconds after
// referenceSeconds.
ReadingSession sessionAt(double referenceSeconds, const char* id)
{
    return {QUuid::fromString(QLatin1String(id)), fromReferenceSeconds(referenceSeconds),
            fromReferenceSeconds(referenceSeconds + 60), 1, 2, QStringLiteral("كتاب الطهارة"),
            QStringLiteral("الماء طهور"), 2};
}

} // namespace

// A stored reading session or recent search that cannot be read, of whatever
// kind, costs only itself: it is logged briefly, every good record comes back,
// and the next one the user makes is written with every good one and the
// unreadable one as it was stored.
TEST_F(StartupTest, ARecordThatCannotBeReadCostsOnlyItselfAndIsKept)
{
    // Long enough that a log quoting the record whole would show.
    const QString longText(5000, QChar(0x0628));
    // Made with the same toJson() that is later applied to what the store shows, so good records
    // can be compared directly as JSON.
    const QJsonObject session = sessionAt(700000000, "11111111-2222-3333-4444-555555555555").toJson();
    const QJsonObject search =
        RecentSearch{QStringLiteral("طهور"), QStringLiteral("commentaries"), fromReferenceSeconds(690000000)}.toJson();
    // Each kind of element that cannot be read, made from a good record.
    using Unreadable = QList<std::pair<const char*, QJsonValue>>;
    const auto kinds = [](const QJsonObject& record, const QJsonObject& wrongTyped, const QJsonObject& missing) {
        // The nested array contains a good record, which must not be picked out of it: the element
        // as a whole counts as unreadable.
        return Unreadable{{"notAnObject", QStringLiteral("الماء")},
                          {"wrongTypedField", wrongTyped},
                          {"missingField", missing},
                          {"null", QJsonValue::Null},
                          {"nestedArray", QJsonArray{record}},
                          {"number", 1.5}};
    };
    // The good records must be two, newest first, because the test stores the unreadable element
    // between them and expects them back in this order.
    struct Records {
        QJsonArray good;
        Unreadable unreadable;
    };
    // The wrong-typed records also carry longText. A log line quoting one in full would pass 5000
    // characters and break the limit of 250 checked below.
    const QHash<QString, Records> records{
        {"readingSessions",
         {{session, sessionAt(690000000, "22222222-2222-3333-4444-555555555555").toJson()},
          kinds(session, with(with(session, "passageCount", QStringLiteral("3")), "lastText", longText),
                without(session, "id"))}},
        {"recentSearches",
         {{RecentSearch{QStringLiteral("الماء"), QStringLiteral("matn"), fromReferenceSeconds(700000000)}.toJson(), search},
          kinds(search, with(with(search, "date", QStringLiteral("yesterday")), "query", longText),
                without(search, "scope"))}},
    };
    const auto shown = [](const StudyStore& store, const QString& key) {
        QJsonArray shown;
        if (key == u"readingSessions") {
            for (const ReadingSession& session : store.sessions())
                shown.append(session.toJson());
        } else {
            for (const RecentSearch& search : store.recentSearches())
                shown.append(search.toJson());
        }
        return shown;
    };

    for (const StoredList& list : storedLists(*library)) {
        // Bookmarks have no entry in this table: their elements are ids, not records, and have a
        // test of their own above.
        if (!records.contains(list.key))
            continue;
        const Records& stored = records[list.key];
        for (const auto& [name, unreadable] : stored.unreadable) {
            SCOPED_TRACE(std::string(list.name) + "/" + name);
            QTemporaryDir scratch;
            const QString path = scratch.filePath(QStringLiteral("settings.json"));
            writeSettings(path, {{list.key, storedAsData({stored.good[0], unreadable, stored.good[1]})}});

            KeptLog log;
            Defaults settings(path);
            StudyStore store(settings, services());
            QCoro::waitFor(store.start());
            EXPECT_EQ(shown(store, list.key), stored.good);
            const QStringList logged = unreadLines(log);
            EXPECT_EQ(logged.size(), 1) << log.text().toStdString();
            // value(0) gives an empty string when nothing was logged, so a missing line is
            // reported by the check above and does not crash the test.
            EXPECT_LT(logged.value(0).size(), 250) << "the log tells which, briefly";

            list.addOne(store, settings);
            QJsonArray written = recordsStoredAsData(storedValues(path).value(list.key));
            // The new record, two good ones and the unreadable one. This stops the test on another
            // size, since takeAt(0) needs an element to take.
            ASSERT_EQ(written.size(), 4);
            // Takes the new record out, so that what remains in written can be compared as a
            // whole. It is wrapped again because the check expects a list in stored form.
            EXPECT_TRUE(list.holdsOnlyTheNewOne(storedAsData({written.takeAt(0)})));
            // The unreadable element was stored between the two good ones and now stands after
            // them, unchanged.
            EXPECT_EQ(written, (QJsonArray{stored.good[0], stored.good[1], unreadable}));
        }
    }
}

// Elements that cannot be read are never shown, so they must not take the
// places of the newest records the user sees: the bound counts good records
// only, and the unreadable ones ride along after them.
TEST_F(StartupTest, RecordsThatCannotBeReadDoNotCountAgainstTheBound)
{
    // Each row has a key, the number of good records kept, and a maker of record i. Every step of
    // i goes 3600 seconds further back, so record 0 is the newest and the last one made is the
    // oldest.
    const QList<std::tuple<QString, qsizetype, std::function<QJsonObject(int)>>> bounds{
        {QStringLiteral("readingSessions"), 20,
         [](int i) {
             ReadingSession session = sessionAt(700000000 - i * 3600, "11111111-2222-3333-4444-555555555555");
             // Replaces the fixed id, which would otherwise be the same in all the sessions.
             session.id = QUuid::createUuid();
             return session.toJson();
         }},
        {QStringLiteral("recentSearches"), 15,
         [](int i) {
             return RecentSearch{QStringLiteral("بحث %1").arg(i), QStringLiteral("matn"),
                                 fromReferenceSeconds(700000000 - i * 3600)}
                 .toJson();
         }},
    };
    for (const StoredList& list : storedLists(*library)) {
        for (const auto& [key, bound, record] : bounds) {
            // Pairs each list with the row for its key. Bookmarks have no row, so nothing is run
            // for them.
            if (key != list.key)
                continue;
            SCOPED_TRACE(list.name);
            QJsonArray full;
            for (int i = 0; i < bound; ++i)
                full.append(record(i));
            const QJsonArray unreadable{QJsonValue::Null, QStringLiteral("نص")};
            QJsonArray stored = full;
            for (const QJsonValue& element : unreadable)
                stored.append(element);
            QTemporaryDir scratch;
            const QString path = scratch.filePath(QStringLiteral("settings.json"));
            writeSettings(path, {{list.key, storedAsData(stored)}});

            Defaults settings(path);
            StudyStore store(settings, services());
            QCoro::waitFor(store.start());
            list.addOne(store, settings);
            QJsonArray written = recordsStoredAsData(storedValues(path).value(list.key));
            // For sessions this is 20 + 2 = 22: the new one, 19 of the old ones and the two
            // unreadable. If the unreadable ones counted against the bound, only 17 old ones would
            // remain.
            ASSERT_EQ(written.size(), bound + unreadable.size());
            EXPECT_TRUE(list.holdsOnlyTheNewOne(storedAsData({written.takeAt(0)})));
            QJsonArray expected = full;
            expected.removeLast(); // the oldest good one, as without unreadable ones
            for (const QJsonValue& element : unreadable)
                expected.append(element);
            EXPECT_EQ(written, expected);
        }
    }
}

// A stored list that is no list at all (not JSON, no array, another type,
// a value the settings format cannot read) shows as empty and stays as
// stored; the first entry the user makes sets it aside under a key of its
// own, logged, rather than writing over it.
TEST_F(StartupTest, AStoredListThatIsNoListIsSetAsideBeforeItsFirstWrite)
{
    // Takes any bytes, whereas storedAsData() can only produce a proper array.
    const auto data = [](const QByteArray& bytes) {
        return QJsonObject{{"t", "data"}, {"v", QString::fromLatin1(bytes.toBase64())}};
    };
    // The text "[]" would parse as an empty list, but its type is text and not data, so it too
    // must be kept and set aside.
    const QList<std::pair<const char*, QJsonObject>> records{
        {"notJson", data("not json")},
        {"notAnArray", data(R"({"query": "الماء"})")},
        {"text", QJsonObject{{"t", "text"}, {"v", "[]"}}},
        {"notBase64", QJsonObject{{"t", "data"}, {"v", "!!"}}},
    };
    // The integer 1 is the id of an existing passage, yet alone it is no list and must not show up
    // as a bookmark.
    const QList<std::pair<const char*, QJsonObject>> bookmarks{
        {"text", QJsonObject{{"t", "text"}, {"v", "1,2"}}},
        {"integer", QJsonObject{{"t", "int"}, {"v", 1}}},
        {"unknownType", QJsonObject{{"t", "colour"}, {"v", "red"}}},
    };
    for (const StoredList& list : storedLists(*library)) {
        // Bookmarks are stored as a tagged list and the other two as data, so each has its own
        // ways of being no list.
        for (const auto& [name, value] : list.key == u"savedPassageIDs" ? bookmarks : records) {
            SCOPED_TRACE(std::string(list.name) + "/" + name);
            QTemporaryDir scratch;
            const QString path = scratch.filePath(QStringLiteral("settings.json"));
            writeSettings(path, {{list.key, value}});

            KeptLog log;
            Defaults settings(path);
            StudyStore store(settings, services());
            QCoro::waitFor(store.start());
            EXPECT_TRUE(store.sessions().isEmpty());
            EXPECT_TRUE(store.recentSearches().isEmpty());
            EXPECT_TRUE(store.savedIDs().isEmpty());
            // Compares the whole file, so start() may neither repair the value nor set it aside
            // yet. That waits for the first write.
            EXPECT_EQ(storedValues(path), (QJsonObject{{list.key, value}}));

            list.addOne(store, settings);
            const QJsonObject written = storedValues(path);
            EXPECT_TRUE(list.holdsOnlyTheNewOne(written.value(list.key)));
            // A matching name for sessions would be
            // readingSessions.unreadable-12345678-123456-123. The key goes into the pattern
            // unescaped, which works because these keys consist of letters only.
            const QStringList aside = written.keys().filter(QRegularExpression(
                QStringLiteral("^%1\\.unreadable-\\d{8}-\\d{6}-\\d{3}$").arg(list.key)));
            // Stops here unless exactly one key was set aside, because first() must not be called
            // on an empty list.
            ASSERT_EQ(aside.size(), 1) << QJsonDocument(written).toJson().toStdString();
            EXPECT_EQ(written.value(aside.first()), value);
            // The log has to give the full name of the new key, since that name is where the old
            // value can be found again.
            EXPECT_TRUE(log.text().contains(aside.first())) << log.text().toStdString();
        }
    }
}
