/*
 * Builds the real reader widget over the sample library and checks, from widget geometry and drawn
 * pixels, where captions, pane headers, the note editor, notes and paper colours end up. Each test
 * first sets the application-wide state it needs (language, layout direction, palette or stored
 * sources) and then builds a new reader, so the view is laid out under those settings. Queued
 * events are run before anything is measured, since sizes are not final until then. Rectangles
 * from different widgets are mapped into one common widget before they are compared.
 */
#include "reader/CommentaryPane.h"
#include "reader/CommentarySteps.h"
#include "reader/CommentaryUnitRow.h"
#include "reader/EntryText.h"
#include "reader/MatnBlock.h"
#include "reader/NoteBox.h"
#include "reader/PaneHeader.h"
#include "reader/PaneList.h"
#include "reader/ReaderView.h"
#include "reader/ReadingTextView.h"
#include "reader/Tone.h"
#include "state/AnnotationStore.h"
#include "state/AppAppearance.h"
#include "state/StudyStore.h"
#include "support/SampleLibraryStore.h"
#include "support/widgets/Ink.h"
#include "support/widgets/Screenshots.h"
#include "support/widgets/TextPlacement.h"
#include "views/ReferenceCaption.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

// The order matters: a reader with n panes takes the first n ids, so a one-pane reader shows
// "quenor", the pane the last test looks up by name.
const QStringList allPanes{QStringLiteral("quenor"), QStringLiteral("lumask"), QStringLiteral("brisken"),
                           QStringLiteral("orvatt")};

void settleChrome()
{
    // Handling one event can queue another, for instance a resize that asks for a new layout, so
    // the queue is run several times. The fixed count keeps a widget that goes on posting events
    // from hanging the test. Nothing here waits, so a timer that is not yet due does not fire.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

void setLanguage(AppLanguage language)
{
    // The language and the layout direction are separate global settings and must change together;
    // with only the first, Arabic wording would stand in a left-to-right layout.
    AppLanguages::setCurrent(language);
    QGuiApplication::setLayoutDirection(language == AppLanguage::arabic ? Qt::RightToLeft : Qt::LeftToRight);
}

// Selects words of the text and asks for a note on them, as the Edit menu does.
void annotate(ReadingTextView& text, int from, int to)
{
    // This cursor is separate from the view's own, so the selection has no effect on the view
    // until setTextCursor hands it over. The first position becomes the anchor and the second the
    // caret: 4 and 14 select the ten characters 4 to 13.
    QTextCursor words(text.document());
    words.setPosition(from);
    words.setPosition(to, QTextCursor::KeepAnchor);
    text.setTextCursor(words);
    text.setFocus();
    text.perform(ReadingCommand::annotate);
    // The editor's geometry is read right after this function returns, so pending layout work has
    // to finish here.
    settleChrome();
}

// Where the words between two positions stand in the text's viewport, from
// the text's own caret rectangles at each of their positions.
QRect wordsRect(const QTextEdit& text, int from, int to)
{
    // Starts as a null rectangle, which a union ignores, so the first caret rectangle is taken as
    // it is.
    QRect words;
    QTextCursor caret(text.document());
    // The end position is included because the caret there marks the far edge of the last
    // character: 4 to 14 gives eleven caret rectangles around ten characters. If the words wrap,
    // the union spans both lines.
    for (int position = from; position <= to; ++position) {
        caret.setPosition(position);
        words |= text.cursorRect(caret);
    }
    return words;
}

// The reader over the shipped sample library at a passage with a unit in
// every pane, whose sources keep their addresses (some web pages, some none).
class ReaderChrome : public SampleLibraryStore {
protected:
    void SetUp() override
    {
        SampleLibraryStore::SetUp();
        // Opening is asynchronous; waiting here means every test starts with the passage loaded.
        // The base set-up has to run first because the store is used here.
        QCoro::waitFor(store->open(qint64(4)));
    }

    void TearDown() override
    {
        // The language and direction outlive the fixture, so they are put back for whichever test
        // runs next in the same process.
        setLanguage(AppLanguage::english);
        SampleLibraryStore::TearDown();
    }

    std::unique_ptr<ReaderView> reader(int panes, QSize size)
    {
        // The pane list is written before the view is constructed from the same settings. Two
        // panes, for example, are stored as "quenor,lumask".
        defaults.setValue(PaneList::key, allPanes.mid(0, panes).join(QLatin1Char(',')));
        auto view = std::make_unique<ReaderView>(*store, defaults, ReaderFactories{});
        // Lets show() run the usual layout and make the children visible without opening a window
        // on the screen.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(size);
        view->show();
        settleChrome();
        return view;
    }

    void useLatinTitles()
    {
        // Works on a copy of the list and hands it back whole. The id inside each title keeps the
        // titles distinct, and their length gives narrow panes something to cut.
        QList<BookSource> sources = store->sources();
        for (BookSource& source : sources)
            source.title = QStringLiteral("The Commentary of %1 upon the Talvera Matn, in Two Volumes").arg(source.id);
        store->setSources(sources);
    }
};

} // namespace

// Captions and pane titles at every width and pane count, with Arabic and
// Latin titles, linked and not, in both languages: the volume:page is always
// whole, a title that does not fit is cut at its own end, a caption keeps to
// one line, and the buttons of a pane's header are never cut.
TEST_F(ReaderChrome, CaptionsAndPaneTitlesKeepTheirPlaceAndTheButtonsWhole)
{
    // Arabic titles must come first: useLatinTitles overwrites the titles in the store and nothing
    // restores them within the test. The loops build 2 × 2 × 3 × 4 = 48 readers.
    for (const bool latin : {false, true}) {
        if (latin)
            useLatinTitles();
        for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
            setLanguage(language);
            for (const int width : {900, 1280, 1600}) {
                for (int panes = 1; panes <= 4; ++panes) {
                    SCOPED_TRACE(testing::Message() << (latin ? "latin" : "arabic") << " titles, "
                                                    << (language == AppLanguage::arabic ? "ar" : "en") << ", "
                                                    << width << " px, " << panes << " panes");
                    const auto view = reader(panes, {width, 800});
                    bool linked = false;
                    bool unlinked = false;
                    for (const ReferenceCaption* caption : view->findChildren<ReferenceCaption*>()) {
                        // findChildren also returns captions that are hidden in this layout, whose
                        // geometry says nothing about what a reader sees.
                        if (!caption->isVisibleTo(view.get()))
                            continue;
                        (caption->isLink() ? linked : unlinked) = true;
                        const QString shown = caption->shownText();
                        // The citation is whatever follows the last space, so a text ending in "
                        // 2:45" gives "2:45". Requiring the shown text to end with a space and
                        // that word means any shortening happened before it.
                        const QString citation = caption->text().section(QLatin1Char(' '), -1);
                        EXPECT_TRUE(shown.endsWith(QLatin1Char(' ') + citation)) << shown.toStdString();
                        if (shown != caption->text()) {
                            EXPECT_TRUE(cutAtItsEnd(shown, caption->text())) << shown.toStdString();
                        }
                        EXPECT_EQ(caption->height(), caption->sizeHint().height()) << "one line";
                        // A widget's geometry is in its parent's coordinates, so it can be
                        // compared with the parent's own rectangle without mapping.
                        const QRect room = caption->parentWidget()->rect();
                        EXPECT_TRUE(room.contains(caption->geometry())) << "not cut by its row";
                        EXPECT_GE(caption->width(), caption->minimumSizeHint().width());
                    }
                    // Guards against a loop that passes because it met no captions. An unlinked
                    // caption is required only from two panes on.
                    EXPECT_TRUE(linked);
                    if (panes >= 2) {
                        EXPECT_TRUE(unlinked);
                    }

                    const QList<PaneHeader*> headers = view->findChildren<PaneHeader*>();
                    EXPECT_EQ(headers.size(), panes);
                    for (const PaneHeader* header : headers) {
                        // Qt reads a single ampersand in button text as a shortcut mark, so a
                        // literal one is stored doubled. "A && B" is turned back into "A & B"
                        // before it is compared with the title as shown.
                        const QString title = header->menuButton()->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
                        const QString shown = header->shownTitle();
                        if (shown != title) {
                            EXPECT_TRUE(cutAtItsEnd(shown, title)) << shown.toStdString();
                        }
                        QList<const QWidget*> parts{header->steps()->previous(), header->steps()->next(),
                                                    header->menuButton()};
                        // The unpin button and the tone dot are not present in every header, so
                        // they are checked only where they take up room.
                        if (!header->unpinButton()->isHidden())
                            parts.append(header->unpinButton());
                        if (header->toneDot())
                            parts.append(header->toneDot());
                        QList<QRect> placed;
                        for (const QWidget* part : parts) {
                            // Mapped to the header because a part may sit inside a nested widget,
                            // where its own position would not be comparable with the others.
                            const QRect rect(part->mapTo(header, QPoint()), part->size());
                            EXPECT_TRUE(header->rect().contains(rect)) << part->objectName().toStdString();
                            // Each part is compared with those placed before it, which covers
                            // every pair once.
                            for (const QRect& other : placed)
                                EXPECT_FALSE(rect.intersects(other)) << part->objectName().toStdString();
                            placed.append(rect);
                            // The menu button carries the title, which may be shortened, so it
                            // alone may be narrower than its size hint.
                            if (part != header->menuButton()) {
                                EXPECT_GE(part->width(), part->sizeHint().width()) << "whole";
                            }
                        }
                    }
                }
            }
        }
    }
}

// The note editor opens beside the words it is asked for, in the matn and in
// a pane, at every width and in both languages: inside the reader, clear of
// the words and next to them.
TEST_F(ReaderChrome, TheNoteEditorOpensBesideTheSelectedWords)
{
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        setLanguage(language);
        for (const int width : {900, 1280, 1600}) {
            const auto view = reader(2, {width, 800});
            // The matn's text comes first, followed by the first unit of each pane that has rows.
            // The size check below makes sure at least one pane is covered besides the matn.
            QList<ReadingTextView*> texts{view->matnBlock()->matn()->textView()};
            for (const CommentaryPane* pane : view->findChildren<CommentaryPane*>())
                if (!pane->rows().isEmpty())
                    texts.append(pane->rows().constFirst()->text()->textView());
            ASSERT_GE(texts.size(), 2);
            for (ReadingTextView* text : texts) {
                SCOPED_TRACE(testing::Message() << (language == AppLanguage::arabic ? "ar" : "en") << ", " << width
                                                << " px, " << text->parentWidget()->objectName().toStdString());
                annotate(*text, 4, 14);
                const NoteBox* box = view->noteBox();
                ASSERT_NE(box, nullptr);
                ASSERT_TRUE(box->anchor().has_value());
                // Measured after the editor has opened and events have settled, so the words and
                // the box are compared in the same final layout.
                const QRect chosen = wordsRect(*text, 4, 14);
                // Caret rectangles are relative to the text's viewport, not to the text widget, so
                // the mapping to the reader starts from the viewport.
                const QRect onReader(text->viewport()->mapTo(view.get(), chosen.topLeft()), chosen.size());
                const QRect placed = box->geometry();
                EXPECT_TRUE(view->rect().contains(placed));
                EXPECT_FALSE(placed.intersects(onReader));
                // Takes the distance on whichever side the box stands. With words ending at y 305
                // and a box starting at 310 the gap is 5; for a box above, it runs from the box's
                // bottom to the top of the words.
                const int gap = placed.top() > onReader.bottom() ? placed.top() - onReader.bottom()
                                                                 : onReader.top() - placed.bottom();
                EXPECT_LE(gap, 8) << "next to the words";
                // Closed before the next text is tried, so that the box found there belongs to the
                // new selection.
                view->noteBox()->close();
                settleChrome();
            }
        }
    }
}

// As drawn: the box over the reader, beside the words it is for, which stay in sight.
TEST_F(ReaderChrome, NoteEditorScreenshots)
{
    const QSize size(1280, 800);
    // Filled by the builder below, one pair of words and box per screenshot, in the order the
    // shots are taken. Both lists are asserted to hold four entries before they are read by the
    // same index.
    QList<std::pair<QRect, QRect>> placed;
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("note-editor-anchored"), [&] {
        auto view = reader(2, size);
        const CommentaryPane* pane = view->findChildren<CommentaryPane*>().constFirst();
        ReadingTextView* text = pane->rows().constFirst()->text()->textView();
        annotate(*text, 20, 34);
        const QRect words = wordsRect(*text, 20, 34);
        // A fatal assertion cannot be used in a lambda that returns a value. A missing box is
        // recorded here and leaves the list short, which the size check then reports.
        EXPECT_TRUE(view->noteBox());
        if (view->noteBox())
            placed.append({QRect(text->viewport()->mapTo(view.get(), words.topLeft()), words.size()),
                           view->noteBox()->geometry()});
        return std::unique_ptr<QWidget>(view.release());
    }, size);
    ASSERT_EQ(shots.size(), 4);
    ASSERT_EQ(placed.size(), 4);
    for (qsizetype i = 0; i < shots.size(); ++i) {
        const Screenshot& shot = shots[i];
        // Both rectangles are in the view's logical pixels while the image is in device pixels, so
        // the crop is scaled: at a ratio of 2, words at (300, 200) are cut out from (600, 400).
        const auto& [words, box] = placed[i];
        SCOPED_TRACE(shot.suffix().toStdString());
        EXPECT_TRUE(QRect(QPoint(), size).contains(box));
        EXPECT_FALSE(box.intersects(words));
        // The words are drawn, not hidden under the box, and the box is not the pane's paper.
        const QImage drawn = shot.image.copy(QRect(words.topLeft() * shot.image.devicePixelRatio(),
                                                   words.size() * shot.image.devicePixelRatio()));
        EXPECT_TRUE(inkColumns(drawn).has_value());
        EXPECT_NE(pixelAt(shot.image, box.center()).rgb(), Tones::paperA.resolve(shot.dark).rgb());
    }
}

// Library and user text stands by its own script in either interface (an
// Arabic note or editorial note at the right, an English note at the left);
// the matn's reference, a line of the interface, keeps to the interface's
// leading side also without a web address.
TEST_F(ReaderChrome, ContentStandsByItsScriptAndTheReferenceByTheInterface)
{
    QList<BookSource> sources = store->sources();
    for (BookSource& source : sources)
        if (source.id == QStringLiteral("matn"))
            source.url.reset();
    store->setSources(sources);
    // Opened after the matn's address has been removed, so the passage is loaded with the changed
    // sources in place. It replaces the passage opened in the set-up.
    QCoro::waitFor(store->open(qint64(1)));
    const Passage passage = *store->passage();
    // Without an editorial note in this passage, the alignment check on it further down would have
    // nothing to measure.
    ASSERT_FALSE(passage.editorialNote.isEmpty());
    const AnnotationTarget matn{QStringLiteral("passage"), passage.id};
    const TextPlace place{QStringLiteral("matn"), passage.volume, passage.page};
    // The range is a start and a length, and the quoted words are cut from the same place: {0, 8}
    // goes with the first eight characters, {20, 6} with six from position 20. The two ranges do
    // not overlap.
    ASSERT_TRUE(store->annotations()->addNote(matn, passage.id, {0, 8}, passage.text.left(8),
                                              QStringLiteral("حاشية على أول المتن"), place));
    ASSERT_TRUE(store->annotations()->addNote(matn, passage.id, {20, 6}, passage.text.mid(20, 6),
                                              QStringLiteral("A gloss in English"), place));

    for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        SCOPED_TRACE(language == AppLanguage::arabic ? "arabic interface" : "english interface");
        setLanguage(language);
        const auto view = reader(1, {1280, 800});
        MatnBlock* block = view->matnBlock();
        // The notes are looked for in the margin, so the layout must be one that shows it.
        ASSERT_TRUE(block->matn()->isMarginShown());

        for (QLabel* text : block->matn()->margin()->findChildren<QLabel*>(QStringLiteral("noteText"))) {
            SCOPED_TRACE(text->text().toStdString());
            const auto ink = inkColumns(*text);
            ASSERT_TRUE(ink);
            // The expected side follows the note's own script and not the interface language. In a
            // label 300 pixels wide, Arabic ink must start beyond column 100 and English ink must
            // end before column 200.
            if (text->text().isRightToLeft()) {
                EXPECT_GT(ink->first, text->width() / 3);
            } else {
                EXPECT_LT(ink->second, text->width() * 2 / 3);
            }
        }

        auto* note = block->editorialNote()->findChild<QLabel*>();
        ASSERT_TRUE(note);
        const auto noteInk = inkColumns(*note);
        ASSERT_TRUE(noteInk);
        // Only the right end is tested, so a note long enough to fill its lines passes too. In a
        // label 400 pixels wide the last inked column must lie beyond 392.
        EXPECT_GT(noteInk->second, note->width() - 8) << "an Arabic note ends at the right";

        QWidget* reference = block->reference();
        ASSERT_TRUE(reference);
        const auto ink = inkColumns(*reference);
        ASSERT_TRUE(ink);
        // The ink is measured inside the reference and then mapped to the content, because the
        // label's own extent does not tell on which side of the block the words stand.
        const int left = reference->mapTo(block->content(), QPoint(ink->first, 0)).x();
        const int right = reference->mapTo(block->content(), QPoint(ink->second, 0)).x();
        if (language == AppLanguage::arabic) {
            EXPECT_GT(left, block->content()->width() / 2);
        } else {
            EXPECT_LT(right, block->content()->width() / 2);
        }
    }
}

// In the narrow layout the papers reach the window's edge, under the place
// kept for the scroll bar, in both appearances.
TEST_F(ReaderChrome, NarrowPapersReachTheScrollBarStrip)
{
    for (const bool dark : {false, true}) {
        // Set before the reader is built, so that it is created and drawn under the palette being
        // tested.
        QApplication::setPalette(dark ? AppAppearances::darkPalette() : AppAppearances::lightPalette());
        // Tall enough that nothing scrolls: the bar is not drawn over its strip.
        const auto view = reader(1, {600, 2400});
        ASSERT_TRUE(view->column());
        const QScrollBar* bar = view->column()->verticalScrollBar();
        // A maximum of 0 means everything fits, which the pixel samples below depend on.
        ASSERT_EQ(bar->maximum(), 0);
        const QImage drawn = view->grab().toImage();
        const qreal ratio = drawn.devicePixelRatio();
        // The middle of the scroll bar's width, in view coordinates; both colour samples are taken
        // in this column.
        const int x = bar->mapTo(view.get(), QPoint(bar->width() / 2, 0)).x();
        const MatnBlock* block = view->matnBlock();
        const int matnY = block->mapTo(view.get(), QPoint(0, block->height() / 2)).y();
        EXPECT_EQ(drawn.pixelColor(QPoint(x, matnY) * ratio).rgb(), Tones::matnPaper.resolve(dark).rgb());
        const QWidget* pane = view->column()->widget()->findChild<QWidget*>(QStringLiteral("pane-quenor"));
        ASSERT_TRUE(pane);
        // Four pixels above the pane's end or the window's end, whichever comes first, so the
        // sample stays inside both. With a window 2400 high and a pane ending at 1800, it is taken
        // at 1796.
        const int paneBottom = std::min(view->height() - 4, pane->mapTo(view.get(), QPoint(0, pane->height() - 4)).y());
        EXPECT_EQ(drawn.pixelColor(QPoint(x, paneBottom) * ratio).rgb(), Tones::paperA.resolve(dark).rgb());
    }
    // The palette belongs to the whole application, so the light one is put back for later tests.
    QApplication::setPalette(AppAppearances::lightPalette());
}
