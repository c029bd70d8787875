#pragma once

#include "reader/ReadingAction.h"

#include <QString>

struct AnnotationTarget;
struct Passage;
struct TextPlace;
class ReaderState;
class StudyStore;

// Carries out what a text of the reading screen reports: a look-up opens the
// word-study sheet, a highlight or a removal goes to the notes store, a new or
// edited note opens the note box, and a click makes the text's pane active.
class ReadingActionDispatcher {
public:
    ReadingActionDispatcher(StudyStore& store, ReaderState& state);

    // For the text shown as `text` in pane `pane` ("matn" or a commentary id),
    // with its notes target, the open passage and the text's printed place.
    void handle(const ReadingAction& action, const QString& pane, const QString& text, const AnnotationTarget& target,
                const Passage& passage, const TextPlace& place) const;

private:
    StudyStore& m_store;
    ReaderState& m_state;
};
