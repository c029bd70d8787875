/*
 * Runs the evidence sheet with a real store over a fixture database and checks where its open
 * button leads. Each case gets a new store with its own settings, may open a passage in the reader
 * first, then shows the sheet, records path changes and the closing, and presses the button. The
 * evidence names a unit, a passage or both, and one case has no library at all.
 */
#include "EvidenceSheetFixture.h"

#include "settings/Defaults.h"
#include "state/StudyLibrary.h"
#include "state/StudyStore.h"
#include "support/AwaitTask.h"
#include "support/FixtureLibrary.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace {

// Unit 103 is linked to passage 12 (candidate), 11 (rejected) and 10
// (reviewed), stored in that order; unit 104 only by rejected links.
QString librarySql()
{
    // These rows are added after the standard ones. The expected "[10,12]" for page 103 therefore
    // shows two rules: the rejected 11 is left out, and the rest are in ascending order, not in
    // the order stored.
    return FixtureLibrary::standardSql() + QStringLiteral(R"sql(
INSERT INTO links VALUES (11,103,'ويستحب','same-printed-page','rejected','','');
INSERT INTO links VALUES (10,103,'الطهارة','editorial-review','reviewed','','');
)sql");
}

// The sheet over the real library, opened the way the application opens it.
class EvidenceRoutingTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the store goes before the settings and the
    // fixture it works with, and the directory holding their files goes last.
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    FixtureLibrary fixture{librarySql()};
    std::unique_ptr<StudyStore> store;
    int stores = 0;

    std::unique_ptr<StudyStore> makeStore(bool withLibrary)
    {
        StudyStore::Services services;
        // The callback reads `fixture` through `this`, so the store may not outlive the test
        // object. Without a library it returns an empty future, and the store is not started
        // either.
        services.openLibrary = [this, withLibrary] {
            if (!withLibrary)
                return QFuture<StudyStore::Repository>();
            return QtFuture::makeReadyFuture<StudyStore::Repository>(
                std::make_shared<ActorStudyLibrary>(fixture.open()));
        };
        services.notesPath = dir.filePath(QStringLiteral("Notes.store"));
        // Fresh settings: no last passage brings the reader back at start.
        store.reset();
        // The old store was built on the old settings object, so it has to be gone before that is
        // replaced. The counter gives each store a file of its own: settings-1.json, then
        // settings-2.json.
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("settings-%1.json").arg(++stores)));
        auto made = std::make_unique<StudyStore>(*defaults, services);
        if (withLibrary)
            awaitTask(made->start());
        return made;
    }

    void TearDown() override
    {
        store.reset();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(EvidenceRoutingTest, OpenInReaderGoesToThePageOrThePassageAndThenCloses)
{
    struct Case {
        const char* name;
        std::optional<qint64> unitID;
        std::optional<qint64> passageID;
        bool library;
        std::optional<qint64> readingBefore; // a passage open in the reader first
        const char* path;
        std::optional<qint64> passage;
    };
    // When both ids are given, the unit decides: 103 with 12 opens page 103 above the reader,
    // which stays at passage 10. The passage serves only when the unit is unknown, as 999 with 12
    // opens passage 12. With 999 alone there is nowhere to go, so the path stays as it was and the
    // sheet still closes.
    const QList<Case> cases{
        {"matn evidence", std::nullopt, 11, true, std::nullopt, "reader", 11},
        {"matn evidence, reader on top", std::nullopt, 11, true, 10, "reader", 11},
        {"linked excerpt", 103, 12, true, 10, "reader, page 103 [10,12]", 10},
        {"book page", 104, std::nullopt, true, std::nullopt, "page 104 []", std::nullopt},
        {"unknown unit with a passage", 999, 12, true, std::nullopt, "reader", 12},
        {"unknown unit alone", 999, std::nullopt, true, 10, "reader", 10},
        {"no library", 103, 12, false, std::nullopt, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = makeStore(c.library);
        if (c.readingBefore)
            awaitTask(store->open(*c.readingBefore));

        ChatEvidenceView sheet(*store, evidenceFor(c.unitID, c.passageID), QStringLiteral("الطهارة شرط"));
        sheet.open();
        // What happens, in order: the route must be there before the sheet goes.
        QStringList events;
        QObject::connect(store.get(), &StudyStore::pathChanged, &sheet,
                         [&] { events.append(QStringLiteral("path: ") + QString::fromStdString(describePath(store->path()))); });
        QObject::connect(&sheet, &QDialog::finished, &sheet, [&] { events.append(QStringLiteral("closed")); });
        pressOpen(sheet);
        // The library answers through the event loop, so the test waits for the sheet to close,
        // for five seconds at most.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isVisible(); }, 5000));

        EXPECT_EQ(describePath(store->path()), c.path);
        EXPECT_EQ(store->passage() ? std::optional<qint64>(store->passage()->id) : std::nullopt, c.passage);
        ASSERT_FALSE(events.isEmpty());
        EXPECT_EQ(events.last(), QStringLiteral("closed"));
        const std::string before = c.readingBefore ? "reader" : "";
        // A path change is expected only where the path's text differs. Going from passage 10 to
        // 11 leaves it at "reader", so there only the closing is checked; elsewhere the new path
        // must come directly before it.
        if (c.path != before) {
            EXPECT_EQ(events.value(events.size() - 2), QStringLiteral("path: ") + QString::fromLatin1(c.path));
        }
    }
}
