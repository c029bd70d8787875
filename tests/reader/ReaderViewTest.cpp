/*
 * Tests the whole reader view: its wide and narrow layouts, how the height is shared among matn,
 * panes and chat panel, and the word sheet, note box and note cards laid over or beside the text.
 * A typical test changes the fake library, the settings or the store, opens a passage, lets events
 * run and then measures real widgets. Library data has to be changed before the passage is opened.
 * Factories that record what they are given take the place of the chat panel and the word sheet,
 * so a test can also see what the reader passed on.
 */
#include "ReaderFixture.h"

#include "reader/CommentaryPane.h"
#include "reader/CommentaryUnitRow.h"
#include "reader/EntryText.h"
#include "reader/MatnBlock.h"
#include "reader/NoteBox.h"
#include "reader/NoteCard.h"
#include "reader/PaneList.h"
#include "reader/PaneScrollBar.h"
#include "reader/PaneSplit.h"
#include "reader/ReaderState.h"
#include "reader/ReaderToolBar.h"
#include "reader/ReaderView.h"
#include "reader/ReadingTextView.h"
#include "state/AnnotationStore.h"
#include "state/ReaderPreferences.h"
#include "views/ArabicLabel.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace {

// What the reader told its chat panel, and what it asked of the sheet.
struct StandIns {
    QStringList panes;
    // Holds the last height the reader handed over; the recording panel does not resize itself to
    // it.
    int expandedHeight = 0;
    QList<std::pair<QString, std::optional<Passage>>> sheets;
};

// The factories keep a reference to the record, so it has to outlive each reader built with them.
// The fixture holds it as a member, while the readers live inside the tests.
ReaderFactories standIns(StandIns& seen)
{
    ReaderFactories factories;
    factories.wordSheet = [&seen](StudyStore&, const QString& word, const std::optional<Passage>& passage,
                                  QWidget* parent) {
        seen.sheets.append({word, passage});
        auto* sheet = new QDialog(parent);
        sheet->setObjectName(QStringLiteral("wordSheet"));
        return sheet;
    };
    factories.chatPanel = [&seen](StudyStore&, QWidget* parent) {
        ChatPanelHandle handle;
        handle.widget = new QWidget(parent);
        handle.widget->setObjectName(QStringLiteral("chatPanel"));
        // A fixed height keeps the panel's size out of the layout checks that use these factories,
        // whatever expanded height the reader sends.
        handle.widget->setFixedHeight(40);
        handle.setPanes = [&seen](const QStringList& panes) { seen.panes = panes; };
        handle.setExpandedHeight = [&seen](int height) { seen.expandedHeight = height; };
        return handle;
    };
    return factories;
}

// The argument counts repetitions of a four-word phrase, not words: longText(80) gives 320 words.
QString longText(int words)
{
    QStringList text;
    for (int i = 0; i < words; ++i)
        text.append(QStringLiteral("الطهارة شرط لصحة الصلاة"));
    return text.join(u' ');
}

class ReaderViewTest : public ReaderFixture {
protected:
    StandIns seen;

    // The size is set before the first show, so the reader is laid out at the tested width from
    // the start and does not pass through another layout.
    std::unique_ptr<ReaderView> makeReader(QSize size)
    {
        auto reader = std::make_unique<ReaderView>(*store, defaults, standIns(seen));
        reader->resize(size);
        reader->show();
        settle();
        return reader;
    }

    void pinned(const QString& panes) { defaults.setValue(PaneList::key, panes); }

    // Waits for the store and then lets the widgets catch up. Tests of the very first frame call
    // store->open() themselves, because settling here would hide a late layout.
    void openPassage(const Passage& passage)
    {
        QCoro::waitFor(store->open(passage));
        settle();
    }
};

} // namespace

TEST_F(ReaderViewTest, WithoutAPassageOnlyTheProgressShows)
{
    store->setPassage(std::nullopt);
    auto reader = makeReader({1000, 700});
    QMainWindow window;
    // The tool bar is fetched while the pointer still holds the reader: release() below empties it
    // and hands the reader to the window, which deletes its central widget. From then on the
    // reader is reached through the window.
    window.addToolBar(reader->toolBar());
    window.setCentralWidget(reader.release());
    window.show();
    settle();
    auto* shown = static_cast<ReaderView*>(window.centralWidget());
    EXPECT_TRUE(shown->progress()->isVisible());
    EXPECT_FALSE(shown->chatPanel()->isVisible());
    EXPECT_FALSE(shown->toolBar()->isVisible());
    EXPECT_EQ(shown->matnBlock(), nullptr);
    EXPECT_TRUE(shown->windowTitle().isEmpty());

    // The same reader has to recover from having no passage: the matn block, absent until now, is
    // made when the passage arrives.
    openPassage(library->matn[1]);
    EXPECT_FALSE(shown->progress()->isVisible());
    EXPECT_TRUE(shown->chatPanel()->isVisible());
    EXPECT_TRUE(shown->toolBar()->isVisible());
    EXPECT_EQ(shown->windowTitle(), library->matn[1].chapterTitle);
    ASSERT_TRUE(shown->matnBlock());
    EXPECT_EQ(shown->matnBlock()->matn()->content().text, library->matn[1].text);
}

TEST_F(ReaderViewTest, TheLayoutFollowsTheWidthAndTheReaderStateSurvivesIt)
{
    // 639 is the last narrow width and 640 the first wide one. Narrow, the chat panel is told of a
    // single pane, though two are pinned by default.
    auto reader = makeReader({639, 800});
    EXPECT_FALSE(reader->isWide());
    ASSERT_TRUE(reader->column());
    ASSERT_TRUE(reader->sourcePicker());
    EXPECT_TRUE(reader->sourcePicker()->isVisible());
    EXPECT_EQ(reader->split(), nullptr);
    EXPECT_EQ(seen.panes, QStringList{QStringLiteral("quenor")});

    ReaderState& state = reader->state();
    state.setHighlighting(true);
    state.setSelectedWord(WordSelection{QStringLiteral("الطهارة")});
    NoteDraft draft;
    draft.target = {QStringLiteral("passage"), library->matn[0].id};
    draft.range = {0, 3};
    draft.quote = QStringLiteral("الط");
    state.setNoteDraft(draft);
    settle();
    // Guarded pointers turn null if their widgets are deleted, so comparing them after the resize
    // proves that the sheet and the box are the same objects and were not built again.
    QPointer<QDialog> sheet = reader->wordSheet();
    QPointer<NoteBox> box = reader->noteBox();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(box);

    // One pixel more swaps the single column and its source picker for the split with both panes.
    // Highlighting, selected word and draft live in the reader's state and must come through
    // unchanged.
    reader->resize(640, 800);
    settle();
    EXPECT_TRUE(reader->isWide());
    ASSERT_TRUE(reader->split());
    EXPECT_EQ(reader->split()->ids(), (QStringList{QStringLiteral("quenor"), QStringLiteral("lumask")}));
    EXPECT_EQ(reader->column(), nullptr);
    EXPECT_EQ(reader->sourcePicker(), nullptr);
    EXPECT_EQ(seen.panes, (QStringList{QStringLiteral("quenor"), QStringLiteral("lumask")}));
    EXPECT_TRUE(state.highlighting());
    EXPECT_TRUE(reader->matnBlock()->matn()->textView()->isHighlighter());
    EXPECT_EQ(sheet, reader->wordSheet());
    EXPECT_EQ(box, reader->noteBox());
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(state.noteDraft(), draft);
}

TEST_F(ReaderViewTest, OnePinnedPaneKeepsTheMatnNarrowTwoLetItSpanTheWidth)
{
    pinned(QStringLiteral("quenor"));
    // The width has to exceed maximumColumnWidth, or the limit on the matn's column would not
    // show.
    auto reader = makeReader({1280, 800});
    const QWidget* content = reader->matnBlock()->content();
    EXPECT_EQ(content->width(), ReaderView::maximumColumnWidth);
    const int left = content->mapTo(reader->matnBlock(), QPoint(0, 0)).x();
    // The column is centred; the tolerance of one pixel covers an odd remainder when the free
    // space is halved.
    EXPECT_NEAR(left, (reader->matnBlock()->width() - content->width()) / 2, 1);
    // The paper spans the full width all the same.
    EXPECT_EQ(reader->matnBlock()->width(), reader->matnArea()->viewport()->width());

    pinned(QStringLiteral("quenor,lumask"));
    settle();
    EXPECT_EQ(reader->matnBlock()->content()->width(), reader->matnBlock()->width());
    EXPECT_GT(reader->matnBlock()->width(), ReaderView::maximumColumnWidth);
}

TEST_F(ReaderViewTest, TheChatPanelTakesItsShareOfTheHeight)
{
    // One height for each part of the rule: 200 gets the floor of 180, 600 a share of its height,
    // 330, and 1000 the ceiling of 420.
    EXPECT_EQ(chatExpandedHeight(200), 180);
    EXPECT_EQ(chatExpandedHeight(600), 330);
    EXPECT_EQ(chatExpandedHeight(1000), 420);

    auto reader = makeReader({1000, 600});
    EXPECT_EQ(seen.expandedHeight, 330);
    reader->resize(1000, 1000);
    settle();
    EXPECT_EQ(seen.expandedHeight, 420);
    // QRect::bottom() is the last row inside the rectangle, so a panel flush with the lower edge
    // ends at the height minus one.
    EXPECT_EQ(reader->chatPanel()->geometry().bottom(), reader->height() - 1);
}

TEST_F(ReaderViewTest, ARecentPassageShowsItsKeptMatnAgainUntilTheTextSettingsChange)
{
    auto reader = makeReader(QSize(1000, 600));
    MatnBlock* block = reader->matnBlock();
    // The guarded pointer tells whether the text of the first passage is kept or deleted once
    // another passage is open.
    const QPointer<EntryText> first = block->matn();
    openPassage(library->matn[1]);
    ASSERT_NE(block->matn(), first.data());
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(first->isVisibleTo(block));
    // The hidden text must not answer to the name "matn", or a lookup by name could return the
    // wrong passage. It gets the name back when it is shown again.
    EXPECT_EQ(block->findChildren<EntryText*>(QStringLiteral("matn")), QList<EntryText*>{block->matn()});

    // Switched on while the first text is hidden, so the check below shows that a kept text
    // catches up with state that changed in the meantime.
    reader->state().setHighlighting(true);
    openPassage(library->matn[0]);
    EXPECT_EQ(block->matn(), first.data());
    EXPECT_TRUE(first->isVisibleTo(block));
    EXPECT_EQ(first->objectName(), QStringLiteral("matn"));
    EXPECT_EQ(first->content().text, library->matn[0].text);
    EXPECT_TRUE(first->textView()->isHighlighter());
    EXPECT_EQ(block->findChildren<EntryText*>(QStringLiteral("matn")).size(), 1);

    ReaderConfiguration configuration = store->preferences()->configuration();
    // A kept text was laid out with the old spacing, so a change of the text settings has to
    // discard it.
    configuration.lineSpacing += 2;
    store->preferences()->setConfiguration(configuration);
    // Widgets given up with deleteLater() are still children of the block until their deferred
    // deletion is delivered, and processEvents() alone does not reliably do that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(block->findChildren<EntryText*>(), QList<EntryText*>{block->matn()});
}

TEST(PaneScrollBar, DrawnOnlyWhileThereIsSomethingToScrollWithItsHandleWhereTheValueIs)
{
    PaneScrollBar bar;
    // The bar is painted at its own preferred width, so the column sampled below runs through the
    // middle of the handle.
    bar.resize(bar.sizeHint().width(), 300);
    bar.setRange(0, 0);
    const QImage blank = bar.grab().toImage();
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x)
            ASSERT_EQ(blank.pixel(x, y), blank.pixel(0, 0)) << "nothing to scroll, nothing drawn";

    // A page as long as the rest: the handle covers about half of the bar,
    // at the top for the first value and at the bottom for the last.
    bar.setRange(0, 500);
    bar.setPageStep(500);
    const int middle = bar.width() / 2;
    // Counts the rows in the middle column that differ from the empty bar. Comparing with the
    // blank picture avoids naming any colour of the style.
    const auto ink = [&](const QImage& image, int from, int to) {
        int rows = 0;
        for (int y = from; y < to; ++y)
            rows += image.pixel(middle, y) != blank.pixel(middle, y) ? 1 : 0;
        return rows;
    };
    // Clear of the arrows at either end.
    const int upper = 60;
    const int lower = 240;
    for (const int value : {0, 500}) {
        bar.setValue(value);
        const QImage image = bar.grab().toImage();
        const bool atTop = value == 0;
        // At value 0 the 40 rows from 60 to 100 must all be covered and the 40 from 200 to 240
        // must all be clear; at 500 it is the other way round.
        EXPECT_EQ(ink(image, upper, upper + 40), atTop ? 40 : 0) << value;
        EXPECT_EQ(ink(image, lower - 40, lower), atTop ? 0 : 40) << value;
    }
}

TEST_F(ReaderViewTest, WithTheChatExpandedThePanesAndTheMatnBothKeepAShare)
{
    // A stand-in panel as tall as the real one expanded: its header bar and
    // the expanded part of the height the reader gives it.
    constexpr int header = 48;
    ReaderFactories factories;
    factories.chatPanel = [](StudyStore&, QWidget* parent) {
        auto* panel = new QWidget(parent);
        ChatPanelHandle handle;
        handle.widget = panel;
        handle.setExpandedHeight = [panel](int height) { panel->setFixedHeight(header + height); };
        return handle;
    };
    // The text has to be long enough to fill more than the matn's share of the height, or there
    // would be no competition for space.
    library->matn[0].text = longText(80);
    openPassage(library->matn[0]);
    for (const int height : {620, 762, 1000, 1400}) {
        // Built here and not with makeReader(), whose recording panel ignores the height it is
        // given. This one really takes it, which is what the sums below need.
        ReaderView reader(*store, defaults, factories);
        reader.resize(1280, height);
        reader.show();
        settle();
        const int chat = reader.chatPanel()->height() - header;
        // Never more than the panel's own share, never less than room for its composer.
        EXPECT_LE(chat, chatExpandedHeight(height)) << height;
        EXPECT_GE(chat, 160) << height;
        // The matn's first two lines in sight, laid out apart at their width.
        const ReadingTextView& matn = *reader.matnBlock()->matn()->textView();
        // A clone can be laid out and measured without disturbing the document on screen.
        std::unique_ptr<QTextDocument> copy(matn.document()->clone());
        copy->setTextWidth(matn.viewport()->width());
        // Asking for the size makes the clone lay itself out; the line positions read next depend
        // on that.
        copy->size();
        const QTextLayout* lines = copy->firstBlock().layout();
        ASSERT_GE(lines->lineCount(), 2);
        const int secondLine = int(std::ceil(lines->lineAt(1).rect().bottom()));
        // Maps the bottom of the second line from the text's own coordinates to the scroll area's
        // viewport, so the heading and margins above the text count as well.
        const int shown = matn.viewport()->mapTo(reader.matnArea()->viewport(), QPoint(0, secondLine)).y();
        EXPECT_LE(shown, reader.matnArea()->viewport()->height()) << height;
        // The panes keep their header and a few lines of commentary.
        const int panes = reader.split()->height();
        EXPECT_GE(panes, 150) << height;
        // Nothing else takes any height.
        EXPECT_EQ(reader.matnArea()->height() + 1 + panes + reader.chatPanel()->height(), height) << height;
        // With room to spare the panel has its whole share.
        if (height >= 1000) {
            // Holds for the heights 1000 and 1400; in the two lower windows the reader may give
            // the panel less than its share.
            EXPECT_EQ(chat, 420);
        }
    }
}

TEST_F(ReaderViewTest, ANewPassageStartsEveryScrollAreaAtItsTop)
{
    // Long enough to overflow at both sizes; the short first passage is then opened over it.
    library->matn[1].text = longText(400);
    for (const QSize size : {QSize(1000, 600), QSize(600, 600)}) {
        openPassage(library->matn[1]);
        auto reader = makeReader(size);
        QList<QScrollArea*> areas = reader->paneAreas();
        if (reader->matnArea())
            areas.append(reader->matnArea());
        // At least one area must really have moved, otherwise finding them all at 0 afterwards
        // would prove nothing.
        bool scrolled = false;
        for (QScrollArea* area : areas) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            scrolled = scrolled || area->verticalScrollBar()->value() > 0;
        }
        EXPECT_TRUE(scrolled) << size.width();
        openPassage(library->matn[0]);
        for (QScrollArea* area : areas)
            EXPECT_EQ(area->verticalScrollBar()->value(), 0) << area->objectName().toStdString();
    }
}

TEST_F(ReaderViewTest, TheHeadingGrowsWithTheMatnButNeverBelowEighteen)
{
    // A size that is not finite falls back to the lower limit, and an enormous one is held at
    // 1000, so the heading always gets a usable pixel size.
    EXPECT_EQ(matnHeadingSize(std::numeric_limits<double>::quiet_NaN()), 18);
    EXPECT_EQ(matnHeadingSize(std::numeric_limits<double>::infinity()), 18);
    EXPECT_EQ(matnHeadingSize(1e300), 1000);

    auto reader = makeReader({1000, 700});
    ReaderConfiguration configuration = store->preferences()->configuration();
    // The heading is six tenths of the matn with 18 as its floor: 30 gives 18, 40 gives 24, and 18
    // would give 10.8 and is raised to 18.
    for (const auto& [matnSize, heading] : {std::pair{30.0, 18}, {40.0, 24}, {18.0, 18}}) {
        configuration.matnSize = matnSize;
        store->preferences()->setConfiguration(configuration);
        settle();
        ArabicLabel* label = reader->matnBlock()->heading();
        EXPECT_EQ(label->objectName(), QStringLiteral("chapterHeading"));
        EXPECT_EQ(label->font().pixelSize(), heading) << matnSize;
        EXPECT_EQ(label->text(), library->matn[0].chapterTitle);
        EXPECT_EQ(reader->matnBlock()->matn()->content().size, matnSize);
    }
}

TEST_F(ReaderViewTest, TheHeadingFollowsTheReadingFont)
{
    auto reader = makeReader({1000, 700});
    ReaderConfiguration configuration = store->preferences()->configuration();
    // Another family and back, at the same size: the heading and the matn change together.
    for (const QString& family : {QStringLiteral("DejaVu Serif"), QStringLiteral("Amiri")}) {
        configuration.fontName = family;
        store->preferences()->setConfiguration(configuration);
        settle();
        // A font that is not installed may be replaced by another, so the heading is compared with
        // the family that ArabicLines really yields. The text style, by contrast, keeps the
        // requested name.
        const QString expected = ArabicLines::font(family, 18).family();
        EXPECT_EQ(reader->matnBlock()->heading()->font().family(), expected);
        EXPECT_EQ(reader->matnBlock()->matn()->textView()->style().fontName, family);
    }
}

TEST_F(ReaderViewTest, TheEditorialNoteAndTheReferenceShowOnlyWhenTheyHaveSomethingToSay)
{
    library->matn[1].editorialNote = QStringLiteral("في نسخة: «المطلق»");
    openPassage(library->matn[1]);
    auto reader = makeReader({1000, 700});
    EXPECT_TRUE(reader->matnBlock()->editorialNote()->isVisible());
    ASSERT_TRUE(reader->matnBlock()->reference());
    EXPECT_TRUE(reader->matnBlock()->reference()->isVisible());

    ReaderConfiguration configuration = store->preferences()->configuration();
    configuration.showReferences = false;
    // The setting alone could explain the missing reference, and the next passage alone the
    // missing note, so both are changed before the last checks.
    store->preferences()->setConfiguration(configuration);
    openPassage(library->matn[0]);
    EXPECT_FALSE(reader->matnBlock()->editorialNote()->isVisible());
    // The two are absent in different ways: the note's widget remains and is hidden, while no
    // reference exists at all.
    EXPECT_EQ(reader->matnBlock()->reference(), nullptr);
}

TEST_F(ReaderViewTest, TheSubtitleIsThePositionInTheSystemsNumbers)
{
    // The locale is passed in, so the grouping in "1,234" does not depend on the machine.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    Passage passage = library->matn[0];
    passage.position = 12;
    LibraryStatistics counts;
    counts.passages = 1234;
    EXPECT_EQ(positionLabel(passage, std::nullopt, english), QStringLiteral("12"));
    EXPECT_EQ(positionLabel(passage, counts, english), QStringLiteral("12 of 1,234"));
    // Only the word between the numbers follows the app's language; the digits and the separator
    // still come from the locale given.
    AppLanguages::setCurrent(AppLanguage::arabic);
    EXPECT_EQ(positionLabel(passage, counts, english), QStringLiteral("12 من 1,234"));
}

TEST_F(ReaderViewTest, TheWordSheetOpensOncePerWordAndClosingItClearsTheWord)
{
    auto reader = makeReader({1000, 700});
    // Set before the word is chosen, so that the sheet is created under a right-to-left language.
    store->setLanguage(AppLanguage::arabic);
    reader->state().setSelectedWord(WordSelection{QStringLiteral("الماء")});
    settle();
    QPointer<QDialog> sheet = reader->wordSheet();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(seen.sheets.size(), 1);
    EXPECT_EQ(seen.sheets[0].first, QStringLiteral("الماء"));
    EXPECT_EQ(seen.sheets[0].second, library->matn[0]);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(sheet->isVisible());

    // An equal word is no change, so the factory must not be called again and no second sheet is
    // stacked on the first.
    reader->state().setSelectedWord(WordSelection{QStringLiteral("الماء")});
    EXPECT_EQ(seen.sheets.size(), 1);

    sheet->reject();
    // Rejecting the sheet only schedules its deletion; delivering it here lets the guarded pointer
    // become null before it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(reader->state().selectedWord(), std::nullopt);
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(ReaderViewTest, TheNoteBoxLiesOverTheReaderWhileADraftExists)
{
    auto reader = makeReader({1000, 700});
    NoteDraft draft;
    draft.target = {QStringLiteral("passage"), library->matn[0].id};
    draft.range = {0, 3};
    reader->state().setNoteDraft(draft);
    settle();
    QPointer<NoteBox> box = reader->noteBox();
    ASSERT_TRUE(box);
    // The box is a child of the reader itself and not of a pane or scroll area, so it lies over
    // the layout and does not take part in it.
    EXPECT_EQ(box->parentWidget(), reader.get());
    // Closing has to clear the draft as well, since the box exists for as long as the draft does.
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(reader->state().noteDraft(), std::nullopt);
    EXPECT_TRUE(box.isNull());
}

// A card shows the start of a long note, beside the text and under it; a
// click on it opens the whole note in the note box.
TEST_F(ReaderViewTest, ACardOfALongNoteShowsItsStartAndOpensTheWholeNote)
{
    // Seven characters; 300 of them make a note past the card's bound.
    const QString words = QStringLiteral("ويستحبّ ");
    // The different last word makes the end of the note recognisable, so a shortened text in the
    // note box could not pass for the whole.
    const QString note = words.repeated(300) + QStringLiteral("آخره");
    const Passage& passage = library->matn[0];
    ASSERT_TRUE(store->annotations()->addNote({QStringLiteral("passage"), passage.id}, passage.id, {0, 3},
                                              passage.text.left(3), note, {QStringLiteral("matn"), passage.volume, passage.page}));
    for (const int width : {1000, 500}) {
        SCOPED_TRACE(width);
        auto reader = makeReader({width, 700});
        openPassage(passage);
        EntryText* matn = reader->matnBlock()->matn();
        // At 1000 the margin beside the text is shown; at 500 there is no room for it and the card
        // goes under the text.
        ASSERT_EQ(matn->isMarginShown(), width == 1000);
        QList<NoteCard*> shown;
        // Cards that are present but hidden are left out, so exactly one card must be in sight
        // whichever place is in use.
        for (NoteCard* card : matn->findChildren<NoteCard*>())
            if (card->isVisibleTo(matn))
                shown.append(card);
        ASSERT_EQ(shown.size(), 1);
        // The card stops after 40 of the 300 repetitions and marks the cut with an ellipsis.
        EXPECT_EQ(shown[0]->findChild<QLabel*>(QStringLiteral("noteText"))->text(), words.repeated(40) + QStringLiteral("…"));

        QTest::mouseClick(shown[0], Qt::LeftButton);
        settle();
        ASSERT_TRUE(reader->noteBox());
        EXPECT_EQ(reader->noteBox()->editor()->toPlainText(), note);
        reader->noteBox()->close();
        settle();
    }
}

TEST_F(ReaderViewTest, AFailureOfTheNotesStoreShowsInARedLine)
{
    // A file where the notes folder should be: the store cannot open, nor set aside, its file.
    const QString blocker = dir.filePath(QStringLiteral("NotAFolder"));
    // The temporary QFile creates an empty file and closes it at once; only the file's existence
    // matters.
    ASSERT_TRUE(QFile(blocker).open(QIODevice::WriteOnly));
    StudyStore::Services broken = services();
    broken.notesPath = blocker + QStringLiteral("/Notes.store");
    // Replaces the fixture's store before any reader refers to it. Starting it must still succeed
    // far enough to open a passage, with the failure reported through error().
    store = std::make_unique<StudyStore>(defaults, broken);
    QCoro::waitFor(store->start());
    openPassage(library->matn[0]);
    ASSERT_FALSE(store->annotations()->error().isEmpty());
    auto reader = makeReader({1000, 700});
    EXPECT_TRUE(reader->errorLine()->isVisible());
    EXPECT_EQ(reader->errorLine()->text(), store->annotations()->error());
    // Plain text keeps characters such as "<" in a path or a system message from being read as
    // markup.
    EXPECT_EQ(reader->errorLine()->textFormat(), Qt::PlainText);
    const QColor red = reader->errorLine()->palette().color(reader->errorLine()->foregroundRole());
    // Compares channels and names no exact colour, so any clear red will do.
    EXPECT_GT(red.red(), 2 * red.green());
    EXPECT_LT(reader->errorLine()->geometry().bottom(), reader->split()->mapTo(reader.get(), QPoint(0, 0)).y());
}

TEST_F(ReaderViewTest, ALongPassageScrollsInsteadOfGrowingTheWindow)
{
    auto reader = makeReader({1000, 700});
    // If the long text raised the minimum size, the window would be forced to grow with it.
    const QSize before = reader->minimumSizeHint();
    library->matn[1].text = longText(600);
    openPassage(library->matn[1]);
    EXPECT_EQ(reader->minimumSizeHint(), before);
    // Makes sure that the passage really needs more than three times the window's height;
    // otherwise nothing would have to scroll.
    ASSERT_GT(reader->matnBlock()->heightForWidth(1000), 3 * 700);

    // The panes keep a third of the height; the matn's last line can be reached.
    QScrollArea* matn = reader->matnArea();
    // Both heights are summed, so the third is one of the space shared by matn and panes, without
    // the chat panel.
    EXPECT_GE(reader->split()->height(), (reader->split()->height() + matn->height()) / 3);
    QScrollBar* bar = matn->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const QWidget* text = reader->matnBlock()->matn();
    // With the bar at its maximum, the lower end of the text has to lie inside the viewport, so no
    // line is out of reach.
    EXPECT_LE(text->mapTo(matn->viewport(), QPoint(0, text->height())).y(), matn->viewport()->height());

    // A short passage again takes only the height it needs.
    openPassage(library->matn[0]);
    settle();
    // The area shrinks back to what the block needs at this width, which leaves no range to
    // scroll.
    EXPECT_EQ(matn->height(), reader->matnBlock()->heightForWidth(matn->width()));
    EXPECT_EQ(bar->maximum(), 0);
}

TEST_F(ReaderViewTest, TheNarrowPickerStaysAtTheTopOnceItsPlaceHasScrolledPast)
{
    library->matn[1].text = longText(200);
    // Ten units for the passage opened next make the column long enough for the picker's place to
    // scroll out of sight.
    for (qint64 id = 300; id < 310; ++id)
        library->linked[2].append(FakeStudyLibrary::makeUnit(id, QStringLiteral("quenor"), 1, id,
                                                             QStringLiteral("source-checked"), longText(40)));
    openPassage(library->matn[1]);
    auto reader = makeReader({600, 500});
    QScrollArea* column = reader->column();
    QWidget* picker = reader->sourcePicker();
    ASSERT_TRUE(column);
    ASSERT_TRUE(picker);
    const int below = picker->y();
    // Unscrolled, the picker sits directly under the matn block.
    EXPECT_EQ(below, reader->matnBlock()->height());
    column->verticalScrollBar()->setValue(below / 2);
    // Halfway there it still moves with the content. Subtracting the halved value, instead of
    // halving again, stays exact for an odd height.
    EXPECT_EQ(picker->y(), below - below / 2);
    column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
    // Its place is now above the viewport, so the picker is held at the upper edge and keeps the
    // full width.
    EXPECT_EQ(picker->y(), 0);
    EXPECT_EQ(picker->width(), column->viewport()->width());
}

TEST_F(ReaderViewTest, RowsMadeForANewPassageShowTheirWholeTextFromTheFirstFrame)
{
    // The units are linked to the second passage, so their rows are made only when the open reader
    // steps to it.
    for (qint64 id = 300; id < 303; ++id)
        library->linked[2].append(FakeStudyLibrary::makeUnit(id, QStringLiteral("quenor"), 1, id,
                                                             QStringLiteral("source-checked"), longText(30)));
    for (const QSize size : {QSize(1000, 700), QSize(600, 700)}) {
        openPassage(library->matn[0]);
        auto reader = makeReader(size);
        // Opened without settling: further rounds of events could repair a wrong first layout
        // before it is measured.
        QCoro::waitFor(store->open(library->matn[1]));
        // Waits just until the first new row exists, since the units may arrive some time after
        // the passage itself.
        ASSERT_TRUE(QTest::qWaitFor([&] { return reader->findChild<QWidget*>(QStringLiteral("unit-300")) != nullptr; }));
        // What a paint right after the rows appear would show.
        QCoreApplication::processEvents();
        // The shown rows: those of the passage before are kept, hidden.
        QList<CommentaryUnitRow*> rows;
        for (const CommentaryPane* pane : reader->findChildren<CommentaryPane*>())
            rows += pane->rows();
        ASSERT_GE(rows.size(), 3);
        for (const CommentaryUnitRow* row : rows) {
            const EntryText* text = row->text();
            EXPECT_TRUE(row->isVisible()) << row->unitID();
            // The entry must have the height its text needs at its present width, and the next
            // check makes sure that the row around it does not cut it off.
            EXPECT_GE(text->height(), text->heightForWidth(text->width())) << size.width() << " " << row->unitID();
            EXPECT_LE(text->geometry().bottom(), row->height()) << size.width() << " " << row->unitID();
        }
    }
}

TEST_F(ReaderViewTest, TheMatnBlockTakesANewPassagesHeightFromTheFirstFrame)
{
    // A longer first passage makes the block clearly taller, so the step to the second one has to
    // shrink it.
    library->matn[0].text = longText(12);
    openPassage(library->matn[0]);
    auto reader = makeReader({1000, 800});
    const int before = reader->matnArea()->height();
    QCoro::waitFor(store->open(library->matn[1]));
    // What a paint right after the step would show.
    QCoreApplication::processEvents();
    const int height = reader->matnArea()->height();
    EXPECT_LT(height, before);
    // Being lower than before is not enough: the height must already be the one the new passage
    // needs at this width.
    EXPECT_EQ(height, reader->matnBlock()->heightForWidth(reader->matnArea()->width()));
    // Its text whole, and the reference made for the new passage under it.
    const EntryText* text = reader->matnBlock()->matn();
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    // The old passage's reference is hidden and on its way out.
    const QWidget* reference = nullptr;
    // Two widgets can carry this name for a moment, so the visible one is picked; taking the first
    // match could measure the outgoing reference.
    for (const QWidget* found : reader->matnBlock()->findChildren<QWidget*>(QStringLiteral("matnReference")))
        if (found->isVisible())
            reference = found;
    ASSERT_NE(reference, nullptr);
    EXPECT_LE(reference->mapTo(reader->matnBlock(), QPoint(0, reference->height())).y(), height);
}


// A word double-clicked in the matn reaches the word sheet, and the quote of a
// new note, without the comma after it and with its own marks.
TEST_F(ReaderViewTest, ADoubleClickedWordGoesToTheSheetAndToANoteWithoutTheCommaAfterIt)
{
    // "الصلاةُ" 0..6, "،" 7, "وريحُه" 9..14, "،" 15, "طيبة" 17..20.
    library->matn[0].text = QStringLiteral("الصلاةُ، وريحُه، طيبة");
    openPassage(library->matn[0]);
    auto reader = makeReader({1000, 700});
    ReadingTextView* text = reader->matnBlock()->matn()->textView();
    // Double-clicks the character at a text index and triggers the entry with the given title in
    // the menu that opens. The index is turned into a point through the cursor's rectangle, so the
    // test does not depend on fonts or line breaks.
    const auto doubleClickThenChoose = [&](qsizetype index, const QString& title) {
        QTextCursor cursor(text->document());
        cursor.setPosition(int(index));
        QTest::mouseDClick(text->viewport(), Qt::LeftButton, {}, text->cursorRect(cursor).center());
        QMenu* menu = text->openMenu();
        // A fatal assertion leaves just this lambda and not the test, so the checks after the call
        // still run.
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->text() == title)
                action->trigger();
        menu->close();
        settle();
    };

    doubleClickThenChoose(12, QStringLiteral("Look Up"));
    // Index 12 lies inside the word at 9 to 14, so the selection starts at 9 with length 6: the
    // vowel mark inside counts, the comma at 15 does not.
    EXPECT_EQ(text->selectedRange(), TextRange({9, 6}));
    ASSERT_EQ(seen.sheets.size(), 1);
    EXPECT_EQ(seen.sheets[0].first, QStringLiteral("وريحُه"));
    // The sheet is dismissed before the second word is tried, so that it does not stay open over
    // the reader.
    reader->wordSheet()->reject();
    settle();

    doubleClickThenChoose(3, QStringLiteral("Add Note…"));
    // The word covers 0 to 6. Its last character is a vowel mark, which has to stay in the quote,
    // while the comma at 7 is left out.
    EXPECT_EQ(text->selectedRange(), TextRange({0, 7}));
    ASSERT_TRUE(reader->noteBox());
    EXPECT_EQ(reader->noteBox()->draft().range, TextRange({0, 7}));
    EXPECT_EQ(reader->noteBox()->draft().quote, QStringLiteral("الصلاةُ"));
}

// A card takes no focus of its own: the click gives it to the scroll area
// around. Once the box opened from the card closes, the focus is back in the
// text the note belongs to, in the matn as in a commentary pane, with the card
// beside the text or under it.
TEST_F(ReaderViewTest, ANoteBoxOpenedFromACardGivesTheFocusBackToItsTextWhenItCloses)
{
    pinned(QStringLiteral("quenor"));
    const Passage& passage = library->matn[0];
    const TextPlace place{QStringLiteral("matn"), passage.volume, passage.page};
    ASSERT_TRUE(store->annotations()->addNote({QStringLiteral("passage"), passage.id}, passage.id, {0, 3},
                                              passage.text.left(3), QStringLiteral("في المتن"), place));
    // The first unit linked to the first passage; pinning quenor alone above leaves one commentary
    // pane to look for it in.
    const Commentary& unit = library->linked[1][0];
    ASSERT_TRUE(store->annotations()->addNote({QStringLiteral("unit"), unit.id}, passage.id, {0, 4}, unit.text.left(4),
                                              QStringLiteral("في الشرح"), place));
    for (const int width : {1200, 500}) {
        auto reader = makeReader({width, 700});
        reader->activateWindow();
        // Keyboard focus exists only in an active window, so the focus checks below would mean
        // nothing before this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(reader.get()));
        openPassage(passage);
        QList<EntryText*> entries{reader->matnBlock()->matn()};
        for (const CommentaryPane* pane : reader->findChildren<CommentaryPane*>())
            for (const CommentaryUnitRow* row : pane->rows())
                if (row->unitID() == unit.id)
                    entries.append(row->text());
        // Exactly the matn and one unit, in this order; the trace below tells them apart by
        // position.
        ASSERT_EQ(entries.size(), 2);
        for (EntryText* entry : entries) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(width).arg(entry == entries[0] ? "matn" : "unit").toStdString());
            // An entry may hold a hidden card for the place not in use at this width; the click
            // has to go to the one on show.
            NoteCard* card = nullptr;
            for (NoteCard* shown : entry->findChildren<NoteCard*>())
                if (shown->isVisibleTo(entry))
                    card = shown;
            ASSERT_NE(card, nullptr);
            QTest::mouseClick(card, Qt::LeftButton);
            settle();
            ASSERT_TRUE(reader->noteBox());
            // The focus must really have moved into the box first, otherwise finding it in the
            // text later would not show that it was given back.
            ASSERT_TRUE(reader->noteBox()->editor()->hasFocus());
            // Escape goes to the editor, as it would when typing, and has to close the box from
            // there and clear the draft.
            QTest::keyClick(reader->noteBox()->editor(), Qt::Key_Escape);
            settle();
            EXPECT_EQ(reader->state().noteDraft(), std::nullopt);
            const QWidget* focused = QApplication::focusWidget();
            EXPECT_EQ(focused, entry->textView()) << (focused ? focused->metaObject()->className() : "nothing");
        }
    }
}
