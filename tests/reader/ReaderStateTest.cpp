/*
 * Checks how the list of pinned commentary panes is repaired, edited and stored. The PaneList
 * cases run plain functions on string lists, with no store or settings behind them. The
 * ReaderState cases send the same edits through the settings value under PaneList::key and follow
 * their effect on the store's active pane and on the change signals. Two ReaderState objects on
 * one store share that value, so an edit through one has to show in the other.
 */
#include "ReaderFixture.h"

#include "reader/CommentarySource.h"
#include "reader/PaneList.h"
#include "reader/ReaderState.h"
#include "support/SourceIDs.h"

#include <QSignalSpy>

namespace {

const QString matn = QStringLiteral("matn");
const QString orvatt = QStringLiteral("orvatt");

// Skipping empty parts turns "" into an empty list instead of a list with one empty id, so an
// expectation can say that nothing is left.
QStringList list(const char* joined)
{
    return QString::fromLatin1(joined).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

TEST(PaneList, StoredPanesAreRepairedOnReading)
{
    const QStringList& order = CommentarySource::current().order();
    ASSERT_EQ(order, (QStringList{quenor, lumask, brisken, orvatt}));
    // Reading drops empty and unknown ids but keeps duplicates. Ids match exactly, so " lumask"
    // and "Lumask" count as unknown. When no id is left, the first of the order, quenor, is used.
    const struct {
        const char* raw;
        const char* panes;
        const char* unpinned;
    } rows[] = {
        {",lumask,,unknown,lumask,", "lumask,lumask", "quenor,brisken,orvatt"},
        {"", "quenor", "lumask,brisken,orvatt"},
        {" lumask", "quenor", "lumask,brisken,orvatt"},
        {"unknown,Lumask", "quenor", "lumask,brisken,orvatt"},
        {"orvatt,quenor", "orvatt,quenor", "lumask,brisken"},
    };
    for (const auto& row : rows) {
        const QStringList panes = PaneList::read(QString::fromLatin1(row.raw), order);
        EXPECT_EQ(panes, list(row.panes)) << row.raw;
        EXPECT_EQ(PaneList::unpinned(panes, order), list(row.unpinned)) << row.raw;
    }
}

TEST(PaneList, TheFourEdits)
{
    const QStringList panes = list("quenor,lumask,quenor,brisken");
    EXPECT_EQ(PaneList::pin(panes, orvatt), list("orvatt,quenor,lumask,quenor,brisken"));
    EXPECT_EQ(PaneList::unpin(panes, quenor), list("lumask,brisken"));
    EXPECT_EQ(PaneList::unpin({quenor}, quenor), QStringList());
    // A swap works in both directions and at each occurrence: quenor and lumask trade all their
    // places. With an id that is not pinned, as orvatt below, it is a plain replacement.
    EXPECT_EQ(PaneList::swap(panes, quenor, lumask), list("lumask,quenor,lumask,brisken"));
    EXPECT_EQ(PaneList::swap(panes, brisken, orvatt), list("quenor,lumask,quenor,orvatt"));
    // The chosen pane takes over the first place and leaves its old one, so the former first pane
    // drops out: quenor goes and two panes remain of three.
    EXPECT_EQ(PaneList::makeFirst(list("quenor,lumask,brisken"), brisken), list("brisken,lumask"));
    EXPECT_EQ(PaneList::makeFirst(list("quenor,lumask,brisken"), lumask), list("lumask,brisken"));
    EXPECT_EQ(PaneList::makeFirst(list("quenor,lumask"), quenor), list("quenor,lumask"));
}

using ReaderStateTest = ReaderFixture;

TEST_F(ReaderStateTest, PanesAreReadFromTheSettingsAndEditedThere)
{
    ReaderState state(*store);
    EXPECT_EQ(state.panesRaw(), QStringLiteral("quenor,lumask")) << "nothing stored: the edition's default";
    EXPECT_EQ(state.panes(), list("quenor,lumask"));
    EXPECT_FALSE(defaults.contains(PaneList::key)) << "reading writes nothing";

    defaults.setValue(PaneList::key, QStringLiteral(",lumask,,unknown,"));
    state.pin(brisken);
    EXPECT_EQ(defaults.value(PaneList::key), QStringLiteral("brisken,lumask")) << "the first edit drops unknown ids";
    state.switchPane(lumask, quenor);
    EXPECT_EQ(state.panesRaw(), QStringLiteral("brisken,quenor"));
    state.makeFirst(quenor);
    EXPECT_EQ(state.panesRaw(), QStringLiteral("quenor"));
    // An emptied list differs from an unset key: it reads as quenor alone, while the unset key
    // above gave quenor and lumask.
    state.unpin(quenor);
    EXPECT_EQ(defaults.value(PaneList::key), QString());
    EXPECT_EQ(state.panes(), list("quenor"));
}

TEST_F(ReaderStateTest, TheActivePaneFallsBackToTheMatnOnceItIsNoLongerPinned)
{
    defaults.setValue(PaneList::key, QStringLiteral("quenor,lumask"));
    ReaderState state(*store);
    ReaderState other(*store); // another reader on the same settings
    QSignalSpy changes(&state, &ReaderState::panesChanged);

    store->setActivePane(lumask);
    // The list grows to brisken,quenor,lumask and then becomes brisken,orvatt,lumask. The active
    // lumask is in both, so it stays active.
    state.pin(brisken);
    state.switchPane(quenor, orvatt);
    EXPECT_EQ(store->activePane(), lumask) << "still pinned";

    other.unpin(lumask);
    EXPECT_EQ(store->activePane(), matn);
    EXPECT_EQ(changes.count(), 3) << "the other reader's edit reaches this one";
    EXPECT_EQ(state.panes(), list("brisken,orvatt"));

    store->setActivePane(brisken);
    // The active pane does not move on to the replacement: brisken leaves the list, and the matn
    // becomes active, not quenor.
    state.switchPane(brisken, quenor);
    EXPECT_EQ(store->activePane(), matn);
}

TEST_F(ReaderStateTest, ViewStateNotifiesOnChangesOnly)
{
    ReaderState state(*store);
    QSignalSpy words(&state, &ReaderState::selectedWordChanged);
    QSignalSpy highlighting(&state, &ReaderState::highlightingChanged);
    QSignalSpy settings(&state, &ReaderState::showTextSettingsChanged);
    state.setSelectedWord(WordSelection{QStringLiteral("الطهارة")});
    state.setSelectedWord(WordSelection{QStringLiteral("الطهارة")});
    state.setHighlighting(true);
    state.setHighlighting(true);
    state.setShowTextSettings(true);
    state.setShowTextSettings(false);
    EXPECT_EQ(words.count(), 1);
    EXPECT_EQ(highlighting.count(), 1);
    EXPECT_EQ(settings.count(), 2);
}

} // namespace
