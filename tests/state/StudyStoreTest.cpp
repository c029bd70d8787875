/*
 * Exercises a StudyStore built over a throwaway settings file and checks four things: what it
 * restores, when its setters signal, what they write back, and which messages it puts in its
 * error. The fixture gives each test its own folder, Defaults and notes path, and a test makes one
 * or more stores on top of them. Several stores over the same Defaults stand for successive
 * launches or for a second listener. Language and palette belong to the whole process, so the
 * fixture puts them back after each test.
 */
#include "chat/StudyChatStore.h"
#include "state/AnnotationStore.h"
#include "state/ReaderPreferences.h"
#include "state/StudyStore.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Looked up one by one after a first launch to prove that construction wrote none of them. A key
// the store starts to persist is covered by that check only once it is listed here.
const QStringList persistedKeys{"appLanguage", "appAppearance", "recentSearches", "readingSessions",
                                "savedPassageIDs", "lastPassageID", "wasReading", "readerConfiguration.v1"};

class StudyStoreTest : public ::testing::Test {
protected:
    // Must stay the first member: the initialisers of defaults and services both call
    // dir.filePath(), and members are initialised in declaration order. It is also destroyed last,
    // so the folder is still there while Defaults goes away.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    // Keeps the notes store that every study store opens out of the user's folder.
    StudyStore::Services services = [this] {
        // This local hides the member of the same name, which is still being initialised here. The
        // lambda captures this only to reach dir, and the member receives the finished value.
        StudyStore::Services services = StudyStore::Services::standard();
        services.notesPath = dir.filePath(QStringLiteral("Notes.store"));
        return services;
    }();

    void TearDown() override
    {
        // Setters under test change the current language and the application palette, which
        // outlive the store. Without this reset a later test comparing English messages could find
        // Arabic ones.
        AppLanguages::setCurrent(AppLanguage::english);
        AppAppearances::apply(AppAppearance::system);
    }
};

// Fills only the id and a fixed text, so two passages made here differ by id alone.
Passage passage(qint64 id)
{
    Passage p;
    p.id = id;
    p.text = QStringLiteral("الماء طهور");
    return p;
}

QByteArray jsonArray(const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }

// Fixed instants in whole seconds, not the current time, so that a record compares equal after its
// trip through JSON and back.
const RecentSearch recent{QStringLiteral("الماء"), QStringLiteral("matn"), fromReferenceSeconds(700000000)};
const ReadingSession session{QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555")),
                             fromReferenceSeconds(700000000),
                             fromReferenceSeconds(700000060),
                             4,
                             6,
                             QStringLiteral("كتاب الطهارة"),
                             QStringLiteral("الماء طهور"),
                             3};

// What the store restores from the settings.
struct Restored {
    // Empty means that no language was chosen, which the tests keep distinct from a stored
    // English.
    std::optional<AppLanguage> language;
    AppAppearance appearance = AppAppearance::system;
    QList<RecentSearch> recentSearches;
    QList<ReadingSession> sessions;
    QSet<qint64> savedIDs;

    // Compares all five fields at once, so a single EXPECT_EQ also shows that damage to one key
    // left the other four alone.
    bool operator==(const Restored&) const = default;

    // The braces fill the fields by position, so the getters must follow the declaration order
    // above. The result holds its own values and can be taken from a temporary store.
    static Restored of(const StudyStore& store)
    {
        return {store.language(), store.appearance(), store.recentSearches(), store.sessions(), store.savedIDs()};
    }
};

} // namespace

TEST_F(StudyStoreTest, StartsEmptyOnAFirstLaunchAndWritesNothing)
{
    const StudyStore store(defaults, services);
    // Restored{} spells out the first launch: no language, the system appearance, and three empty
    // collections.
    EXPECT_EQ(Restored::of(store), Restored{});
    // Loading is already true after construction, although repository() is still null further
    // down. Code that reads the store early has to expect this pair.
    EXPECT_TRUE(store.loading());
    EXPECT_TRUE(store.path().isEmpty());
    EXPECT_EQ(store.activePane(), QStringLiteral("matn"));
    EXPECT_EQ(store.scope(), SearchScope::matn);
    EXPECT_EQ(store.matchKind(), PassageMatchKind::none);
    EXPECT_FALSE(store.searching());
    EXPECT_FALSE(store.showTutorial());
    EXPECT_EQ(store.repository(), nullptr);
    EXPECT_EQ(store.statistics().has_value(), false);
    EXPECT_EQ(store.passage(), std::nullopt);
    EXPECT_EQ(store.error(), std::nullopt);
    ASSERT_NE(store.preferences(), nullptr);
    EXPECT_EQ(store.preferences()->configuration(), ReaderConfiguration{});
    ASSERT_NE(store.annotations(), nullptr);
    EXPECT_TRUE(store.annotations()->isOpen());
    EXPECT_TRUE(store.annotations()->all().isEmpty());

    const StudyChatStore* chat = store.chat();
    ASSERT_NE(chat, nullptr);
    EXPECT_FALSE(chat->expanded());
    EXPECT_TRUE(chat->draft().isEmpty());
    EXPECT_TRUE(chat->turns().isEmpty());
    EXPECT_FALSE(chat->running());
    EXPECT_TRUE(chat->activity().isEmpty());

    // Uses contains() because reading a value could not tell an absent key from one that was
    // written with its default.
    for (const QString& key : persistedKeys)
        EXPECT_FALSE(defaults.contains(key)) << key.toStdString();
}

// Each key is damaged in turn while the others hold good values: only the
// damaged one falls back to its default.
TEST_F(StudyStoreTest, RestoresEachKeyFromGoodMissingAndMalformedValues)
{
    // A search record that is complete except for its date. It is stored next to a good one below,
    // and only the good one may come back.
    const QJsonObject undated = [] {
        QJsonObject object = recent.toJson();
        object.remove(QStringLiteral("date"));
        return object;
    }();
    // The count keeps its digit but becomes the text "3". The decoder has to refuse the record
    // instead of converting it, and as the only element it leaves an empty list.
    const QJsonObject countAsText = [] {
        QJsonObject object = session.toJson();
        object.insert(QStringLiteral("passageCount"), QStringLiteral("3"));
        return object;
    }();
    // Shows the stored form of each key: plain strings for the two choices, compact JSON bytes for
    // the two record lists, and a list of integers for the bookmarks.
    const QHash<QString, QVariant> good{
        {"appLanguage", QStringLiteral("ar")},
        {"appAppearance", QStringLiteral("dark")},
        {"recentSearches", jsonArray({recent.toJson()})},
        {"readingSessions", jsonArray({session.toJson()})},
        {"savedPassageIDs", QVariantList{qint64(9), qint64(3)}},
    };
    // The bookmarks are stored as 9, 3 and expected as {3, 9}: they come back as a set, so their
    // stored order carries no meaning.
    const Restored restored{AppLanguage::arabic, AppAppearance::dark, {recent}, {session}, {3, 9}};

    // One row of the table: a value to store under a key, and the edit that turns the fully
    // restored state into the one expected for it.
    struct Damage {
        QString key;
        QVariant value; // invalid: the key is missing
        std::function<void(Restored&)> fallBack;
    };
    const auto noLanguage = [](Restored& r) { r.language.reset(); };
    const auto systemAppearance = [](Restored& r) { r.appearance = AppAppearance::system; };
    const auto noSearches = [](Restored& r) { r.recentSearches.clear(); };
    const auto noSessions = [](Restored& r) { r.sessions.clear(); };
    const auto noBookmarks = [](Restored& r) { r.savedIDs.clear(); };
    // The "en" and "light" rows hold valid values and prove that the key is really read. The
    // others pin how strict reading is: "AR" fails because case counts, and the search list fails
    // as a string though its JSON is good, because bytes are required. For bookmarks 4.0 passes as
    // a whole number, while 1.5, true, "2" and a nested list are dropped, so {4.0, true, [5]}
    // restores {4}.
    const QList<Damage> damages{
        {"appLanguage", QVariant(), noLanguage},
        {"appLanguage", QStringLiteral("AR"), noLanguage},
        {"appLanguage", QStringLiteral("fr"), noLanguage},
        {"appLanguage", QVariant(qint64(1)), noLanguage},
        {"appLanguage", QStringLiteral("en"), [](Restored& r) { r.language = AppLanguage::english; }},
        {"appAppearance", QVariant(), systemAppearance},
        {"appAppearance", QStringLiteral("sepia"), systemAppearance},
        {"appAppearance", QVariant(true), systemAppearance},
        {"appAppearance", QStringLiteral("light"), [](Restored& r) { r.appearance = AppAppearance::light; }},
        {"recentSearches", QVariant(), noSearches},
        {"recentSearches", QByteArray(R"([{"query":"الماء")"), noSearches},
        // One record that does not decode costs only itself.
        {"recentSearches", jsonArray({recent.toJson(), undated}), [](Restored& r) { r.recentSearches = {recent}; }},
        {"recentSearches", QString::fromUtf8(jsonArray({recent.toJson()})), noSearches},
        {"recentSearches", QByteArray(R"({"query":"a"})"), noSearches},
        {"readingSessions", QVariant(), noSessions},
        {"readingSessions", QByteArray("not json"), noSessions},
        {"readingSessions", jsonArray({countAsText}), noSessions},
        {"readingSessions", QByteArray("[]"), noSessions},
        {"savedPassageIDs", QVariant(), noBookmarks},
        // One element that is no id costs only itself.
        {"savedPassageIDs", QVariantList{qint64(1), QStringLiteral("2")}, [](Restored& r) { r.savedIDs = {1}; }},
        {"savedPassageIDs", QVariantList{qint64(1), qint64(2), 1.5}, [](Restored& r) { r.savedIDs = {1, 2}; }},
        {"savedPassageIDs", QVariantList{4.0, true, QVariantList{qint64(5)}}, [](Restored& r) { r.savedIDs = {4}; }},
        {"savedPassageIDs", QStringLiteral("1,2"), noBookmarks},
    };

    // Restores the undamaged set first. If this failed, the rows below would say nothing about
    // damage.
    for (auto it = good.cbegin(); it != good.cend(); ++it)
        defaults.setValue(it.key(), it.value());
    EXPECT_EQ(Restored::of(StudyStore(defaults, services)), restored);

    for (const Damage& damage : damages) {
        // Writes all five good values again in each round, because the round before left its bad
        // value under its own key.
        for (auto it = good.cbegin(); it != good.cend(); ++it)
            defaults.setValue(it.key(), it.value());
        // An invalid variant cannot stand for a stored value here, so it removes the key. The last
        // check of the round then also shows that the store did not write a default in its place.
        if (damage.value.isValid())
            defaults.setValue(damage.key, damage.value);
        else
            defaults.remove(damage.key);
        // Works on a copy, so that an edit for one row does not carry over to the next.
        Restored expected = restored;
        damage.fallBack(expected);
        EXPECT_EQ(Restored::of(StudyStore(defaults, services)), expected)
            << damage.key.toStdString() << " = " << damage.value.toString().toStdString();
        // The bad value stays until the field is next written.
        EXPECT_EQ(defaults.value(damage.key), damage.value) << damage.key.toStdString();
    }
}

// Goes through the meta-object by property name, as a binding would, so it also checks that each
// listed property is writable and names its change signal.
TEST_F(StudyStoreTest, SettersNotifyOnceOnAChangeAndNeverOnAnEqualValue)
{
    Commentary unit;
    unit.id = 5;
    unit.sourceID = QStringLiteral("quenor");
    BookHit hit{unit, {1, 2}};
    // Each value must differ from what the store holds when its turn comes, or the first write
    // would not signal: loading starts true and is set to false, scope starts at matn and moves to
    // commentaries. The rows share one store, so order counts as well. "searching" has to come
    // before "query", because setting a real query turns searching on by itself and a later write
    // of true would change nothing.
    const QList<std::pair<const char*, QVariant>> changes{
        {"chapters", QVariant::fromValue(QList<Chapter>{{1, QStringLiteral("كتاب الطهارة"), 3}})},
        {"sources", QVariant::fromValue(QList<BookSource>{{QStringLiteral("matn"), QStringLiteral("متن"), {}, {}, {}, {}}})},
        {"loading", false},
        {"error", QVariant::fromValue(std::optional<QString>(QStringLiteral("The library could not be opened.")))},
        {"language", QVariant::fromValue(std::optional<AppLanguage>(AppLanguage::english))},
        {"showTutorial", true},
        {"appearance", QVariant::fromValue(AppAppearance::light)},
        {"recentSearches", QVariant::fromValue(QList<RecentSearch>{recent})},
        {"sessions", QVariant::fromValue(QList<ReadingSession>{session})},
        {"path", QVariant::fromValue(QList<Route>{Route::page(hit)})},
        {"searchFocusRequest", QVariant::fromValue(qint64(3))},
        {"searching", true},
        {"query", QStringLiteral("الماء")},
        {"scope", QVariant::fromValue(SearchScope::commentaries)},
        {"exactSearch", true},
        {"results", QVariant::fromValue(QList<Passage>{passage(1)})},
        {"bookHits", QVariant::fromValue(QList<BookHit>{hit})},
        {"matchKind", QVariant::fromValue(PassageMatchKind::similar)},
        {"meaningIssue", QVariant::fromValue(std::optional<QString>(QStringLiteral("OpenAI returned an unexpected reply.")))},
        {"passage", QVariant::fromValue(std::optional<Passage>(passage(2)))},
        {"commentaries", QVariant::fromValue(QList<Commentary>{unit})},
        {"activePane", QStringLiteral("quenor")},
        {"focusedUnits", QVariant::fromValue(StudyStore::PaneUnits{{QStringLiteral("quenor"), 5}})},
        {"readingUnits", QVariant::fromValue(StudyStore::PaneUnits{{QStringLiteral("quenor"), 6}})},
        {"browsedPages", QVariant::fromValue(StudyStore::PanePages{{QStringLiteral("quenor"), unit}})},
        {"stepping", true},
        {"glossLemmas", QVariant::fromValue(StudyStore::GlossLemmas{{QStringLiteral("lumask"), {QStringLiteral("قوله")}}})},
        {"saved", QVariant::fromValue(QList<Passage>{passage(3)})},
        {"savedIDs", QVariant::fromValue(QSet<qint64>{3})},
    };

    StudyStore store(defaults, services);
    const QMetaObject* meta = store.metaObject();
    for (const auto& [name, value] : changes) {
        // An unknown name gives index -1 and an invalid property, which the assertion below
        // catches before anything is written.
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        ASSERT_TRUE(property.isValid()) << name;
        // The string form of QSignalSpy expects what the SIGNAL() macro produces, which is the
        // signature with a "2" in front. The notify signal is only known at run time, so the
        // prefix is added by hand.
        QSignalSpy spy(&store, QByteArray("2") + property.notifySignal().methodSignature());
        // write() returns false when the variant does not convert to the property's type, so a row
        // with the wrong type stops here instead of looking like a setter that did not signal.
        ASSERT_TRUE(property.write(&store, value)) << name;
        EXPECT_EQ(spy.count(), 1) << name;
        EXPECT_EQ(property.read(&store), value) << name;
        // The same spy is kept for the second write, so the count has to stay at 1.
        ASSERT_TRUE(property.write(&store, value)) << name;
        EXPECT_EQ(spy.count(), 1) << name << " notified for an equal value";
    }
}

// These three setters do not filter repeats, so a slot connected to them must cope with being
// called again for the same content.
TEST_F(StudyStoreTest, ValuesWithoutEqualityNotifyOnEveryAssignment)
{
    StudyStore store(defaults, services);
    QSignalSpy repository(&store, &StudyStore::repositoryChanged);
    QSignalSpy statistics(&store, &StudyStore::statisticsChanged);
    QSignalSpy gaps(&store, &StudyStore::paginationGapsChanged);
    // Both rounds pass the same arguments, and the repository is null from the start, so even null
    // over null is announced. Two rounds therefore give two signals each.
    for (int i = 0; i < 2; ++i) {
        store.setRepository(nullptr);
        store.setStatistics(LibraryStatistics{});
        store.setPaginationGaps({{QStringLiteral("quenor"), {QStringLiteral("12"), QStringLiteral("15")}}});
    }
    EXPECT_EQ(repository.count(), 2);
    EXPECT_EQ(statistics.count(), 2);
    EXPECT_EQ(gaps.count(), 2);
}

TEST_F(StudyStoreTest, LanguageIsStoredAndMadeCurrentOnEveryAssignment)
{
    StudyStore store(defaults, services);
    QSignalSpy changed(&store, &StudyStore::languageChanged);

    // One call has three effects: the signal, the stored code "ar" and the process-wide language
    // that L() looks up.
    store.setLanguage(AppLanguage::arabic);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(defaults.value(QStringLiteral("appLanguage")), QStringLiteral("ar"));
    EXPECT_EQ(AppLanguages::current(), AppLanguage::arabic);
    EXPECT_EQ(L(QStringLiteral("Settings")), QStringLiteral("الإعدادات"));

    // Undoes the stored key and the current language behind the store's back, while its own field
    // still says Arabic. The next call is then an equal assignment: it must repair both without a
    // second signal.
    defaults.remove(QStringLiteral("appLanguage"));
    AppLanguages::setCurrent(AppLanguage::english);
    store.setLanguage(AppLanguage::arabic);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(defaults.value(QStringLiteral("appLanguage")), QStringLiteral("ar"));
    EXPECT_EQ(AppLanguages::current(), AppLanguage::arabic);

    // Clearing the choice removes the key instead of storing an empty value, so the next launch
    // again finds no language chosen.
    store.setLanguage(std::nullopt);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(defaults.contains(QStringLiteral("appLanguage")));
    EXPECT_EQ(L(QStringLiteral("Settings")), QStringLiteral("Settings"));
}

TEST_F(StudyStoreTest, AppearanceIsStoredAndAppliedOnEveryAssignment)
{
    StudyStore store(defaults, services);
    QSignalSpy changed(&store, &StudyStore::appearanceChanged);

    store.setAppearance(AppAppearance::dark);
    EXPECT_EQ(defaults.value(QStringLiteral("appAppearance")), QStringLiteral("dark"));
    // The window colour stands in for the whole palette: it is enough to show that the dark one
    // was applied to the application.
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), AppAppearances::darkPalette().color(QPalette::Window));

    // Same method as in the language test: the key and the palette are reset from outside, and
    // assigning dark again must restore both while the count stays at 1.
    defaults.remove(QStringLiteral("appAppearance"));
    AppAppearances::apply(AppAppearance::system);
    store.setAppearance(AppAppearance::dark);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(defaults.value(QStringLiteral("appAppearance")), QStringLiteral("dark"));
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), AppAppearances::darkPalette().color(QPalette::Window));
}

// A slot on a change signal reads the state the signal announces, never the old one.
TEST_F(StudyStoreTest, ChangeSignalsFireOnceTheirStateIsComplete)
{
    StudyStore store(defaults, services);
    QStringList seen;
    // The slot runs inside the setter and looks up the text and the key at that moment. A signal
    // sent before the language was switched and stored would record the old word or the old code.
    QObject::connect(&store, &StudyStore::languageChanged, &store, [&] {
        seen.append(QStringLiteral("language %1 %2").arg(L(QStringLiteral("Settings")),
                                                         defaults.value(QStringLiteral("appLanguage")).toString()));
    });
    QObject::connect(&store, &StudyStore::appearanceChanged, &store, [&] {
        const bool dark = QGuiApplication::palette().color(QPalette::Window)
                          == AppAppearances::darkPalette().color(QPalette::Window);
        seen.append(QStringLiteral("appearance %1 %2").arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                           defaults.value(QStringLiteral("appAppearance")).toString()));
    });
    // Reads three other properties, because a change of scope also empties both result lists and
    // may mark a search as pending. All of that has to be done before the signal goes out.
    QObject::connect(&store, &StudyStore::scopeChanged, &store, [&] {
        seen.append(QStringLiteral("scope %1 results, %2 hits, searching %3")
                        .arg(store.results().size())
                        .arg(store.bookHits().size())
                        .arg(store.searching()));
    });

    store.setLanguage(AppLanguage::arabic);
    store.setLanguage(std::nullopt);
    store.setAppearance(AppAppearance::dark);
    store.setAppearance(AppAppearance::light);
    // Prepares a state in which each part of the scope entry can only come from setScope(). The
    // query turns searching on, so it is switched off again, and both lists get one element. The
    // entry must then read 0, 0 and 1.
    store.setQuery(QStringLiteral("طهور"));
    store.setSearching(false);
    store.setResults({passage(1)});
    store.setBookHits({BookHit{}});
    store.setScope(SearchScope::commentaries);

    // The second entry ends in a blank because the language key is gone by then and reads as an
    // empty string.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("language الإعدادات ar"), QStringLiteral("language Settings "),
                                 QStringLiteral("appearance dark dark"), QStringLiteral("appearance light light"),
                                 QStringLiteral("scope 0 results, 0 hits, searching 1")}));
}

TEST_F(StudyStoreTest, PathRecordsWhetherTheReaderIsOnTop)
{
    StudyStore store(defaults, services);
    QSignalSpy changed(&store, &StudyStore::pathChanged);
    const QString wasReading = QStringLiteral("wasReading");

    // Only the last route counts: with the reader on top of the chapter the key becomes true.
    store.setPath({Route::chapter({1, QStringLiteral("كتاب الطهارة"), 3}), Route::reader()});
    EXPECT_EQ(defaults.value(wasReading), true);
    defaults.remove(wasReading);
    // Assigning the equal path sends no signal but writes the removed key again.
    store.setPath(store.path());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(defaults.value(wasReading), true);

    // The reader is still in the path, now below a page, and the key turns false.
    store.appendToPath(Route::page(BookHit{}));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(defaults.value(wasReading), false);
    store.appendToPath(Route::reader());
    EXPECT_EQ(defaults.value(wasReading), true);
    // An empty path stores false; it does not remove the key.
    store.setPath({});
    EXPECT_EQ(defaults.value(wasReading), false);
}

TEST_F(StudyStoreTest, QueryAndScopeChangesShowTheSearchAsPending)
{
    StudyStore store(defaults, services);
    QSignalSpy searching(&store, &StudyStore::searchingChanged);

    store.setQuery(QStringLiteral("الْمَاء"));
    EXPECT_TRUE(store.searching());
    store.setSearching(false);
    store.setQuery(QStringLiteral("الْمَاء"));
    EXPECT_FALSE(store.searching()) << "an unchanged query changes nothing";
    // The query does change here, but it holds only blanks and punctuation, so there is nothing to
    // search for and searching stays off.
    store.setQuery(QStringLiteral(" ؟ ، !\n"));
    EXPECT_FALSE(store.searching());
    // The two signals are the switch to true by the first query and the explicit switch back to
    // false.
    EXPECT_EQ(searching.count(), 2);

    // Empties the query first, so that the scope change below shows its clearing of the lists
    // apart from its effect on searching.
    store.setQuery(QString());
    store.setResults({passage(1)});
    store.setBookHits({BookHit{}});
    store.setScope(SearchScope::matn);
    EXPECT_EQ(store.results().size(), 1) << "an unchanged scope changes nothing";
    store.setScope(SearchScope::commentaries);
    EXPECT_TRUE(store.results().isEmpty());
    EXPECT_TRUE(store.bookHits().isEmpty());
    EXPECT_FALSE(store.searching());
    // With a real query in place, the same kind of scope change does mark the search as pending.
    store.setQuery(QStringLiteral("طهور"));
    store.setSearching(false);
    store.setScope(SearchScope::matn);
    EXPECT_TRUE(store.searching());
}

// The request is a counter, not a flag: it goes to 1 and then 2, so the second request is a new
// value and is announced too.
TEST_F(StudyStoreTest, SearchFocusRequestsAlwaysNotify)
{
    StudyStore store(defaults, services);
    QSignalSpy changed(&store, &StudyStore::searchFocusRequestChanged);
    store.requestSearchFocus();
    store.requestSearchFocus();
    EXPECT_EQ(store.searchFocusRequest(), 2);
    EXPECT_EQ(changed.count(), 2);
}

// The user hears once, in the window's "Library" alert, that the settings
// could not be read and where the unreadable file was kept.
TEST_F(StudyStoreTest, TellsOnceThatUnreadableSettingsWereKeptAside)
{
    const QString path = dir.filePath(QStringLiteral("damaged.json"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The JSON breaks off inside the list. The surrounding block closes the file, so the whole
        // text is on disk before Defaults reads it.
        file.write(R"({"savedPassageIDs":{"t":"list","v":[)");
    }
    Defaults damaged(path);
    StudyStore first(damaged, services);
    ASSERT_TRUE(first.error().has_value());
    // U+2066 and U+2069 wrap the path as a left-to-right isolate, so it keeps its order inside
    // right-to-left text. The expected text has to contain them.
    EXPECT_TRUE(first.error()->startsWith(QStringLiteral("The settings in \u2066%1\u2069 could not be read (its contents are damaged)").arg(path)))
        << first.error()->toStdString();
    EXPECT_TRUE(first.error()->contains(QStringLiteral("\u2066") + dir.filePath(QStringLiteral("damaged.json.unreadable-"))));

    // Shares the Defaults with the first store, which has already taken the message, so nothing is
    // left to report.
    StudyStore second(damaged, services);
    EXPECT_EQ(second.error(), std::nullopt);
}

// A failed settings write is told in the "Library" alert once, in the
// interface language, below whatever the alert says already.
TEST_F(StudyStoreTest, TellsOnceInTheAlertThatTheSettingsCannotBeSaved)
{
    // A file where the settings' folder should be: no user, root included, can write there.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Defaults unwritable(dir.filePath(QStringLiteral("blocked/settings.json")));
    StudyStore store(unwritable, services);
    // Puts a message in place first, to show that the settings failure is added after a blank line
    // and does not replace it.
    store.setError(QStringLiteral("The library could not be opened."));

    // Switches the language directly, because setLanguage() would itself write to the settings and
    // so trigger the one report before setAppearance() is reached.
    AppLanguages::setCurrent(AppLanguage::arabic);
    store.setAppearance(AppAppearance::dark);
    ASSERT_TRUE(store.error().has_value());
    EXPECT_TRUE(store.error()->startsWith(QStringLiteral("The library could not be opened.\n\n")));
    EXPECT_TRUE(store.error()->contains(QStringLiteral("تعذّر حفظ الإعدادات: تعذّر إنشاء المجلد ")))
        << store.error()->toStdString();
    EXPECT_TRUE(store.error()->contains(QStringLiteral("\u2066") + dir.filePath(QStringLiteral("blocked")) + QStringLiteral("\u2069")))
        << "the folder isolated left to right inside the Arabic sentence";
    EXPECT_EQ(unwritable.value(QStringLiteral("appAppearance")), QStringLiteral("dark")); // kept for this run

    store.setError(std::nullopt); // the alert's OK
    // Both calls write to the settings again, and those writes cannot succeed either, yet the
    // dismissed alert must stay empty.
    store.setLanguage(AppLanguage::arabic);
    store.setPath({});
    EXPECT_EQ(store.error(), std::nullopt) << "told once";

    // A store made after the failure hears of it too.
    StudyStore later(unwritable, services);
    // Unlike the message about unreadable settings, which only the first store gets, this one
    // reaches a new store even after another store has shown and cleared it.
    ASSERT_TRUE(later.error().has_value());
    EXPECT_TRUE(later.error()->contains(QStringLiteral("تعذّر حفظ الإعدادات: ")));
}

TEST_F(StudyStoreTest, TellsOnceWhereADamagedNotesFileWasKept)
{
    {
        QFile notes(services.notesPath);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        // Fills the file with bytes that are no notes store. The block closes it before the store
        // opens the same path.
        notes.write(QByteArray(4096, 'x'));
    }
    StudyStore store(defaults, services);
    ASSERT_TRUE(store.error().has_value());
    EXPECT_TRUE(store.error()->startsWith(
        QStringLiteral("Notes in \u2066%1\u2069 could not be read (its contents are damaged), so a new notes store was started.")
            .arg(services.notesPath)))
        << store.error()->toStdString();
    EXPECT_TRUE(store.error()->contains(services.notesPath + QStringLiteral(".unreadable-")));
    // The damaged file was moved aside, so notes can be used at once in the new store.
    EXPECT_TRUE(store.annotations()->isOpen());

    // Opens the same path while the first store still exists. It now finds the fresh notes file,
    // so there is no damage to tell.
    StudyStore second(defaults, services);
    EXPECT_EQ(second.error(), std::nullopt);
}
