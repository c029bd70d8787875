/*
 * Turns what a reading text reports into a change of state: highlights and removals go straight to
 * the annotation store, while look-ups and notes only set the selected word or the note draft in
 * the reader state. ReaderView listens to that state and opens the word sheet or the note box from
 * it, so no widget is touched here.
 */
#include "reader/ReadingActionDispatcher.h"

#include "library/LibraryRecords.h"
#include "reader/NoteDraft.h"
#include "reader/ReaderState.h"
#include "state/AnnotationStore.h"
#include "state/StudyStore.h"

namespace {
// Merges one lambda per action into a single callable; the using line is needed so that overload
// resolution sees all their call operators together.
template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
} // namespace

ReadingActionDispatcher::ReadingActionDispatcher(StudyStore& store, ReaderState& state) : m_store(store), m_state(state) {}

void ReadingActionDispatcher::handle(const ReadingAction& action, const QString& pane, const QString& text,
                                     const AnnotationTarget& target, const Passage& passage,
                                     const TextPlace& place) const
{
    AnnotationStore& notes = *m_store.annotations();
    // The visit has no catch-all case, so a new alternative in ReadingAction fails to compile
    // until it gets a lambda here.
    std::visit(Overloaded{
                   [&](const ReadingActions::LookUp& lookUp) { m_state.setSelectedWord(WordSelection{lookUp.text}); },
                   [&](const ReadingActions::Highlight& highlight) {
                       notes.highlight(highlight.range, highlight.text, text, target, passage.id, place);
                   },
                   [&](const ReadingActions::AddNote& add) {
                       // Nothing is stored yet; existing stays unset, which tells this draft from
                       // one that edits a stored note.
                       NoteDraft draft;
                       draft.target = target;
                       draft.passageID = passage.id;
                       draft.place = place;
                       draft.range = add.range;
                       draft.quote = add.text;
                       m_state.setNoteDraft(draft);
                   },
                   [&](const ReadingActions::EditNote& edit) {
                       // A note deleted meanwhile, or whose wording is gone, opens nothing.
                       for (const AnnotationMark& mark : notes.marks(target, text)) {
                           if (mark.id != edit.id)
                               continue;
                           NoteDraft draft;
                           draft.existing = mark.id;
                           draft.target = target;
                           draft.passageID = passage.id;
                           draft.place = place;
                           // Range and quote come from the mark as found in the given text, since
                           // the action carries only an id.
                           draft.range = mark.range;
                           draft.quote = mark.quote;
                           draft.text = mark.text;
                           m_state.setNoteDraft(draft);
                           return;
                       }
                   },
                   [&](const ReadingActions::Remove& remove) { notes.remove(remove.id); },
                   [&](const ReadingActions::Activated&) { m_store.setActivePane(pane); },
               },
               action);
}
