/*
 * Decides what each pane shows and moves a pane one step forward or back. A step on the main text
 * opens the neighbouring passage, while a step on a source's pane finds its next page and first
 * opens the passage that page is linked to, if that is a different one. The page found is then
 * recorded per pane, and visibleCommentaries() and focusedUnit() read those records, so the next
 * step starts from it. Since the user can move on during any library wait, results are checked
 * against the open passage before they are used.
 */
#include "state/StudyStore.h"

#include "state/ReaderPreferences.h"
#include "state/WhileAlive.h"

#include <QPointer>

#include <cstdlib>
#include <limits>

namespace {

// The one pane that steps by passage; any other pane name is compared with the units' source ids.
const QString matnPane = QStringLiteral("matn");

QString printedPlace(const Commentary& unit) { return QString::number(unit.volume) + u':' + QString::number(unit.page); }

} // namespace

// A page reached by stepping replaces the passage's own units in its pane, and is shown even when
// the preference hides unreviewed ones.
QList<Commentary> StudyStore::visibleCommentaries(const QString& pane) const
{
    if (const auto page = m_browsedPages.constFind(pane); page != m_browsedPages.cend())
        return {*page};
    const bool showUnreviewed = m_preferences->configuration().showUnreviewedLinks;
    QList<Commentary> units;
    for (const Commentary& unit : m_commentaries) {
        if (unit.sourceID == pane && (showUnreviewed || unit.isChecked()))
            units.append(unit);
    }
    return units;
}

// The unit being read wins over the focused one, and the first visible unit is the fallback.
// Nothing is returned only when the pane has no record and shows no unit.
std::optional<qint64> StudyStore::focusedUnit(const QString& pane) const
{
    if (const auto unit = m_readingUnits.constFind(pane); unit != m_readingUnits.cend())
        return *unit;
    if (const auto unit = m_focusedUnits.constFind(pane); unit != m_focusedUnits.cend())
        return *unit;
    const QList<Commentary> visible = visibleCommentaries(pane);
    if (visible.isEmpty())
        return std::nullopt;
    return visible.first().id;
}

std::optional<BookSource> StudyStore::source(const QString& id) const
{
    for (const BookSource& source : m_sources) {
        if (source.id == id)
            return source;
    }
    return std::nullopt;
}

// Source panes always answer true, since their end is known only once a lookup finds nothing. For
// the main text, position 9 of 10 passages can step and position 10 cannot; without statistics the
// total counts as 0, which also gives false.
bool StudyStore::canStepForward() const
{
    if (m_activePane != matnPane)
        return true;
    const qint64 position = m_passage ? m_passage->position : 0;
    return position < (m_statistics ? m_statistics->passages : 0);
}

bool StudyStore::canStepBack() const
{
    if (m_activePane != matnPane)
        return true;
    // Positions count from 1, so the first passage has nothing before it.
    return m_passage && m_passage->position > 1;
}

QCoro::Task<> StudyStore::step(bool forward, std::optional<QString> sourceID)
{
    // A step asked for while another runs is dropped, not queued.
    if (m_stepping || !m_passage || !m_repository)
        co_return;
    // Set before the first wait, so a second call made while the lookup runs meets the guard
    // above.
    setStepping(true);
    const QString pane = sourceID.value_or(m_activePane);
    setActivePane(pane);
    // The store can be destroyed while stepPane() waits, so the flag is reset only if it still
    // exists.
    const QPointer<StudyStore> alive(this);
    co_await stepPane(forward, pane);
    if (alive)
        setStepping(false);
}

// Relies on step() having checked m_passage and m_repository, both of which are used here without
// a test.
QCoro::Task<> StudyStore::stepPane(bool forward, QString pane)
{
    // A copy, because open() replaces m_passage while this step may still be running.
    const Passage current = *m_passage;
    const Repository library = m_repository;
    const auto stillOn = [this](qint64 passageID) { return m_passage && m_passage->id == passageID; };
    const QPointer<StudyStore> alive(this);
    // The failure may arrive after the store is gone, so the pointer is tested before the error is
    // set.
    const auto report = [&](std::exception_ptr failure) {
        if (alive)
            setError(describe(failure));
    };

    if (pane == matnPane) {
        std::optional<Passage> next;
        try {
            next = co_await whileAlive(*this, library->adjacentPassage(current.position, forward));
        } catch (...) {
            report(std::current_exception());
            co_return;
        }
        if (next && stillOn(current.id))
            co_await open(*next);
        co_return;
    }

    // From the unit the pane is on; an empty pane steps to its source's first
    // or last unit.
    const QList<Commentary> visible = visibleCommentaries(pane);
    std::optional<Commentary> anchor;
    if (!visible.isEmpty()) {
        // The first unit stays the anchor when the focused one is not among those visible, for
        // example after the preference has hidden it.
        anchor = visible.first();
        const std::optional<qint64> focused = focusedUnit(pane);
        for (const Commentary& unit : visible) {
            if (unit.id == focused) {
                anchor = unit;
                break;
            }
        }
    }
    const qint64 startID = anchor ? anchor->id : (forward ? 0 : std::numeric_limits<qint64>::max());
    // The lookup follows the same preference as visibleCommentaries().
    const bool checkedOnly = !m_preferences->configuration().showUnreviewedLinks;

    std::optional<LibraryRepository::BookPageStep> found;
    try {
        found = co_await whileAlive(*this,
                                   library->adjacentBookPage(pane, startID, forward, current.position, checkedOnly));
    } catch (...) {
        report(std::current_exception());
        co_return;
    }
    if (!found || !stillOn(current.id))
        co_return;

    // A page linked to another passage opens that passage first; the page is
    // then recorded after the opening has cleared every pane.
    if (found->passageID && *found->passageID != current.id) {
        std::optional<Passage> linked;
        try {
            linked = co_await whileAlive(*this, library->passage(*found->passageID));
        } catch (...) {
            report(std::current_exception());
            co_return;
        }
        // The user may have opened another passage while the lookup ran; the
        // step must not take the reader away from it.
        if (!stillOn(current.id))
            co_return;
        if (linked) {
            co_await open(*linked);
            // open() waits for the commentaries, so the store may be gone or the user elsewhere by
            // now. The pointer is tested first because stillOn() reads a member.
            if (!alive || !stillOn(linked->id))
                co_return;
        }
    }

    const Commentary& page = found->unit;
    // All three records take the same page: the first makes it the pane's only unit, and the other
    // two make it the unit that focusedUnit() returns.
    m_browsedPages.insert(pane, page);
    Q_EMIT browsedPagesChanged();
    m_focusedUnits.insert(pane, page.id);
    Q_EMIT focusedUnitsChanged();
    m_readingUnits.insert(pane, page.id);
    Q_EMIT readingUnitsChanged();

    // Within one volume, a move of two or more pages in either direction is noted as a gap: from
    // 2:14 to 2:17 stores both places, while 2:14 to 2:15 or a change of volume clears the note.
    // The anchor was copied before open() emptied the panes, so it still holds the old place.
    if (anchor && anchor->volume == page.volume && std::abs(anchor->page - page.page) >= 2)
        m_paginationGaps.insert(pane, {printedPlace(*anchor), printedPlace(page)});
    else
        m_paginationGaps.remove(pane);
    Q_EMIT paginationGapsChanged();
}
