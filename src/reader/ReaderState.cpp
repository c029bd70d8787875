/*
 * Keeps the reading screen's own state and edits the shared list of pinned panes. Each edit reads
 * the current list, transforms it through PaneList and writes it to the settings, without emitting
 * anything itself. The resulting settings change comes back through defaultsChanged, which emits
 * panesChanged, so edits made here and elsewhere take one path.
 */
#include "reader/ReaderState.h"

#include "library/SorvikEdition.h"
#include "reader/CommentarySource.h"
#include "reader/PaneList.h"
#include "state/ChangeNotification.h"
#include "state/StudyStore.h"

namespace {
const QString matnPane = QStringLiteral("matn");
}

ReaderState::ReaderState(StudyStore& store, QObject* parent) : QObject(parent), m_store(store)
{
    // Only changes after the screen was made reset the active pane.
    connect(&store.defaults(), &Defaults::changed, this, &ReaderState::defaultsChanged);
}

QString ReaderState::panesRaw() const
{
    const QVariant stored = m_store.defaults().value(PaneList::key);
    // Only an invalid variant falls back to the edition's defaults; a stored text counts even when
    // it is empty.
    return stored.isValid() ? stored.toString() : SorvikEdition::current().defaultPanes();
}

QStringList ReaderState::panes() const { return PaneList::read(panesRaw(), CommentarySource::current().order()); }

QStringList ReaderState::unpinned() const { return PaneList::unpinned(panes(), CommentarySource::current().order()); }

void ReaderState::pin(const QString& id) { storePanes(PaneList::pin(panes(), id)); }

void ReaderState::unpin(const QString& id) { storePanes(PaneList::unpin(panes(), id)); }

void ReaderState::switchPane(const QString& from, const QString& to) { storePanes(PaneList::swap(panes(), from, to)); }

void ReaderState::makeFirst(const QString& id) { storePanes(PaneList::makeFirst(panes(), id)); }

void ReaderState::storePanes(const QStringList& panes) { m_store.defaults().setValue(PaneList::key, PaneList::join(panes)); }

void ReaderState::defaultsChanged(const QString& key)
{
    if (key != PaneList::key)
        return;
    // The active pane is corrected before panesChanged goes out, so that listeners to that signal
    // do not find an active pane that has just been unpinned.
    if (!panes().contains(m_store.activePane()))
        m_store.setActivePane(matnPane);
    Q_EMIT panesChanged();
}

void ReaderState::setSelectedWord(const std::optional<WordSelection>& word)
{
    // This setter and the three below hand the comparison, the assignment and the signal to one
    // helper, so setting a value again is not reported as a change.
    assignIfChanged(*this, m_selectedWord, word, &ReaderState::selectedWordChanged);
}

void ReaderState::setShowTextSettings(bool show)
{
    assignIfChanged(*this, m_showTextSettings, show, &ReaderState::showTextSettingsChanged);
}

void ReaderState::setHighlighting(bool highlighting)
{
    assignIfChanged(*this, m_highlighting, highlighting, &ReaderState::highlightingChanged);
}

void ReaderState::setNoteDraft(const std::optional<NoteDraft>& draft)
{
    assignIfChanged(*this, m_noteDraft, draft, &ReaderState::noteDraftChanged);
}
