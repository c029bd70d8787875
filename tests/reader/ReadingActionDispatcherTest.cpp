/*
 * Sends reading actions through handle() and reads back their effect from the annotation store,
 * from the note draft and selected word in the reader state, or from the active pane. Dispatcher,
 * state and notes all rest on the one store of the fixture, so what the dispatcher writes can be
 * checked without asking the dispatcher. Tests clear the draft before expecting another, since a
 * leftover one would be mistaken for the new.
 */
#include "ReaderFixture.h"

#include "reader/ReaderState.h"
#include "reader/ReadingActionDispatcher.h"
#include "state/AnnotationStore.h"

namespace {

using namespace ReadingActions;

// The matn of the open passage and one unit, as the screen hands them over.
class DispatcherTest : public ReaderFixture {
protected:
    std::unique_ptr<ReaderState> state;
    std::unique_ptr<ReadingActionDispatcher> dispatcher;
    Passage passage;
    AnnotationTarget matnTarget;
    TextPlace matnPlace;

    void SetUp() override
    {
        // The fixture goes first: the store must exist, with a passage open, before it is
        // dereferenced below.
        ReaderFixture::SetUp();
        state = std::make_unique<ReaderState>(*store);
        dispatcher = std::make_unique<ReadingActionDispatcher>(*store, *state);
        passage = *store->passage();
        // The target names the passage by its id, the place by source, volume and page.
        matnTarget = {QStringLiteral("passage"), passage.id};
        matnPlace = {QStringLiteral("matn"), passage.volume, passage.page};
    }

    void TearDown() override
    {
        // The reverse of SetUp: the dispatcher was built on the state, and both on the store.
        dispatcher.reset();
        state.reset();
        ReaderFixture::TearDown();
    }

    void onMatn(const ReadingAction& action)
    {
        dispatcher->handle(action, QStringLiteral("matn"), passage.text, matnTarget, passage, matnPlace);
    }

    AnnotationStore& notes() { return *store->annotations(); }
};

TEST_F(DispatcherTest, AMatnHighlightIsStoredWithThePassageAndItsPrintedPlaceAndRemovedAgain)
{
    // "الطهارة شرط لصحة الصلاة": the second word.
    onMatn(Highlight{TextRange{8, 3}, QStringLiteral("شرط")});
    ASSERT_EQ(notes().all().size(), 1);
    const Annotation stored = notes().all().first();
    EXPECT_EQ(stored.kind, Annotation::highlightKind);
    EXPECT_EQ(stored.target(), matnTarget);
    EXPECT_EQ(stored.passageID, passage.id);
    EXPECT_EQ(stored.range(), (TextRange{8, 3}));
    EXPECT_EQ(stored.quote, QStringLiteral("شرط"));
    EXPECT_EQ(stored.sourceID, QStringLiteral("matn"));
    EXPECT_EQ(stored.volume, passage.volume);
    EXPECT_EQ(stored.page, passage.page);

    onMatn(Remove{stored.uuid});
    EXPECT_TRUE(notes().all().isEmpty());
}

TEST_F(DispatcherTest, NotesOpenADraftNewOrOfAnExistingNoteButNotOfADeletedOne)
{
    onMatn(AddNote{TextRange{0, 7}, QStringLiteral("الطهارة")});
    ASSERT_TRUE(state->noteDraft());
    const NoteDraft fresh = *state->noteDraft();
    EXPECT_EQ(fresh.existing, std::nullopt);
    EXPECT_EQ(fresh.target, matnTarget);
    EXPECT_EQ(fresh.passageID, passage.id);
    EXPECT_EQ(fresh.place, matnPlace);
    EXPECT_EQ(fresh.range, (TextRange{0, 7}));
    EXPECT_EQ(fresh.quote, QStringLiteral("الطهارة"));
    EXPECT_TRUE(fresh.text.isEmpty());
    onMatn(AddNote{TextRange{0, 7}, QStringLiteral("الطهارة")});
    EXPECT_NE(state->noteDraft()->id, fresh.id) << "every draft is a new box";

    // Written straight to the store, so the edit below meets an existing note that never was a
    // draft.
    ASSERT_TRUE(notes().addNote(matnTarget, passage.id, TextRange{8, 3}, QStringLiteral("شرط"),
                                QStringLiteral("أي شرط صحة"), matnPlace));
    const QUuid note = notes().all().first().uuid;
    // With the draft cleared, the one found next can only come from EditNote.
    state->setNoteDraft(std::nullopt);
    onMatn(EditNote{note});
    ASSERT_TRUE(state->noteDraft());
    EXPECT_EQ(state->noteDraft()->existing, note);
    EXPECT_NE(state->noteDraft()->id, note);
    EXPECT_EQ(state->noteDraft()->range, (TextRange{8, 3}));
    EXPECT_EQ(state->noteDraft()->quote, QStringLiteral("شرط"));
    EXPECT_EQ(state->noteDraft()->text, QStringLiteral("أي شرط صحة"));

    state->setNoteDraft(std::nullopt);
    ASSERT_TRUE(notes().remove(note));
    // The uuid is well formed but no longer stored; as no draft was open before, an empty one here
    // shows that the action opened nothing.
    onMatn(EditNote{note});
    EXPECT_EQ(state->noteDraft(), std::nullopt);
}

TEST_F(DispatcherTest, ALookUpOpensTheWordAndAClickActivatesTheTextsPane)
{
    onMatn(LookUp{QStringLiteral("الصلاة")});
    EXPECT_EQ(state->selectedWord(), WordSelection{QStringLiteral("الصلاة")});

    const Commentary unit = library->allUnits.first();
    // The passage stays the same while source, target and place are the unit's: the pane follows
    // the source id.
    dispatcher->handle(Activated{}, unit.sourceID, unit.text, {QStringLiteral("unit"), unit.id}, passage,
                       {unit.sourceID, unit.volume, unit.page});
    EXPECT_EQ(store->activePane(), unit.sourceID);
    onMatn(Activated{});
    EXPECT_EQ(store->activePane(), QStringLiteral("matn"));
    EXPECT_TRUE(notes().all().isEmpty()) << "neither writes a note";
}

} // namespace
