/*
 * Checks how AnnotationStore::reconcile re-anchors stored notes when the ids or wording in the
 * library have changed. Each test adds notes to a store in a temporary folder, runs the pass
 * against a library and then looks the notes up by uuid. Most tests use a fake library that logs
 * its calls and can fail or hold back answers, which lets a test change or destroy the store while
 * the pass is suspended. The last two go through the actor to a fixture library.
 */
#include "state/AnnotationStore.h"
#include "state/CanonicalText.h"
#include "state/StudyLibrary.h"

#include "RawNotesConnection.h"
#include "library/LibraryError.h"
#include "support/FakeStudyLibrary.h"
#include "support/FixtureLibrary.h"
#include "support/SourceIDs.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Passages and units whose wording has moved since the notes were made.
void fillLibrary(FakeStudyLibrary& library)
{
    // makePassage takes no volume, so it is set afterwards; the cases need it because passage 20
    // stands in volume 2.
    const auto passage = [](qint64 id, const QString& text, qint64 volume, qint64 page) {
        Passage p = FakeStudyLibrary::makePassage(id, page, text);
        p.volume = volume;
        return p;
    };
    const auto unit = [](qint64 id, const QString& sourceID, qint64 volume, qint64 page, const QString& text) {
        return FakeStudyLibrary::makeUnit(id, sourceID, volume, page, QStringLiteral("source-checked"), text);
    };
    // The quotes used in the cases stand in one passage each: المطلق only in 11 and السواك only in
    // 12, so an exact search has a single possible answer.
    library.matn = {passage(11, QStringLiteral("والماء المطلق طهور في نفسه"), 1, 5),
                    passage(12, QStringLiteral("ويستحب السواك عند كل صلاة"), 1, 6),
                    passage(20, QStringLiteral("وتجب الصلاة على كل مسلم"), 2, 9)};
    // A note that still carries the old id 500 is expected to end at passage 11.
    library.legacyIDs = {{500, 11}};
    // Units 100 and 101 share one page, so a search of that page has to tell them apart by the
    // quote. Unit 104 belongs to another source, so a note for 104 that records quenor 1, 30 no
    // longer agrees with its id.
    library.allUnits = {unit(100, QStringLiteral("quenor"), 1, 30, QStringLiteral("قوله الطهارة شرط")),
                        unit(101, QStringLiteral("quenor"), 1, 30, QStringLiteral("قوله والماء المطلق")),
                        unit(103, QStringLiteral("lumask"), 2, 14, QStringLiteral("قوله ويستحب السواك")),
                        unit(104, QStringLiteral("brisken"), 1, 3, QStringLiteral("كلام في غير الباب"))};
    // Unit 100 is linked to 10 and 12 but not to 11, which makes a note kept under 11 out of date.
    // Unit 103 has no links at all, so nothing can replace the passage its note already has.
    library.unitPassages = {{100, {10, 12}}, {101, {11}}, {103, {}}, {104, {20}}};
    // The failure is keyed by the call as the fake spells it, so only the lookup of unit 666
    // throws.
    library.failures.insert(QStringLiteral("unit(666)"),
                            std::make_exception_ptr(LibraryError::database(QStringLiteral("disk I/O error"))));
}

// Lets the answers already given reach the waiting pass.
void settle()
{
    // A resumed coroutine may post further events, so one round of the event loop may not be
    // enough.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// A note as it is stored before the pass.
struct Record {
    QString targetKind;
    qint64 targetID;
    qint64 passageID;
    QString quote;
    TextPlace place;
};

// Only these fields may change in the pass; an id that cannot be followed is expected back
// unchanged.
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

// The first is the source id in a passage note's place, the second the kind of its target; the two
// are not interchangeable.
const QString matn = QStringLiteral("matn");
const QString passageKind = QStringLiteral("passage");
const QString unitKind = QStringLiteral("unit");

// The fixture is built anew for each test, so every test starts with an empty folder and no notes
// from another.
class ReconciliationTest : public ::testing::Test {
protected:
    // The name is the same on every call, so a second store or a raw connection opened within a
    // test sees the same file.
    QString path() const { return m_dir.filePath(QStringLiteral("Notes.store")); }

    QUuid add(AnnotationStore& store, const Record& r, const QString& text = QStringLiteral("note"))
    {
        EXPECT_TRUE(store.addNote(AnnotationTarget{r.targetKind, r.targetID}, r.passageID, {0, 1}, r.quote, text,
                                  r.place));
        // This relies on the store listing the newest note first; with another order the uuid of
        // an older note would be returned.
        return store.all().first().uuid;
    }

    // The pointer leads into the store's list, so look the note up again after the store has
    // changed. Null means that no note has this uuid.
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
    // A passage note whose quote still stands under its id keeps even an odd recorded place (7,
    // 70), and an empty place is filled in. When the quote السواك is no longer in 11, the note
    // moves to 12 and takes its place 1, 6. For units the recorded place decides whether the id
    // still holds: 104 with quenor 1, 30 is searched for on that page and becomes 101, while 104
    // without a place is accepted as it is and its passage goes from 5 to 20. Wording that is
    // found nowhere leaves the record alone.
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
    // All cases share one store and one pass, so the failing lookup of unit 666 must not keep the
    // other notes from moving.
    AnnotationStore store(path());
    QList<QUuid> ids;
    for (const ReconcileCase& c : cases)
        ids.append(add(store, c.record));
    // The list is taken before the pass, to compare its order afterwards.
    const QList<Annotation> before = store.all();

    FakeStudyLibrary library;
    fillLibrary(library);
    QCoro::waitFor(store.reconcile(library));

    EXPECT_EQ(store.error(), QStringLiteral("The library could not be read: disk I/O error"));
    // Re-anchoring asks for single exact matn matches and nothing else of the library.
    const QStringList needed{QStringLiteral("passage("), QStringLiteral("searchMatnResult("), QStringLiteral("unit("),
                             QStringLiteral("units("), QStringLiteral("passageIDs(")};
    // The open bracket belongs to each prefix, so that "unit(" does not also let "units(" through,
    // nor "passage(" a call such as "passages(".
    for (const QString& call : library.calls) {
        EXPECT_TRUE(std::any_of(needed.begin(), needed.end(), [&](const QString& n) { return call.startsWith(n); }))
            << call.toStdString();
        if (call.startsWith(QStringLiteral("searchMatnResult("))) {
            EXPECT_TRUE(call.endsWith(QStringLiteral(",1,true)"))) << call.toStdString();
        }
    }
    AnnotationStore reopened(path()); // what was written, not only what is shown
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Annotation* record = find(reopened, ids[i]);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->targetID, cases[i].expected.targetID);
        EXPECT_EQ(record->passageID, cases[i].expected.passageID);
        // The extra parentheses are needed because the commas inside the braces would otherwise
        // split the macro's arguments.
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
    FakeStudyLibrary library;
    fillLibrary(library);
    QCoro::waitFor(store.reconcile(library));
    // With no notes in the store the pass must not ask the library for anything.
    EXPECT_EQ(library.calls, QStringList());

    // Both notes already agree with the library in id, passage and place, so the pass has nothing
    // to change.
    add(store, {passageKind, 11, 11, QStringLiteral("المطلق"), {matn, 1, 5}});
    add(store, {unitKind, 100, 10, QStringLiteral("الطهارة"), {quenor, 1, 30}});
    // SQLite's data_version changes when a different connection commits, and its values compare
    // only within one connection. So it is read twice through this one, first after the notes were
    // added and again after the pass.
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
    // The old id 500 gives the pass a change to make for each of the three notes; notes already in
    // place would not show what happens when it writes late.
    const Record legacy{passageKind, 500, 500, QStringLiteral("المطلق"), {matn, 1, 5}};
    const QUuid deleted = add(store, legacy, QStringLiteral("to be deleted"));
    const QUuid edited = add(store, legacy, QStringLiteral("to be edited"));
    const QUuid untouched = add(store, legacy, QStringLiteral("left alone"));

    FakeStudyLibrary library;
    fillLibrary(library);
    // Answers to passage lookups are now held back, which stops the pass in the middle.
    library.held = {QStringLiteral("passage")};
    // A QCoro::Task starts running when it is called, so the pass is already under way before
    // anything waits for it.
    QCoro::Task<> pass = store.reconcile(library);
    settle();
    // Unless a lookup is really pending, the changes below would come after the pass and not
    // during it.
    ASSERT_FALSE(library.pending().isEmpty());
    ASSERT_TRUE(store.remove(deleted));
    ASSERT_TRUE(store.updateNote(edited, QStringLiteral("edited meanwhile")));
    // Holding ends before the release, because a later passage lookup would otherwise be held too
    // and the wait below would never finish.
    library.held.clear();
    library.releaseAll();
    QCoro::waitFor(std::move(pass));

    EXPECT_EQ(store.error(), QString());
    // The pass still had this note to move when it was deleted, and must not bring it back.
    EXPECT_EQ(find(store, deleted), nullptr);
    ASSERT_NE(find(store, edited), nullptr);
    // The new text and the new target both have to survive: the pass may write only the place
    // fields, not the note as it was when the pass began.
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
    FakeStudyLibrary library;
    fillLibrary(library);
    library.held = {QStringLiteral("passage")};
    QCoro::Task<> pass = store->reconcile(library);
    settle();
    ASSERT_FALSE(library.pending().isEmpty());
    // The store goes while its own coroutine is suspended, so the resumed pass must notice this
    // before it touches any member.
    store.reset();
    library.held.clear();
    library.releaseAll();
    QCoro::waitFor(std::move(pass));
    // Reaching this line is the real result: the pass came to its end with no store to write to.
    EXPECT_EQ(store, nullptr);
}

// The real library, reached through its actor off the main thread.
TEST_F(ReconciliationTest, FollowsTheLibraryThroughItsActor)
{
    FixtureLibrary fixture(FixtureLibrary::standardSql());
    ActorStudyLibrary library(fixture.open());
    AnnotationStore store(path());
    // The recorded place 9, 99 is wrong on purpose. A note whose id changes takes the place of its
    // new passage, here 1, 5, unlike one whose id still holds.
    const QUuid legacy = add(store, {passageKind, 500, 500, QStringLiteral("المطلق طهور"), {matn, 9, 99}});
    const QUuid moved = add(store, {passageKind, 10, 10, QStringLiteral("السواك"), {matn, 1, 5}});
    // Unit 104 is not at quenor 1, 30, so the quote is looked for on that page and found in unit
    // 101, whose passage 11 replaces 7.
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
    // Without the links table the passages of a unit cannot be read, while passage lookups still
    // work, so one note fails and the other does not.
    FixtureLibrary fixture(FixtureLibrary::standardSql(), std::nullopt, QStringLiteral("DROP TABLE links;"));
    ActorStudyLibrary library(fixture.open());
    AnnotationStore store(path());
    const QUuid failing = add(store, {unitKind, 100, 11, QStringLiteral("الطهارة"), {}});
    const QUuid passage = add(store, {passageKind, 500, 500, QStringLiteral("المطلق"), {matn, 1, 5}});

    QCoro::waitFor(store.reconcile(library));

    EXPECT_EQ(store.error(), QStringLiteral("The library could not be read: no such table: links"));
    EXPECT_EQ(find(store, failing)->targetID, 100);
    // The place was empty and stays empty: a failed lookup must not leave a record half filled in.
    EXPECT_EQ(find(store, failing)->sourceID, QString());
    // The failure of one note does not end the pass for the other.
    EXPECT_EQ(find(store, passage)->targetID, 11);
}

} // namespace
