/*
 * Shows texts in a ReadingTextView and checks what reaches its document, its pixels and the
 * clipboard. Small helpers build the inputs: a commentary that quotes the passage, marks as offset
 * ranges, and one common font style. A test hands these to setInputs, then reads the character
 * formats back by position or grabs the widget as an image and looks for a colour. Palette and
 * layout direction belong to the whole application, so scope objects change them for one test and
 * restore them. The span cache and the clipboard are shared too, so cache checks compare counts
 * with a starting value.
 */
#include "reader/CommentarySource.h"
#include "reader/ReadingTextView.h"
#include "state/AppAppearance.h"
#include "support/widgets/Screenshots.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QUuid>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString passageText = QStringLiteral("الصلاة واجبة على كل مسلم بالغ عاقل");
const QString commentaryText =
    QStringLiteral("قال المصنف الصلاة واجبة على كل مسلم وهذا ظاهر في الباب، والمراد بالمسلم من بلغ وعقل");
// These words open the passage and also stand in the commentary, where they begin at offset 11 and
// run for 24 characters, so the quoted range is 11 up to but not including 35.
const QString quotedText = QStringLiteral("الصلاة واجبة على كل مسلم");

// Offsets count UTF-16 units, the same units as document positions. If the part does not occur,
// indexOf gives -1 and the range starts there, so a part has to be copied exactly from the text;
// if it occurs twice, the first place counts.
TextRange rangeIn(const QString& text, const QString& part) { return TextRange{text.indexOf(part), part.size()}; }

// Each mark gets a fresh id, so two marks on one range are still two different marks.
AnnotationMark markAt(bool isNote, TextRange range)
{
    return AnnotationMark{QUuid::createUuid(), isNote, range, QString(), QString()};
}

// The passage goes in as the second value, and the wording it shares with the commentary is what
// gets coloured as quoted. Marks keep the order of the list, which matters where they overlap.
ReadingTextInputs commentaryInputs(QList<AnnotationMark> marks = {})
{
    return ReadingTextInputs{commentaryText, passageText, QStringLiteral("quenor"), false, {}, std::move(marks)};
}

// 23 is the font's pixel size and 10 the distance added between lines.
const ReadingTextStyle amiri{QStringLiteral("Amiri"), 23, 10};

// Sets the application's palette for one test and puts the old one back. Shown
// widgets learn of it through posted events.
class PaletteScope {
public:
    // The old palette is saved in the initialiser, before the body replaces it. Declare the scope
    // ahead of the views it should affect, so that they are destroyed first and the restored
    // palette does not reach them.
    explicit PaletteScope(const QPalette& palette) : m_before(QApplication::palette())
    {
        QApplication::setPalette(palette);
        QApplication::processEvents();
    }
    ~PaletteScope()
    {
        QApplication::setPalette(m_before);
        QApplication::processEvents();
    }

private:
    QPalette m_before;
};

// Keeps the application's layout direction and puts it back when the test's block ends, so a later
// test does not inherit a mirrored interface.
class DirectionScope {
public:
    explicit DirectionScope(Qt::LayoutDirection direction) : m_before(QGuiApplication::layoutDirection())
    {
        QGuiApplication::setLayoutDirection(direction);
    }
    ~DirectionScope() { QGuiApplication::setLayoutDirection(m_before); }

private:
    Qt::LayoutDirection m_before;
};

// Finds the format by walking the fragments of the block that holds the position. A fragment
// covers its start up to but not including its end, so one at 11 of length 24 answers for 11 to
// 34. The place between two blocks belongs to no fragment and gives an empty format.
QTextCharFormat formatAt(QTextDocument* document, int position)
{
    const QTextBlock block = document->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() <= position && position < fragment.position() + fragment.length())
            return fragment.charFormat();
    }
    return {};
}

// These characters end a block in the document, so they have no fragment and no format to compare.
bool isSeparator(QChar c) { return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator; }

// The first pixel of the image within a distance of the colour, scanning rows.
std::optional<QPoint> findColour(const QImage& image, const QColor& colour, int tolerance, QRect area = {})
{
    // A default QRect is null and stands for the whole image. A given area is not clipped, so it
    // has to lie within the image.
    if (area.isNull())
        area = image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel is compared by itself and alpha is left out. With a tolerance of 8, a
            // red of 100 matches 92 to 108, which leaves room for blending at the edges of glyphs.
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                return QPoint(x, y);
        }
    return std::nullopt;
}

} // namespace

TEST(ReadingTextView, ColoursTheMatnAndTheQuotedWording)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        PaletteScope scope(dark ? AppAppearances::darkPalette() : AppAppearances::lightPalette());
        ReadingTextView matn;
        matn.setInputs({passageText, std::nullopt, QStringLiteral("matn"), true, {}, {}}, amiri);
        const QColor red = dark ? QColor(0xFF, 0x8F, 0x85) : QColor(0xA3, 0x20, 0x1C);
        // The first, middle and last characters stand for the whole text: 0, 17 and 33 for its 34
        // characters. Position 34 would be the document's closing separator, which has no format.
        for (int position : {0, int(passageText.size()) / 2, int(passageText.size()) - 1})
            EXPECT_EQ(formatAt(matn.document(), position).foreground().color(), red);

        ReadingTextView unit;
        unit.setInputs(commentaryInputs(), amiri);
        const TextRange range = rangeIn(commentaryText, quotedText);
        const QTextCharFormat inside = formatAt(unit.document(), int(range.start));
        // rgb() leaves alpha out, so the hue and the faint tint of the background are checked
        // separately.
        EXPECT_EQ(inside.foreground().color().rgb(), red.rgb());
        EXPECT_NEAR(inside.background().color().alphaF(), 0.09, 0.01);
        EXPECT_EQ(inside.fontWeight(), QFont::Bold);
        // The quotation ends before 35, which is a space. One further, at 36, is the first letter
        // of the next word, where the plain text colour and weight must be back.
        const QTextCharFormat outside = formatAt(unit.document(), int(range.end()) + 1);
        EXPECT_EQ(outside.foreground().color(), QApplication::palette().color(QPalette::Text));
        EXPECT_EQ(outside.fontWeight(), QFont::Normal);
        EXPECT_EQ(outside.background().style(), Qt::NoBrush);
    }
}

TEST(ReadingTextView, LaterHighlightBackgroundWinsOverANote)
{
    // The note covers 36 to 44 and the highlight 41 to 47, so they share one word, 41 to 44.
    // Reading at 36 gives the note alone and reading at 41 gives both.
    const TextRange note = rangeIn(commentaryText, QStringLiteral("وهذا ظاهر"));
    const TextRange highlight = rangeIn(commentaryText, QStringLiteral("ظاهر في"));
    ReadingTextView view;
    view.setInputs(commentaryInputs({markAt(true, note), markAt(false, highlight)}), amiri);
    const QColor onlyNote = formatAt(view.document(), int(note.start)).background().color();
    const QColor both = formatAt(view.document(), int(highlight.start)).background().color();
    // The expected tones are the light ones and no palette is set here, so the application must be
    // in its light appearance when this test runs.
    EXPECT_EQ(onlyNote.rgb(), Tones::note.resolve(false).rgb());
    EXPECT_NEAR(onlyNote.alphaF(), 0.14, 0.01);
    EXPECT_EQ(both.rgb(), Tones::highlight.resolve(false).rgb());
    EXPECT_NEAR(both.alphaF(), 0.8, 0.01);
}

TEST(ReadingTextView, DrawsTheNoteUnderlineUnderALaterHighlight)
{
    const TextRange note = rangeIn(commentaryText, QStringLiteral("وهذا ظاهر"));
    PaletteScope scope(AppAppearances::lightPalette());
    ReadingTextView view;
    // Both marks cover the same words and the highlight comes last, so it takes the background.
    // The note can then be seen by its underline alone.
    view.setInputs(commentaryInputs({markAt(true, note), markAt(false, note)}), amiri);
    // The view gets the full height its text needs at this width, so the grabbed image holds every
    // line.
    view.resize(900, view.heightForWidth(900));
    const QImage image = view.grab().toImage();
    // The underline is a solid 2-pixel stroke of the note colour under the words.
    const QRect cursorStart = view.cursorRect([&] {
        QTextCursor c(view.document());
        c.setPosition(int(note.start) + 1);
        return c;
    }());
    // The search is limited to the line of the noted words and 12 pixels beneath it, because the
    // stroke lies below the letters. The cursor rectangle is in viewport coordinates, which fit
    // the image since the view has no frame.
    const std::optional<QPoint> stroke = findColour(image, Tones::note.resolve(false), 8,
                                                    QRect(0, cursorStart.top(), image.width(), cursorStart.height() + 12));
    ASSERT_TRUE(stroke.has_value());
    // Rows are scanned from the top, so the hit lies in the stroke's upper row and the pixel under
    // it must have the same colour. A stroke one pixel thick would fail here.
    EXPECT_EQ(image.pixelColor(stroke->x(), stroke->y() + 1).rgb(), image.pixelColor(*stroke).rgb());
}

TEST(ReadingTextView, KeepsEveryRangeOfTheOriginalAndCopiesItsWording)
{
    // Harakat, a character outside the basic plane, a no-break space and "\r\n".
    const QString text = QStringLiteral("بِسْمِ اللَّهِ ") + QString::fromUcs4(U"\U0001D538") +
                         QStringLiteral(" الرَّحْمَنِ\u00A0الرَّحِيمِ\r\nالْحَمْدُ لِلَّهِ\nرَبِّ الْعَالَمِينَ");
    // The note crosses the no-break space and the "\r\n", so its range runs from one block into
    // another.
    const TextRange note = rangeIn(text, QStringLiteral("الرَّحْمَنِ\u00A0الرَّحِيمِ\r\nالْحَمْدُ"));
    const TextRange highlight = rangeIn(text, QStringLiteral("رَبِّ"));
    // Guards against a part that was not found, which would start at -1 and make the range checks
    // below meaningless.
    ASSERT_GT(note.start, 0);
    ReadingTextView view;
    view.setInputs({text, std::nullopt, QStringLiteral("quenor"), false, {}, {markAt(true, note), markAt(false, highlight)}},
                   amiri);

    QTextDocument* document = view.document();
    // A QTextDocument counts one closing separator beyond its text. Equality therefore means that
    // "\r\n" still takes two positions and the character outside the basic plane its two units, so
    // offsets in the text and in the document agree everywhere.
    ASSERT_EQ(document->characterCount(), text.size() + 1);
    for (int i = 0; i < text.size(); ++i) {
        if (isSeparator(text.at(i)))
            continue;
        SCOPED_TRACE(i);
        const QColor background = formatAt(document, i).background().color();
        const bool inNote = note.start <= i && i < note.end();
        const bool inHighlight = highlight.start <= i && i < highlight.end();
        // The two marks do not overlap here, so each position has one expected background: the
        // highlight's, the note's or none.
        if (inHighlight)
            EXPECT_EQ(background.rgb(), Tones::highlight.resolve(false).rgb());
        else if (inNote)
            EXPECT_EQ(background.rgb(), Tones::note.resolve(false).rgb());
        else
            EXPECT_EQ(formatAt(document, i).background().style(), Qt::NoBrush);
    }

    QTextCursor selection(document);
    selection.setPosition(int(note.start));
    selection.setPosition(int(note.end()), QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
    EXPECT_EQ(view.selectedRange(), note);
    view.copy();
    // Qt's own plain text turns a no-break space into an ordinary one and gives "\n" for a block
    // break. Equality thus needs the copied words to be those of the input text, cut by the same
    // offsets.
    EXPECT_EQ(QApplication::clipboard()->text(), text.mid(note.start, note.length));

    // Select all and copy from the keyboard, as a user would.
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), text);
}

TEST(ReadingTextView, FallsBackToTheSystemFontAtTheSamePixelSize)
{
    // The test means nothing on a machine that has this family, so it stops at once there.
    ASSERT_FALSE(QFontDatabase::hasFamily(QStringLiteral("No Such Reading Font")));
    ReadingTextView view;
    view.setInputs(commentaryInputs(), {QStringLiteral("No Such Reading Font"), 27, 4});
    const QFont system = QApplication::font();
    const TextRange quote = rangeIn(commentaryText, quotedText);
    // Position 0 is plain text and the quotation is where bold is asked for, so both ways of
    // choosing a font have to fall back.
    for (int position : {0, int(quote.start)}) {
        const QFont font = formatAt(view.document(), position).font();
        EXPECT_EQ(font.family(), system.family());
        EXPECT_EQ(font.pixelSize(), 27);
    }
    // Bold only where the family has a bold face of its own.
    const bool systemHasBold = ReadingDocument::boldFont(system).weight() == QFont::Bold;
    EXPECT_EQ(formatAt(view.document(), int(quote.start)).fontWeight(), systemHasBold ? QFont::Bold : QFont::Normal);

    // The other side of the rule: Amiri has a bold face, so it must be used. The font has to be
    // available to the test program for this to hold.
    const QFont amiriBold = ReadingDocument::boldFont(ReadingDocument::regularFont(QStringLiteral("Amiri"), 23));
    EXPECT_EQ(amiriBold.family(), QStringLiteral("Amiri"));
    EXPECT_EQ(amiriBold.weight(), QFont::Bold);
}

TEST(ReadingTextView, BlocksRunRightToLeftWithTheLineSpacing)
{
    ReadingTextView view;
    view.setInputs({QStringLiteral("سطر أول\nسطر ثان"), std::nullopt, std::nullopt, false, {}, {}}, amiri);
    // Qt's default margin would move the text in from the edges and add to the height.
    EXPECT_EQ(view.document()->documentMargin(), 0);
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        EXPECT_EQ(block.blockFormat().layoutDirection(), Qt::RightToLeft);
        // In a right-to-left block Qt mirrors a plain AlignRight to the left. AlignAbsolute keeps
        // it on the right whatever the direction.
        EXPECT_EQ(block.blockFormat().alignment(), Qt::AlignRight | Qt::AlignAbsolute);
        EXPECT_EQ(block.blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
        EXPECT_EQ(block.blockFormat().lineHeight(), 10);
    }
}

TEST(ReadingTextView, StartsAtTheRightEdgeInBothApplicationDirections)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction);
        DirectionScope scope(direction);
        ReadingTextView view;
        view.setInputs(commentaryInputs(), amiri);
        // The view is far wider than a usual column, so a line that began at the wrong edge would
        // show up clearly in the cursor positions.
        view.resize(2000, view.heightForWidth(2000));
        view.show();
        QTextCursor start(view.document());
        start.setPosition(0);
        // The caret before the first character may lie up to 3 pixels from the right edge; the end
        // of the text must then be further left.
        EXPECT_GE(view.cursorRect(start).center().x(), view.viewport()->width() - 3);
        QTextCursor end(view.document());
        end.movePosition(QTextCursor::End);
        EXPECT_GT(view.cursorRect(end).center().x(), 200);
        EXPECT_LT(view.cursorRect(end).center().x(), view.cursorRect(start).center().x());
    }
}

// A layout asks for the height at the width it then gives: the text is laid
// out once for both. A width asked for and not given is not left on screen.
TEST(ReadingTextView, LaysOutEachWidthOnceAndNeverShowsAWidthItWasNotGiven)
{
    ReadingTextView view;
    view.setInputs(commentaryInputs(), amiri);
    view.resize(700, 400);
    view.show();
    QCoreApplication::processEvents();
    // This is the width the view was really given. The measurements below use other widths and
    // must leave this one in place.
    const qreal shownWidth = view.document()->textWidth();
    const int narrow = view.heightForWidth(220);
    EXPECT_GT(narrow, view.heightForWidth(700));
    EXPECT_EQ(narrow, view.heightForWidth(220));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.document()->textWidth(), shownWidth) << "put back by the next turn of the loop";
    // No events are processed between this measurement and the grab, so painting itself has to put
    // the shown width back.
    view.heightForWidth(300);
    const QImage painted = view.grab().toImage();
    EXPECT_EQ(view.document()->textWidth(), shownWidth) << "put back before painting";
    view.resize(700, 400);
    EXPECT_EQ(view.grab().toImage(), painted);

    // The layout's update signal serves as a counter of layout passes. The spy is made after the
    // earlier measurements, so its count starts at 0.
    QSignalSpy layouts(view.document()->documentLayout(), &QAbstractTextDocumentLayout::update);
    // 260 has not been measured before, so asking lays the text out once. The resize to the same
    // width then finds that layout in place and adds nothing.
    const int height = view.heightForWidth(260);
    EXPECT_EQ(layouts.count(), 1);
    view.resize(260, height);
    EXPECT_EQ(layouts.count(), 1) << "laid out once, when its height was asked";
    EXPECT_EQ(height, int(std::ceil(view.document()->size().height())));
    // The height for 220 is known from above, but the document has since been laid out at 260.
    // Giving the view 220 therefore costs one more pass, and the remembered height must still fit.
    view.resize(220, narrow);
    EXPECT_EQ(layouts.count(), 2) << "a width measured before: laid out as it is given";
    EXPECT_EQ(narrow, int(std::ceil(view.document()->size().height())));
}

TEST(ReadingTextView, NeverScrollsItselfInsideAScrollArea)
{
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new ReadingTextView;
    // The view has no parent yet. Adding it to the layout gives it to the content widget, which
    // the scroll area takes over in setWidget, so they are all destroyed with the area.
    view->setInputs(commentaryInputs({markAt(true, rangeIn(commentaryText, QStringLiteral("ظاهر")))}), amiri);
    layout->addWidget(view);
    // The stretch takes up spare height, so the view is not made taller than its text merely to
    // fill the area.
    layout->addStretch();
    area.setWidget(content);
    area.show();
    for (int width = 200; width <= 1200; width += 50) {
        SCOPED_TRACE(width);
        area.resize(width, 300);
        // The resize posts layout requests. They must be delivered before the view's height means
        // anything for the new width.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        // A maximum of 0 means that the view has nothing to scroll, so the surrounding area does
        // all the scrolling.
        EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
        EXPECT_GE(view->height(), view->document()->size().height());
    }
}

TEST(ReadingTextView, RebuildsOnlyWhatChanged)
{
    ReadingTextInputs inputs = commentaryInputs({markAt(false, {0, 3})});
    inputs.text += QStringLiteral(" ") + QUuid::createUuid().toString(); // not cached by another test
    ReadingSpanCache& cache = ReadingSpanCache::shared();
    ReadingTextView view;
    view.show(); // a widget never shown does not follow the application's palette
    // The cache is shared by all views in the program, so the test counts builds from here instead
    // of expecting a fixed total.
    const qint64 before = cache.builds();
    view.setInputs(inputs, amiri);
    EXPECT_EQ(cache.builds(), before + 1);

    QTextCursor selection(view.document());
    selection.setPosition(4);
    selection.setPosition(9, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
    QTextDocument* shown = view.document();
    view.setInputs(inputs, amiri);
    // The same document object and the same selection show that equal inputs are recognised and
    // nothing is set again.
    EXPECT_EQ(view.document(), shown);
    EXPECT_EQ(view.selectedRange(), TextRange::between(4, 9));

    // Another view of the same text finds its spans.
    ReadingTextView twin;
    twin.setInputs(inputs, amiri);
    EXPECT_EQ(cache.builds(), before + 1);

    // Size, spacing and appearance set the kept spans again.
    view.setInputs(inputs, {amiri.fontName, 30, amiri.lineSpacing});
    view.setInputs(inputs, {amiri.fontName, 30, 2});
    {
        // The view is alive on both sides of this block, so it follows the change to dark and then
        // back. Position 1 lies in the first mark, which covers 0 to 2, and must take the dark
        // highlight tone meanwhile.
        PaletteScope dark(AppAppearances::darkPalette());
        EXPECT_EQ(formatAt(view.document(), 1).background().color().rgb(), Tones::highlight.resolve(true).rgb());
    }
    EXPECT_EQ(cache.builds(), before + 1);
    EXPECT_EQ(formatAt(view.document(), 1).font().pixelSize(), 30);
    EXPECT_EQ(view.document()->begin().blockFormat().lineHeight(), 2);
    EXPECT_EQ(view.selectedRange(), TextRange::between(4, 9));

    // A new mark is a new colouring.
    inputs.marks.append(markAt(true, {10, 4}));
    // This call also returns to the first style, yet the count goes up by one, for the new mark.
    // The selection stays because the words at 4 to 8 are the same.
    view.setInputs(inputs, amiri);
    EXPECT_EQ(cache.builds(), before + 2);
    EXPECT_EQ(view.selectedRange(), TextRange::between(4, 9));

    // A new text drops the selection.
    inputs.text = passageText;
    // With other words in the view, the offsets 4 to 9 would select something the reader did not
    // choose.
    view.setInputs(inputs, amiri);
    EXPECT_TRUE(view.selectedRange().isEmpty());
}

TEST(ReadingTextView, IsReadOnlyFramelessAndTransparent)
{
    ReadingTextView view;
    view.setInputs(commentaryInputs(), amiri);
    EXPECT_TRUE(view.isReadOnly());
    EXPECT_EQ(view.textInteractionFlags(), Qt::TextSelectableByMouse) << "no caret to move by keyboard";
    EXPECT_EQ(view.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The viewport paints no background of its own, so the paper of the widget behind it shows
    // through.
    EXPECT_FALSE(view.viewport()->autoFillBackground());

    view.setFocus();
    QTest::keyClicks(&view, QStringLiteral("abc"));
    EXPECT_EQ(view.document()->characterCount(), commentaryText.size() + 1);
}

// A click gives the text the focus for its keys, but draws no caret: there
// is nothing to type in it.
TEST(ReadingTextView, AClickLeavesNoBlinkingCaret)
{
    QWidget window;
    auto* view = new ReadingTextView(&window);
    view->setInputs(commentaryInputs(), amiri);
    // The height is asked for at the same width the view is given, so the whole text is visible.
    view->setGeometry(0, 0, 500, view->heightForWidth(500));
    window.resize(500, view->height());
    window.show();
    // The click can give the view focus only in a window that is on screen, so the test waits for
    // that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage before = view->viewport()->grab().toImage();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(250, 12));
    ASSERT_TRUE(view->hasFocus());
    EXPECT_TRUE(view->selectedRange().isEmpty());
    // A caret or a selection would change some pixels, so comparing the whole viewport before and
    // after the click finds either.
    EXPECT_EQ(view->viewport()->grab().toImage(), before);

    // The keys that need no caret still work.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->selectedRange(), TextRange::between(0, commentaryText.size()));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(QApplication::clipboard()->text().isEmpty());
}

// The matn on its paper above a commentary unit with a quotation, a note and a
// highlight on its own paper.
TEST(ReadingTextView, Screenshots)
{
    const TextRange note = rangeIn(commentaryText, QStringLiteral("وهذا ظاهر"));
    const TextRange highlight = rangeIn(commentaryText, QStringLiteral("والمراد بالمسلم"));
    // The page is built inside the function, so its colours are resolved from the palette in force
    // when it runs.
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("reading-text"), [&] {
        auto page = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(page.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        const auto addPane = [&](const QString& sourceID, const ReadingTextInputs& inputs, double size) {
            auto* pane = new QWidget;
            pane->setAutoFillBackground(true);
            QPalette palette = pane->palette();
            // The pane fills itself with its Window colour and the text view on top is
            // transparent, so this choice decides the paper seen around and behind the words.
            palette.setColor(QPalette::Window, sourceID == QLatin1String("matn")
                                                   ? Tones::matnPaper.resolve(palette)
                                                   : CommentarySource::paper(sourceID, palette));
            pane->setPalette(palette);
            auto* paneLayout = new QVBoxLayout(pane);
            paneLayout->setContentsMargins(16, 12, 16, 12);
            auto* view = new ReadingTextView;
            view->setInputs(inputs, {QStringLiteral("Amiri"), size, 10});
            paneLayout->addWidget(view);
            layout->addWidget(pane);
        };
        addPane(QStringLiteral("matn"), {passageText, std::nullopt, QStringLiteral("matn"), true, {}, {}}, 30);
        addPane(QStringLiteral("quenor"), commentaryInputs({markAt(true, note), markAt(false, highlight)}), 23);
        layout->addStretch();
        return page;
    }, QSize(520, 360));

    ASSERT_EQ(shots.size(), 4);
    for (const Screenshot& shot : shots) {
        SCOPED_TRACE(shot.suffix().toStdString());
        // Both sample points have x = 4, inside the panes' 16-pixel side margin, so no glyph can
        // cover them. Row 120 must fall in the lower pane, so changes to size or margins may move
        // it.
        EXPECT_EQ(pixelAt(shot.image, {4, 4}).rgb(), Tones::matnPaper.resolve(shot.dark).rgb());
        EXPECT_EQ(pixelAt(shot.image, {4, 120}).rgb(), Tones::paperA.resolve(shot.dark).rgb());
        EXPECT_TRUE(findColour(shot.image, Tones::matnRed.resolve(shot.dark), 6, QRect(0, 0, 520, 60)).has_value());
        // Rows 80 to 139 belong to the commentary, so red found there comes from the quotation and
        // not from the matn above.
        EXPECT_TRUE(findColour(shot.image, Tones::matnRed.resolve(shot.dark), 6, QRect(0, 80, 520, 60)).has_value());
        EXPECT_TRUE(findColour(shot.image, Tones::note.resolve(shot.dark), 6, QRect(0, 80, 520, 200)).has_value());
    }
}
