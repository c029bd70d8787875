/*
 * Fetches a passage's commentary units and collects the glossed words of those sources that are
 * gloss bases, then publishes both together, unless another passage was opened during the wait.
 */
#include "state/StudyStore.h"

#include "library/MatnHighlighter.h"
#include "state/WhileAlive.h"

#include <QPointer>

QCoro::Task<> StudyStore::loadCommentaries(Passage passage)
{
    // Stays empty without a library, and the panes are then set to empty.
    QList<Commentary> units;
    if (const Repository library = m_repository) {
        const QPointer<StudyStore> alive(this);
        try {
            units = co_await whileAlive(*this, library->commentaries(passage.id));
        } catch (...) {
            // Reported even when the user has moved on meanwhile.
            if (alive)
                setError(describe(std::current_exception()));
            co_return;
        }
    }
    if (!m_passage || m_passage->id != passage.id)
        co_return; // another passage is open by now

    GlossLemmas lemmas;
    for (const Commentary& unit : std::as_const(units)) {
        if (!m_services.glossBases.contains(unit.sourceID))
            continue;
        // The ranges are offsets into this string, so the words must be cut from it and not from
        // another form of the unit's text.
        const QString text = unit.displayText();
        for (const TextRange& range : MatnHighlighter::glossLemmas(text))
            lemmas[unit.sourceID].append(text.mid(range.start, range.length));
    }
    setCommentaries(units);
    setGlossLemmas(lemmas);
}
