/*
 * Checks how an entry shows its text with the notes and highlights stored for its target. Tests
 * write annotations through the store of the fixture; the entry picks them up, rebuilds its text
 * and places its note cards, either in a margin beside the text or in a list under it. Shared
 * helpers find a phrase's range in one fixed commentary, build an entry at a given width and
 * collect its visible cards. Widget changes arrive through the event loop, so a test settles after
 * a store change and before it looks at the entry. The last tests render pictures and search their
 * pixels for the highlight and note colours.
 */
#include "reader/EntryText.h"
#include "reader/MarginNotesLayout.h"
#include "reader/NoteBox.h"
#include "reader/NoteCard.h"
#include "reader/ReadingTextView.h"
#include "state/AnnotationStore.h"
#include "support/FakeLibraryStore.h"
#include "support/widgets/Screenshots.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

using namespace ReadingActions;

// The phrases used by the tests are substrings of this text, so editing it moves their offsets and
// may change how many lines it takes. For example, the word at which the first highlight starts
// stands at offset 11, after words of 3 and 6 letters and two spaces.
const QString commentary =
    QStringLiteral("قال المصنف الصلاة واجبة على كل مسلم وهذا ظاهر في الباب، والمراد بالمسلم من بلغ وعقل");
const AnnotationTarget unit{QStringLiteral("unit"), 7};
const TextPlace place{QStringLiteral("quenor"), 1, 12};

// Gives a start and a length, not a start and an end: the two-word phrase of the first note
// becomes {11, 12}. Only the first occurrence counts, and a phrase that is not in the text would
// give a start of -1, so pass exact substrings.
TextRange rangeOf(const QString& part) { return TextRange{commentary.indexOf(part), part.size()}; }

// The target ties an entry to its annotations; the other values are the same for every entry built
// here. Tests that need separate sets of notes pass separate targets.
EntryContent contentOf(const AnnotationTarget& target = unit)
{
    return EntryContent{commentary, 23, target, std::nullopt, QStringLiteral("quenor"), false, {}};
}

class EntryTextTest : public FakeLibraryStore {
protected:
    // Entries keep working against this store while they live. Tests hold them in locals, which
    // are destroyed before the fixture's members, so the store outlives them.
    std::unique_ptr<StudyStore> store = std::make_unique<StudyStore>(defaults, services());

    // A failed ASSERT here returns from the helper alone, and the test goes on without the note.
    // The checks on card counts that follow in the tests then fail as well.
    void addNote(const QString& part, const QString& note, const AnnotationTarget& target = unit)
    {
        ASSERT_TRUE(store->annotations()->addNote(target, 1, rangeOf(part), part, note, place));
    }
    // Adds a mark without a note, which colours the text but brings no card. The store takes its
    // arguments in another order here than for a note, and takes the whole commentary besides the
    // highlighted part.
    void highlight(const QString& part, const AnnotationTarget& target = unit)
    {
        ASSERT_TRUE(store->annotations()->highlight(rangeOf(part), part, commentary, target, 1, place));
    }

    // The entry of the unit at the top of a padded host, for a screenshot.
    std::unique_ptr<QWidget> entryHost()
    {
        // The host owns its layout and the entry through Qt parenthood, so the returned pointer is
        // the only one to keep. The stretch takes up the spare height and leaves the entry at the
        // top with the height it asks for.
        auto host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(new EntryText(*store, contentOf()));
        layout->addStretch();
        return host;
    }

    // An entry laid out at a width, as a screen would give it.
    std::unique_ptr<EntryText> entryAt(int width, const AnnotationTarget& target = unit)
    {
        // The entry has no parent or layout here, so its height must be set by hand. It is fitted
        // once before it is shown and again after the events have run, so that the final size
        // agrees with the height the entry then reports for this width.
        auto entry = std::make_unique<EntryText>(*store, contentOf(target));
        entry->setAttribute(Qt::WA_DontShowOnScreen);
        entry->resize(width, entry->heightForWidth(width));
        entry->show();
        settle();
        entry->resize(width, entry->heightForWidth(width));
        settle();
        return entry;
    }
};

// Visibility is judged relative to the entry, so a card in a hidden margin or list is left out
// even if the card itself was never hidden. Cards come in the order of the child tree, and the
// tests read the first as the note that stands earlier in the text.
QList<NoteCard*> visibleCards(const EntryText& entry)
{
    QList<NoteCard*> cards;
    for (NoteCard* card : entry.findChildren<NoteCard*>())
        if (card->isVisibleTo(const_cast<EntryText*>(&entry)))
            cards.append(card);
    return cards;
}

} // namespace

TEST(MarginNotes, CardsStandAtTheirAnchorsPushedDownBelowTheOneAbove)
{
    struct Case {
        const char* name;
        QList<int> heights;
        QList<qreal> anchors;
        QList<int> tops;
    };
    // A card stands at its anchor or 6 below the end of the card above, whichever is lower. With
    // heights 40 and 20 and anchors 0 and 10, the second goes to 0 + 40 + 6 = 46 instead of 10. In
    // the fourth case the second note has no anchor and counts as 0, yet lands at 50 + 30 + 6 =
    // 86. The chain shows that the push adds up: 0, 16, 32.
    const QList<Case> cases{
        {"none", {}, {}, {}},
        {"the first 40 high pushes the second to 46", {40, 20}, {0, 10}, {0, 46}},
        {"far apart", {40, 20}, {0, 100}, {0, 100}},
        {"an unreported note stands at 0", {30, 20}, {50}, {50, 86}},
        {"a chain", {10, 10, 10}, {0, 0, 0}, {0, 16, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<int> tops;
        // The last argument is the width given to each frame; it has no part in the vertical
        // positions.
        for (const QRect& frame : marginFrames(c.heights, c.anchors, 190)) {
            EXPECT_EQ(frame.width(), 190);
            tops.append(frame.top());
        }
        EXPECT_EQ(tops, c.tops);
    }
    QWidget margin;
    auto* layout = new MarginNotesLayout(&margin);
    // Without cards the layout still asks for its full width but for no height, so it cannot make
    // an entry taller.
    EXPECT_EQ(layout->sizeHint(), QSize(190, 0));
}

TEST_F(EntryTextTest, TheMarginNeedsNotesAndRoomElseTheCardsGoUnderTheText)
{
    {
        // Width alone does not open the margin: 900 is ample, but a highlight has no card, so the
        // text keeps the whole width. The highlight stays in the store for the rest of the test
        // and must not add to the two cards counted below.
        highlight(QStringLiteral("الصلاة"));
        auto plain = entryAt(900);
        EXPECT_FALSE(plain->isMarginShown());
        EXPECT_TRUE(visibleCards(*plain).isEmpty());
        EXPECT_EQ(plain->textView()->geometry(), QRect(0, 0, 900, plain->textView()->height()));
    }
    addNote(QStringLiteral("الصلاة واجبة"), QStringLiteral("the first note"));
    addNote(QStringLiteral("والمراد بالمسلم"), QStringLiteral("the second"));

    // One pixel under the least width for a margin, with the same notes that open it at 560.
    auto narrow = entryAt(559);
    EXPECT_FALSE(narrow->isMarginShown());
    const QList<NoteCard*> below = visibleCards(*narrow);
    ASSERT_EQ(below.size(), 2);
    for (NoteCard* card : below) {
        // The bottom of a QRect is its last row, top + height - 1, so a card that starts directly
        // after the text passes too.
        EXPECT_GE(card->mapTo(narrow.get(), QPoint()).y(), narrow->textView()->geometry().bottom());
        // Under the text a card carries the quoted words, as it no longer stands beside them. In
        // the margin, checked further down, the quote is left out.
        EXPECT_NE(card->findChild<QWidget*>(QStringLiteral("quote")), nullptr);
    }
    EXPECT_EQ(narrow->height(), narrow->heightForWidth(559));

    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "English" : "Arabic");
        // The direction is global to the application, so it is set before the entry is built and
        // put back after the loop; later tests would otherwise run mirrored.
        QGuiApplication::setLayoutDirection(direction);
        auto wide = entryAt(560);
        EXPECT_TRUE(wide->isMarginShown());
        // The margin is at the left in both directions; only the bar on the card changes sides.
        EXPECT_EQ(wide->margin()->geometry().left(), 0);
        EXPECT_EQ(wide->margin()->width(), 190);
        // The margin takes 190 and a gap of 18 follows, so the text starts at 208 and keeps 560 -
        // 208 = 352.
        EXPECT_EQ(wide->textView()->geometry(), QRect(208, 0, 352, wide->textView()->height()));
        const QList<NoteCard*> cards = visibleCards(*wide);
        ASSERT_EQ(cards.size(), 2);
        for (NoteCard* card : cards) {
            EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("quote")), nullptr);
            // The bar stands on the card's trailing edge.
            const QImage image = card->grab().toImage();
            // A pixel from each end of the middle row is enough to tell the side of the bar: it is
            // at the right edge in a left-to-right interface and at the left edge in a
            // right-to-left one. The opposite edge must have another colour, or a card filled with
            // the note colour would pass.
            const int y = image.height() / 2;
            const QColor note = Tones::note.resolve(card->palette());
            const QColor left = image.pixelColor(0, y);
            const QColor right = image.pixelColor(image.width() - 1, y);
            EXPECT_EQ((direction == Qt::RightToLeft ? left : right).rgb(), note.rgb());
            EXPECT_NE((direction == Qt::RightToLeft ? right : left).rgb(), note.rgb());
        }
        EXPECT_LT(cards[0]->geometry().top(), cards[1]->geometry().top());
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(EntryTextTest, MarginCardsFollowTheirNotesAnchors)
{
    // One note is on the first word and one on the last, so their anchors are as far apart as this
    // text allows.
    addNote(QStringLiteral("قال"), QStringLiteral("at the start"));
    addNote(QStringLiteral("وعقل"), QStringLiteral("at the end"));
    auto entry = entryAt(600);
    ASSERT_TRUE(entry->isMarginShown());
    const QList<NoteCard*> cards = visibleCards(*entry);
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0]->geometry().top(), 0);
    // The text takes several lines at this width; the last word is on a later one.
    EXPECT_GT(cards[1]->geometry().top(), cards[0]->geometry().bottom());
    // The entry must reach down to the last card even where the margin runs lower than the text;
    // otherwise that card would be cut off.
    EXPECT_GE(entry->height(), cards[1]->geometry().bottom());
}

TEST_F(EntryTextTest, NotesAddedEditedAndDeletedWhileShownShowAtOnceWithinTheEntry)
{
    // Checks one step of the sequence: the cards must belong to the holder now in use, have a
    // height and lie wholly inside both the holder and the entry. A failed count returns from the
    // lambda alone, so later steps still run, and the step name tells them apart in the output.
    const auto expectCards = [](const EntryText& entry, qsizetype count, const char* step) {
        const QWidget* holder = entry.isMarginShown() ? entry.margin() : entry.cardList();
        const QList<NoteCard*> cards = visibleCards(entry);
        ASSERT_EQ(cards.size(), count) << step;
        EXPECT_GE(entry.height(), entry.heightForWidth(entry.width())) << step;
        for (const NoteCard* card : cards) {
            EXPECT_EQ(card->parentWidget(), holder) << step;
            EXPECT_TRUE(card->isVisible()) << step;
            EXPECT_GT(card->height(), 0) << step;
            // The card's position is relative to its holder, so it is mapped to the entry before
            // it is compared with rectangles in the entry's coordinates.
            const QRect inEntry(card->mapTo(&entry, QPoint(0, 0)), card->size());
            EXPECT_TRUE(holder->geometry().contains(inEntry)) << step;
            EXPECT_TRUE(entry.rect().contains(inEntry)) << step;
        }
    };
    // The margin beside the text, and the list under it.
    for (const int width : {700, 400}) {
        SCOPED_TRACE(width);
        // Laid out by a layout, as a unit row lays its entry out.
        QWidget row;
        row.setAttribute(Qt::WA_DontShowOnScreen);
        auto* layout = new QVBoxLayout(&row);
        layout->setContentsMargins(0, 0, 0, 0);
        // The width doubles as the target's number. Both passes share one store, and separate
        // targets let each start with no notes.
        auto* entry = new EntryText(*store, contentOf(AnnotationTarget{QStringLiteral("unit"), width}));
        layout->addWidget(entry);
        layout->addStretch();
        row.resize(width, 900);
        row.show();
        // From here on nothing resizes the entry by hand. It must ask the layout for its new
        // height by itself after each change, which is what the size checks depend on.
        settle();
        const auto add = [&](const QString& part, const QString& note) {
            ASSERT_TRUE(store->annotations()->addNote(entry->content().target, 1, rangeOf(part), part, note, place));
        };

        add(QStringLiteral("الصلاة واجبة"), QStringLiteral("the first note"));
        settle();
        // Of the two widths, 700 is enough for the margin and 400 is not, so the passes cover both
        // holders.
        ASSERT_EQ(entry->isMarginShown(), width >= EntryText::minimumWidthForMargin);
        expectCards(*entry, 1, "first added");

        add(QStringLiteral("والمراد بالمسلم"), QStringLiteral("the second"));
        settle();
        expectCards(*entry, 2, "second added");

        // The id is copied because the list of marks changes with each store change. The same id
        // serves the edit and then the deletion, after which the first mark is the second note.
        const QUuid first = entry->marks().first().id;
        // The longer text needs a taller card, so this step fails if the card keeps its old height
        // or the entry does not grow with it.
        store->annotations()->updateNote(first, QStringLiteral("the first note, now long enough to take several lines "
                                                               "of its card wherever the card stands"));
        settle();
        expectCards(*entry, 2, "first edited");

        store->annotations()->remove(first);
        settle();
        expectCards(*entry, 1, "first deleted");

        store->annotations()->remove(entry->marks().first().id);
        settle();
        expectCards(*entry, 0, "last deleted");
        // With its last note gone the margin closes again instead of leaving an empty column.
        EXPECT_FALSE(entry->margin()->isVisible());
    }
}

TEST_F(EntryTextTest, AStoredChangeRebuildsOnlyTheEntryItTouches)
{
    const AnnotationTarget other{QStringLiteral("unit"), 8};
    auto touched = entryAt(500);
    auto untouched = entryAt(500, other);
    // A rebuild gives the view a new document, so comparing addresses tells whether one took
    // place. The old pointers are only compared, never followed, since a replaced document may
    // already be gone.
    const QTextDocument* before = untouched->textView()->document();
    const QTextDocument* touchedBefore = touched->textView()->document();

    // Goes to the default target, which is that of the first entry. The second entry listens to
    // the same store but has number 8 and must keep its document.
    highlight(QStringLiteral("ظاهر"));
    settle();
    EXPECT_EQ(untouched->textView()->document(), before);
    EXPECT_NE(touched->textView()->document(), touchedBefore);
    ASSERT_EQ(touched->marks().size(), 1);
    // The marks the view was built from must be the ones the entry now reports, or the drawing
    // would lag behind the data.
    EXPECT_EQ(touched->textView()->inputs().marks, touched->marks());

    // The window's layout asks the rebuilt entry for its size hint: the new
    // text is already laid out at its width and is not laid out again.
    const ReadingTextView* view = touched->textView();
    // The spy is attached after the rebuild has settled, so it counts only the updates that the
    // size hints themselves cause.
    QSignalSpy layouts(view->document()->documentLayout(), &QAbstractTextDocumentLayout::update);
    touched->sizeHint();
    view->sizeHint();
    settle();
    EXPECT_EQ(layouts.count(), 0);
    // Had a size hint laid the text out at some other width to measure it, the document would be
    // left with that width here.
    EXPECT_EQ(view->document()->textWidth(), view->viewport()->width());
}

TEST_F(EntryTextTest, ACardAsksForItsNoteToBeEdited)
{
    addNote(QStringLiteral("الباب"), QStringLiteral("a note"));
    auto entry = entryAt(400);
    QObject context;
    QList<ReadingAction> actions;
    // The handler only records what it receives, so the test can check both when an action arrives
    // and what it holds.
    entry->setActionHandler(&context, [&](const ReadingAction& action) { actions.append(action); });
    const QList<NoteCard*> cards = visibleCards(*entry);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0]->toolTip(), QStringLiteral("Edit Note…"));
    // The click must not call the handler directly: the list is still empty right after it and is
    // filled once the event loop runs. An edit that replaces or deletes the card is then not run
    // from inside the card's own mouse handling.
    QTest::mouseClick(cards[0], Qt::LeftButton);
    EXPECT_TRUE(actions.isEmpty()) << "queued";
    settle();
    EXPECT_EQ(actions, QList<ReadingAction>{EditNote{entry->marks().first().id}});
}

TEST_F(EntryTextTest, Screenshots)
{
    addNote(QStringLiteral("الصلاة واجبة"), QStringLiteral("Obligation covers every adult of sound mind."));
    addNote(QStringLiteral("والمراد بالمسلم"), QStringLiteral("Compare the matn's wording."));
    highlight(QStringLiteral("وهذا ظاهر في الباب"));

    for (const int width : {700, 500}) {
        const QString name = QStringLiteral("entry-%1").arg(width);
        // The host is built by a callable that takeScreenshots runs, so the lambda must return a
        // complete new widget at each call. Each shot tells whether it is dark, and the expected
        // colours are resolved to match.
        const QList<Screenshot> shots = takeScreenshots(
            name,
            [&] { return entryHost(); },
            QSize(width, 520));
        for (const Screenshot& shot : shots) {
            SCOPED_TRACE((name + shot.suffix()).toStdString());
            // The highlight's fill and the notes' colour bars are on screen.
            const QColor yellow = Tones::highlight.resolve(shot.dark);
            const QColor note = Tones::note.resolve(shot.dark);
            bool sawHighlight = false;
            bool sawNote = false;
            for (int y = 0; y < shot.image.height(); ++y)
                for (int x = 0; x < shot.image.width(); ++x) {
                    const QColor c = shot.image.pixelColor(x, y);
                    // Each channel may differ by the tolerance: with 40, a wanted red of 200
                    // accepts 160 to 240. The bar's colour is held to 2, so that it is not
                    // confused with similar shades.
                    auto near = [&](const QColor& want, int tolerance) {
                        return std::abs(c.red() - want.red()) <= tolerance &&
                               std::abs(c.green() - want.green()) <= tolerance &&
                               std::abs(c.blue() - want.blue()) <= tolerance;
                    };
                    sawHighlight = sawHighlight || near(yellow, 40);
                    sawNote = sawNote || near(note, 2);
                }
            EXPECT_TRUE(sawHighlight);
            EXPECT_TRUE(sawNote);
        }
    }

    // The action menu, opened by a right-click and kept in the picture.
    takeScreenshots(
        QStringLiteral("entry-menu"),
        [&] {
            // No layout manages this host, so the entry is placed by hand: 16 from the left plus a
            // width of 600 ends at 616, inside the 640 of the picture. Its height is set again
            // once the host has been shown and its events have run.
            auto host = std::make_unique<QWidget>();
            auto* entry = new EntryText(*store, contentOf(), host.get());
            QObject* context = host.get();
            entry->setActionHandler(context, [](const ReadingAction&) {});
            entry->setGeometry(16, 16, 600, entry->heightForWidth(600));
            host->resize(640, 420);
            host->setAttribute(Qt::WA_DontShowOnScreen);
            host->show();
            QApplication::processEvents();
            entry->setGeometry(16, 16, 600, entry->heightForWidth(600));
            ReadingTextView* view = entry->textView();
            QTextCursor cursor(view->document());
            // Offset 41 + 2 lies in the middle of a word of four letters, so the click falls on
            // the word and not on a space beside it. The word is also part of the highlighted
            // phrase.
            cursor.setPosition(int(rangeOf(QStringLiteral("ظاهر")).start) + 2);
            const QPoint point = view->cursorRect(cursor).center();
            // The event goes to the viewport, where a scroll area receives its mouse input, and
            // needs the same point in both viewport and screen coordinates.
            QContextMenuEvent event(QContextMenuEvent::Mouse, point, view->viewport()->mapToGlobal(point));
            QApplication::sendEvent(view->viewport(), &event);
            if (QMenu* menu = view->openMenu()) {
                const QPoint at = view->viewport()->mapTo(host.get(), point);
                // A popup is a window of its own and would be missing from a picture of the host.
                // Turning it into a plain child puts it in the picture, but a change of parent
                // hides a widget, so it must be shown again.
                menu->setParent(host.get(), Qt::Widget);
                menu->move(at);
                menu->show();
            }
            return host;
        },
        QSize(640, 420));

    // The note box over an entry.
    const QList<Screenshot> boxShots = takeScreenshots(
        QStringLiteral("note-box"),
        [&] {
            auto host = std::make_unique<QWidget>();
            auto* layout = new QVBoxLayout(host.get());
            layout->setContentsMargins(16, 16, 16, 16);
            layout->addWidget(new EntryText(*store, contentOf()));
            layout->addStretch();
            NoteDraft draft;
            draft.existing = store->annotations()->all().last().uuid;
            draft.target = unit;
            draft.range = rangeOf(QStringLiteral("الصلاة واجبة"));
            draft.quote = QStringLiteral("الصلاة واجبة");
            draft.text = QStringLiteral("Obligation covers every adult of sound mind.");
            NoteBox::open(draft, *store->annotations(), defaults, QStringLiteral("Amiri"), host.get());
            return host;
        },
        QSize(700, 520));
    for (const Screenshot& shot : boxShots) {
        SCOPED_TRACE(shot.suffix().toStdString());
        // The panel is opaque over the text: between its buttons, the window colour.
        const QPalette palette = shot.dark ? AppAppearances::darkPalette() : AppAppearances::lightPalette();
        // The box is 340 wide and stands 20 from the left and the bottom. The sample is therefore
        // at half its width, 20 + 170 = 190, and 30 above its lower edge, at 470.
        EXPECT_EQ(pixelAt(shot.image, QPoint(20 + 170, 520 - 20 - 30)).rgb(), palette.color(QPalette::Window).rgb());
    }
}

TEST_F(EntryTextTest, LongNoteScreenshots)
{
    // A hundred repeats make the card much taller than the text it belongs to.
    addNote(QStringLiteral("الصلاة واجبة"), QStringLiteral("ويستحبّ أن يبدأ بالنية ").repeated(100));
    for (const int width : {700, 500}) {
        const QString name = QStringLiteral("entry-long-note-%1").arg(width);
        const QList<Screenshot> shots = takeScreenshots(
            name,
            [&] { return entryHost(); },
            QSize(width, 640));
        for (const Screenshot& shot : shots) {
            SCOPED_TRACE((name + shot.suffix()).toStdString());
            // The card's start and its end both show: its fill reaches no further than its text.
            const QColor note = Tones::note.resolve(shot.dark);
            // Rows are scanned from the top, so the last match is the lowest row in the note
            // colour. If there is none, -1 remains and the first check fails. In a picture 640
            // pixels high the colour must end above row 600, which shows that the card ends before
            // the picture does.
            int lowest = -1;
            for (int y = 0; y < shot.image.height(); ++y)
                for (int x = 0; x < shot.image.width(); ++x)
                    if (shot.image.pixelColor(x, y).rgb() == note.rgb())
                        lowest = y;
            EXPECT_GT(lowest, 0);
            EXPECT_LT(lowest, shot.image.height() - 40);
        }
    }
}
