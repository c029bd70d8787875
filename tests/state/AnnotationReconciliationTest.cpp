#include "state/AnnotationStore.h"
#include "state/CanonicalText.h"
#include "state/StudyLibrary.h"

#include "RawNotesConnection.h"
#include "library/LibraryError.h"
#include "support/FixtureLibrary.h"

#include <QPromise>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

Passage makePassage(qint64 id, const QString& text, qint64 volume, qint64 page)
{
    Passage p;
    p.id = id;
    p.text = text;
    p.volume = volume;
    p.page = page;
    return p;
}

Commentary makeUnit(qint64 id, const QString& sourceID, qint64 volume, qint64 page, const QString& text)
{
    Commentary u;
    u.id = id;
    u.sourceID = sourceID;
    u.volume = volume;
    u.page = page;
    u.text = text;
    return u;
}

// A small library whose answers arrive on a later turn of the event loop, as
// the real one's do; `onceBeforeAnswer` runs just before the next answer, where
// the user could act while the pass waits.
class FakeLibrary : public StudyLibrary {
public:
    QList<Passage> passages{makePassage(11, QStringLiteral("والماء المطلق طهور في نفسه"), 1, 5),
                            makePassage(12, QStringLiteral("ويستحب السواك عند كل صلاة"), 1, 6),
                            makePassage(20, QStringLiteral("وتجب الصلاة على كل مسلم"), 2, 9)};
    QHash<qint64, qint64> legacy{{500, 11}};
    QList<Commentary> allUnits{makeUnit(100, QStringLiteral("quenor"), 1, 30, QStringLiteral("قوله الطهارة شرط")),
                               makeUnit(101, QStringLiteral("quenor"), 1, 30, QStringLiteral("قوله والماء المطلق")),
                               makeUnit(103, QStringLiteral("lumask"), 2, 14, QStringLiteral("قوله ويستحب السواك")),
                               makeUnit(104, QStringLiteral("brisken"), 1, 3, QStringLiteral("كلام في غير الباب"))};
    QHash<qint64, QList<qint64>> links{{100, {10, 12}}, {101, {11}}, {103, {}}, {104, {20}}};
    qint64 failingUnit = 666;
    std::function<void()> onceBeforeAnswer;
    int calls = 0;

    QFuture<std::optional<Passage>> passage(qint64 id) override
    {
        return answer<std::optional<Passage>>([this, id]() -> std::optional<Passage> {
            for (const qint64 wanted : {id, legacy.value(id, -1)}) {
                for (const Passage& p : passages) {
                    if (p.id == wanted)
                        return p;
                }
            }
            return std::nullopt;
        });
    }
    QFuture<MatnSearchResult> searchMatnResult(const QString& query, qint64 limit, bool exactOnly) override
    {
        EXPECT_EQ(limit, 1);
        EXPECT_TRUE(exactOnly);
        return answer<MatnSearchResult>([this, query] {
            for (const Passage& p : passages) {
                if (CanonicalText::contains(p.text, query))
                    return MatnSearchResult{{p}, PassageMatchKind::exact};
            }
            return MatnSearchResult{};
        });
    }
    QFuture<std::optional<Commentary>> unit(qint64 id) override
    {
        return answer<std::optional<Commentary>>([this, id]() -> std::optional<Commentary> {
            if (id == failingUnit)
                throw LibraryError::database(QStringLiteral("disk I/O error"));
            for (const Commentary& u : allUnits) {
                if (u.id == id)
                    return u;
            }
            return std::nullopt;
        });
    }
    QFuture<QList<Commentary>> units(const QString& sourceID, qint64 volume, qint64 page) override
    {
        return answer<QList<Commentary>>([=, this] {
            QList<Commentary> result;
            for (const Commentary& u : allUnits) {
                if (u.sourceID == sourceID && u.volume == volume && u.page == page)
                    result.append(u);
            }
            return result;
        });
    }
    QFuture<QList<qint64>> passageIDs(qint64 unitID) override
    {
        return answer<QList<qint64>>([this, unitID] { return links.value(unitID); });
    }

    // Re-anchoring asks for nothing else.
    QFuture<QList<Chapter>> chapters() override { return unexpected<QList<Chapter>>(); }
    QFuture<QList<BookSource>> sources() override { return unexpected<QList<BookSource>>(); }
    QFuture<LibraryStatistics> statistics() override { return unexpected<LibraryStatistics>(); }
    QFuture<QList<qint64>> migratedPassageIDs(const QList<qint64>&) override { return unexpected<QList<qint64>>(); }
    QFuture<QList<Passage>> savedPassages(const QList<qint64>&) override { return unexpected<QList<Passage>>(); }
    QFuture<QList<Commentary>> commentaries(qint64) override { return unexpected<QList<Commentary>>(); }
    QFuture<QList<BookHit>> searchBooks(const QString&, const std::optional<QString>&, qint64, bool,
                                        const std::shared_ptr<std::atomic_bool>&) override
    {
        return unexpected<QList<BookHit>>();
    }
    QFuture<std::optional<Passage>> adjacentPassage(qint64, bool) override
    {
        return unexpected<std::optional<Passage>>();
    }
    QFuture<std::optional<LibraryRepository::BookPageStep>> adjacentBookPage(const QString&, qint64, bool, qint64,
                                                                             bool) override
    {
        return unexpected<std::optional<LibraryRepository::BookPageStep>>();
    }

private:
    template <typename T>
    QFuture<T> unexpected()
    {
        ADD_FAILURE() << "re-anchoring asked the library for more than it needs";
        return answer<T>([]() -> T { throw LibraryError::database(QStringLiteral("unexpected call")); });
    }

    template <typename T>
    QFuture<T> answer(std::function<T()> compute)
    {
        ++calls;
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        QTimer::singleShot(0, [this, promise, compute] {
            if (const auto hook = std::exchange(onceBeforeAnswer, nullptr))
                hook();
            try {
                promise->addResult(compute());
            } catch (const LibraryError& error) {
                promise->setException(error);
            }
            promise->finish();
        });
        return promise->future();
    }
};

struct Record {
    QString targetKind;
    qint64 targetID;
    qint64 passageID;
    QString quote;
    TextPlace place;
};

struct Expected {
    qint64 targetID;
    qint64 passageID;
    TextPlace place;
};

struct ReconcileCase {
    const char* name;
    Record record;
    Expected expected;
};

const QString matn = QStringLiteral("matn");
const QString quenor = QStringLiteral("quenor");
const QString passageKind = QStringLiteral("passage");
const QString unitKind = QStringLiteral("unit");

class ReconciliationTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("Notes.store")); }

    QUuid add(AnnotationStore& store, const Record& r, const QString& text = QStringLiteral("note"))
    {
        EXPECT_TRUE(store.addNote(AnnotationTarget{r.targetKind, r.targetID}, r.passageID, {0, 1}, r.quote, text,
                                  r.place));
        return store.all().first().uuid;
    }

    static const Annotation* find(const AnnotationStore& store, const QUuid& id)
    {
        for (const Annotation& a : store.all()) {
            if (a.uuid == id)
                return &a;
        }
        return nullptr;
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(ReconciliationTest, MovesEachRecordToWhereItsWordingNowStands)
{
    const QList<ReconcileCase> cases{
        {"upToDatePassage", {passageKind, 11, 11, QStringLiteral("المطلق"), {matn, 1, 5}}, {11, 11, {matn, 1, 5}}},
        {"recordedPlaceIsKept", {passageKind, 11, 11, QStringLiteral("المطلق"), {matn, 7, 70}}, {11, 11, {matn, 7, 70}}},
        {"placeFilledIn", {passageKind, 11, 11, QStringLiteral("المطلق"), {}}, {11, 11, {matn, 1, 5}}},
        {"legacyPassageId", {passageKind, 500, 500, QStringLiteral("المطلق"), {matn, 1, 5}}, {11, 11, {matn, 1, 5}}},
        {"wordingMovedToAnotherPassage", {passageKind, 11, 11, QStringLiteral("السواك"), {matn, 1, 5}},
         {12, 12, {matn, 1, 6}}},
        {"wordingGone", {passageKind, 11, 11, QStringLiteral("غير موجود"), {matn, 1, 5}}, {11, 11, {matn, 1, 5}}},
        {"emptyQuoteFollowsTheId", {passageKind, 500, 500, QString(), {}}, {11, 11, {matn, 1, 5}}},
        {"emptyQuoteUnknownId", {passageKind, 999, 999, QString(), {}}, {999, 999, {}}},
        {"unitUpToDate", {unitKind, 100, 10, QStringLiteral("الطهارة"), {quenor, 1, 30}}, {100, 10, {quenor, 1, 30}}},
        {"unitPassageNoLongerLinked", {unitKind, 100, 11, QStringLiteral("الطهارة"), {quenor, 1, 30}},
         {100, 10, {quenor, 1, 30}}},
        {"unitWithoutLinksKeepsItsPassage", {unitKind, 103, 12, QStringLiteral("السواك"), {}},
         {103, 12, {QStringLiteral("lumask"), 2, 14}}},
        {"unitIdNowOnAnotherPageFoundOnTheRecordedPage", {unitKind, 104, 5, QStringLiteral("والماء"), {quenor, 1, 30}},
         {101, 11, {quenor, 1, 30}}},
        {"unitIdNowOnAnotherPageNotFound", {unitKind, 104, 5, QStringLiteral("غير موجود"), {quenor, 1, 30}},
         {104, 5, {quenor, 1, 30}}},
        {"unitWithoutPlaceTakesItsUnitWhateverTheText", {unitKind, 104, 5, QStringLiteral("غير موجود"), {}},
         {104, 20, {QStringLiteral("brisken"), 1, 3}}},
        {"libraryFailureLeavesTheRecord", {unitKind, 666, 5, QStringLiteral("قوله"), {}}, {666, 5, {}}},
    };
    AnnotationStore store(path());
    QList<QUuid> ids;
    for (const ReconcileCase& c : cases)
        ids.append(add(store, c.record));
    const QList<Annotation> before = store.all();

    FakeLibrary library;
    QCoro::waitFor(store.reconcile(library));

    EXPECT_EQ(store.error(), QStringLiteral("The library could not be read: disk I/O error"));
    AnnotationStore reopened(path()); // what was written, not only what is shown
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Annotation* record = find(reopened, ids[i]);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->targetID, cases[i].expected.targetID);
        EXPECT_EQ(record->passageID, cases[i].expected.passageID);
        EXPECT_EQ((TextPlace{record->sourceID, record->volume, record->page}), cases[i].expected.place);
    }
    // Only place fields move, so the order of the list stays.
    QList<QUuid> order;
    for (const Annotation& a : reopened.all())
        order.append(a.uuid);
    QList<QUuid> orderBefore;
    for (const Annotation& a : before)
        orderBefore.append(a.uuid);
    EXPECT_EQ(order, orderBefore);
}

TEST_F(ReconciliationTest, NothingToMoveWritesNothing)
{
    AnnotationStore store(path());
    FakeLibrary library;
    QCoro::waitFor(store.reconcile(library));
    EXPECT_EQ(library.calls, 0);

    add(store, {passageKind, 11, 11, QStringLiteral("المطلق"), {matn, 1, 5}});
    add(store, {unitKind, 100, 10, QStringLiteral("الطهارة"), {quenor, 1, 30}});
    RawNotesConnection other(path());
    const qint64 version = other.integer("PRAGMA data_version");
    QCoro::waitFor(store.reconcile(library));
    EXPECT_EQ(other.integer("PRAGMA data_version"), version);
    EXPECT_EQ(store.error(), QString());
}

// The user keeps working while the pass waits for the library.
TEST_F(ReconciliationTest, NotesDeletedOrEditedDuringThePassStayAsTheUserLeftThem)
{
    AnnotationStore store(path());
    const Record legacy{passageKind, 500, 500, QStringLiteral("المطلق"), {matn, 1, 5}};
    const QUuid deleted = add(store, legacy, QStringLiteral("to be deleted"));
    const QUuid edited = add(store, legacy, QStringLiteral("to be edited"));
    const QUuid untouched = add(store, legacy, QStringLiteral("left alone"));

    FakeLibrary library;
    library.onceBeforeAnswer = [&] {
        ASSERT_TRUE(store.remove(deleted));
        ASSERT_TRUE(store.updateNote(edited, QStringLiteral("edited meanwhile")));
    };
    QCoro::waitFor(store.reconcile(library));

    EXPECT_EQ(store.error(), QString());
    EXPECT_EQ(find(store, deleted), nullptr);
    ASSERT_NE(find(store, edited), nullptr);
    EXPECT_EQ(find(store, edited)->text, QStringLiteral("edited meanwhile"));
    EXPECT_EQ(find(store, edited)->targetID, 11);
    ASSERT_NE(find(store, untouched), nullptr);
    EXPECT_EQ(find(store, untouched)->targetID, 11);
    EXPECT_EQ(store.all().size(), 2);
}

TEST_F(ReconciliationTest, AStoreDestroyedDuringThePassIsLeftAlone)
{
    auto store = std::make_unique<AnnotationStore>(path());
    add(*store, {passageKind, 500, 500, QStringLiteral("المطلق"), {matn, 1, 5}});
    FakeLibrary library;
    library.onceBeforeAnswer = [&] { store.reset(); };
    QCoro::waitFor(store->reconcile(library));
    EXPECT_EQ(store, nullptr);
}

// The real library, reached through its actor off the main thread.
TEST_F(ReconciliationTest, FollowsTheLibraryThroughItsActor)
{
    FixtureLibrary fixture(FixtureLibrary::standardSql());
    ActorStudyLibrary library(fixture.open());
    AnnotationStore store(path());
    const QUuid legacy = add(store, {passageKind, 500, 500, QStringLiteral("المطلق طهور"), {matn, 9, 99}});
    const QUuid moved = add(store, {passageKind, 10, 10, QStringLiteral("السواك"), {matn, 1, 5}});
    const QUuid unitMoved = add(store, {unitKind, 104, 7, QStringLiteral("والماء المطلق"), {quenor, 1, 30}});

    QCoro::waitFor(store.reconcile(library));

    EXPECT_EQ(store.error(), QString());
    EXPECT_EQ(find(store, legacy)->targetID, 11);
    EXPECT_EQ(find(store, legacy)->passageID, 11);
    EXPECT_EQ(find(store, legacy)->volume, 1);
    EXPECT_EQ(find(store, legacy)->page, 5);
    EXPECT_EQ(find(store, moved)->targetID, 12);
    EXPECT_EQ(find(store, moved)->page, 6);
    EXPECT_EQ(find(store, unitMoved)->targetID, 101);
    EXPECT_EQ(find(store, unitMoved)->passageID, 11);
}

TEST_F(ReconciliationTest, ALibraryFailureCrossesTheActorIntoTheError)
{
    FixtureLibrary fixture(FixtureLibrary::standardSql(), std::nullopt, QStringLiteral("DROP TABLE links;"));
    ActorStudyLibrary library(fixture.open());
    AnnotationStore store(path());
    const QUuid failing = add(store, {unitKind, 100, 11, QStringLiteral("الطهارة"), {}});
    const QUuid passage = add(store, {passageKind, 500, 500, QStringLiteral("المطلق"), {matn, 1, 5}});

    QCoro::waitFor(store.reconcile(library));

    EXPECT_EQ(store.error(), QStringLiteral("The library could not be read: no such table: links"));
    EXPECT_EQ(find(store, failing)->targetID, 100);
    EXPECT_EQ(find(store, failing)->sourceID, QString());
    EXPECT_EQ(find(store, passage)->targetID, 11);
}

} // namespace
