#include "RandomReader.h"

#include "app/ReaderChatPanel.h"
#include "chat/StudyChatStore.h"
#include <QDialog>
#include "reader/CommentaryPane.h"
#include "reader/CommentarySteps.h"
#include "reader/CommentaryUnitRow.h"
#include "reader/EntryText.h"
#include "reader/MatnBlock.h"
#include "reader/PaneHeader.h"
#include "reader/Tone.h"
#include "support/widgets/Screenshots.h"
#include "support/widgets/TextPlacement.h"
#include "views/ElidedButton.h"
#include "views/ReferenceCaption.h"

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

#include <cmath>

namespace {

using readerRuns::settle;


// A one-line text as its widget shows it: whole, or its beginning and "…".
void expectWholeOrShortened(const QString& shown, const QString& whole, const std::string& where)
{
    if (shown != whole) {
        EXPECT_TRUE(cutAtItsEnd(shown, whole)) << where << ": \"" << shown.toStdString() << "\" is not \""
                                               << whole.toStdString() << "\" shortened at its end";
    }
}

bool inside(const QWidget& part, const QWidget& holder)
{
    return holder.rect().contains(QRect(part.mapTo(&holder, QPoint(0, 0)), part.size()));
}

// The ink of every line of a wrapped text laid out anew at the label's width,
// in its font and direction: every line inside the label, no word broken.
void expectWrappedWhole(const QLabel& label, const std::string& where)
{
    const QRect room = label.contentsRect();
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(label.layoutDirection());
    // Set as the label sets its lines: a leading alignment is mirrored in a
    // right-to-left layout.
    option.setAlignment(label.alignment());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        line.setPosition({0, height});
        height += line.height();
        const int start = line.textStart();
        EXPECT_TRUE(start == 0 || label.text().at(start - 1).isSpace())
            << where << ": a word is broken at " << start;
    }
    layout.endLayout();
    EXPECT_LE(std::floor(height), room.height()) << where << ": lines are cut off";
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        for (const QGlyphRun& run : layout.glyphRuns(line.textStart(), line.textLength())) {
            const QRectF ink = run.boundingRect();
            EXPECT_GE(ink.left(), -0.5) << where << ": line " << i << " runs past the label's left edge";
            EXPECT_LE(ink.right(), room.width() + 0.5) << where << ": line " << i << " runs past its right edge";
        }
    }
}

// A button shows its title whole or shortened at its end, inside the holder.
void expectButtonWhole(const QPushButton& button, const QWidget& holder, const std::string& where)
{
    const auto* elided = qobject_cast<const ElidedButton*>(&button);
    const QString shown = elided ? elided->shownText() : button.text();
    expectWholeOrShortened(shown, button.text(), where + " button");
    if (shown != button.text()) {
        EXPECT_GE(shownLetters(shown), 3) << where << ": the button shows too little";
    }
    // The room the style gives the label inside the button's frame.
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = shown;
    const QRect label = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    EXPECT_LE(QFontMetrics(button.font()).horizontalAdvance(shown), label.width())
        << where << ": \"" << shown.toStdString() << "\" is cut";
    EXPECT_TRUE(inside(button, holder)) << where << ": " << button.objectName().toStdString() << " is cut";
}

// The header over a pane: each button whole and apart, the title whole or
// shortened at its end within the room its button gives it.
void expectPaneHeaderWhole(const PaneHeader& header, const QWidget& pane, const std::string& where)
{
    EXPECT_LE(header.width(), pane.width()) << where;
    const QToolButton& menu = *header.menuButton();
    const QString title = menu.text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    const QFontMetrics metrics(menu.font());
    const int chrome = menu.sizeHint().width() - metrics.horizontalAdvance(title);
    expectWholeOrShortened(header.shownTitle(), title, where + " title");
    EXPECT_LE(metrics.horizontalAdvance(header.shownTitle()), menu.width() - chrome) << where << " title";
    QList<const QWidget*> parts{header.steps()->previous(), header.steps()->next(), &menu};
    if (!header.unpinButton()->isHidden())
        parts.append(header.unpinButton());
    if (header.toneDot())
        parts.append(header.toneDot());
    QList<QRect> placed;
    for (const QWidget* part : parts) {
        const QRect rect(part->mapTo(&header, QPoint()), part->size());
        EXPECT_TRUE(header.rect().contains(rect)) << where << " " << part->objectName().toStdString();
        for (const QRect& other : placed)
            EXPECT_FALSE(rect.intersects(other)) << where << " " << part->objectName().toStdString() << " overlaps";
        placed.append(rect);
        if (part != &menu) {
            EXPECT_GE(part->width(), part->sizeHint().width()) << where << " " << part->objectName().toStdString();
        }
    }
}

// A unit's header: the reference with its volume:page whole, the status whole,
// shortened or given way to the information symbol, all inside the row.
void expectUnitHeaderWhole(const CommentaryUnitRow& row, const std::string& where)
{
    const QWidget* header = row.header();
    if (!header)
        return;
    EXPECT_TRUE(inside(*header, row)) << where << ": the header runs past its row";
    const auto* caption = header->findChild<ReferenceCaption*>();
    ASSERT_TRUE(caption) << where;
    const QString citation = caption->text().section(QLatin1Char(' '), -1);
    const QString shown = caption->shownText();
    EXPECT_TRUE(shown.endsWith(QLatin1Char(' ') + citation)) << where << ": " << shown.toStdString();
    expectWholeOrShortened(shown, caption->text(), where + " reference");
    EXPECT_LE(caption->fontMetrics().horizontalAdvance(shown), caption->textRect().width())
        << where << ": the reference is cut";
    EXPECT_TRUE(inside(*caption, *header)) << where << ": the reference runs past the header";

    const auto* status = header->findChild<QLabel*>(QStringLiteral("linkStatus"));
    ASSERT_TRUE(status) << where;
    const QString whole = status->accessibleName();
    if (!status->text().isEmpty()) {
        expectWholeOrShortened(status->text(), whole, where + " status");
        // A letter or two and "…" say nothing: the symbol stands alone then.
        if (status->text() != whole) {
            EXPECT_GE(shownLetters(status->text()), 3) << where << ": the status shows too little";
        }
    }
    EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), status->contentsRect().width())
        << where << ": \"" << status->text().toStdString() << "\" is cut";
    EXPECT_TRUE(inside(*status, *header)) << where << ": the status runs past the header";
    const QWidget* info = header->findChild<QWidget*>(QStringLiteral("linkInfo"));
    ASSERT_TRUE(info) << where;
    EXPECT_TRUE(inside(*info, *header)) << where << ": the link symbol runs past the header";
}

// What a pane shows when it has no unit: its message and two buttons whole.
void expectEmptyStateWhole(const CommentaryPane& pane, const QWidget& area, const std::string& where)
{
    const QWidget* empty = pane.emptyState();
    if (!empty || !empty->isVisible())
        return;
    EXPECT_LE(empty->width(), area.width()) << where << ": the empty state is wider than its pane";
    const auto* message = empty->findChild<QLabel*>(QStringLiteral("emptyMessage"));
    ASSERT_TRUE(message) << where;
    EXPECT_TRUE(inside(*message, *empty)) << where << ": the message runs past the empty state";
    expectWrappedWhole(*message, where + " empty message");
    for (const QPushButton* button : empty->findChildren<QPushButton*>())
        expectButtonWhole(*button, *empty, where);
}

// Every pane at its minimum or wider, the row reachable when it is wider than
// the split, and all the chrome of every pane whole.
void expectChromeWhole(ReaderView& reader, const std::string& steps)
{
    PaneSplit* split = reader.split();
    ASSERT_TRUE(split) << steps;
    int row = int(split->ids().size()) - 1;
    for (qsizetype i = 0; i < split->ids().size(); ++i) {
        const QWidget* pane = split->pane(i);
        EXPECT_GE(pane->width(), PaneWeights::minimumWidth) << steps << ": pane " << i << " is too narrow";
        row += pane->width();
    }
    if (row > split->width()) {
        EXPECT_TRUE(split->sideScroll()->isVisible()) << steps << ": panes out of reach";
        EXPECT_GE(split->sideScroll()->maximum(), row - split->width()) << steps << ": panes out of reach";
    }
    for (qsizetype i = 0; i < split->ids().size(); ++i) {
        QWidget* pane = split->pane(i);
        const std::string where = steps + " pane " + split->ids().at(i).toStdString();
        const auto* header = pane->findChild<PaneHeader*>();
        ASSERT_TRUE(header) << where;
        expectPaneHeaderWhole(*header, *pane, where);
        const auto* area = pane->findChild<QScrollArea*>();
        const auto* content = pane->findChild<CommentaryPane*>();
        ASSERT_TRUE(area && content) << where;
        expectEmptyStateWhole(*content, *area->viewport(), where);
        for (const CommentaryUnitRow* unit : content->rows())
            if (unit->isVisible())
                expectUnitHeaderWhole(*unit, where + " unit " + std::to_string(unit->unitID()));
    }
}

// With the chat open, the first line of the matn stands inside the matn's
// visible area, laid out apart from the view at the width it is shown at.
void expectMatnFirstLineInSight(ReaderView& reader, const std::string& steps)
{
    const ReadingTextView& view = *reader.matnBlock()->matn()->textView();
    const std::unique_ptr<QTextDocument> copy = readerRuns::layOutCopy(view);
    const QTextBlock first = copy->firstBlock();
    ASSERT_GT(first.layout()->lineCount(), 0);
    const QRectF line = first.layout()->lineAt(0).rect().translated(
        copy->documentLayout()->blockBoundingRect(first).topLeft());
    const QScrollArea& area = *reader.matnArea();
    const QRect shown(view.viewport()->mapTo(area.viewport(), line.topLeft().toPoint()), line.size().toSize());
    EXPECT_TRUE(area.viewport()->rect().contains(shown))
        << steps << ": the matn's first line " << shown.top() << ".." << shown.bottom() << " is not within its "
        << area.viewport()->height() << " px";
}

class ReaderChromeFit : public RandomReader {
protected:
    void SetUp() override
    {
        RandomReader::SetUp();
        // The study chat panel, held as the main window gives it to the reader.
        factories.chatPanel = readerChatPanel;
    }

    void TearDown() override
    {
        store->chat()->setExpanded(false);
        RandomReader::TearDown();
    }

    void toggleChat(std::ostringstream& steps)
    {
        store->chat()->setExpanded(!store->chat()->expanded());
        steps << (store->chat()->expanded() ? " chat opened" : " chat closed");
    }

    void expectFit(ReaderView& reader, const std::ostringstream& steps)
    {
        expectChromeWhole(reader, steps.str());
        if (store->chat()->expanded())
            expectMatnFirstLineInSight(reader, steps.str());
    }
};

} // namespace

// Every passage of the sample library in readers of random sizes from 900 to
// 1800 px, languages, panes, divider places and text, the chat open or
// closed, changed while shown: every pane keeps its minimum width or can be
// scrolled to, every label of the chrome is whole or shortened at its end,
// every reference keeps its volume:page, and beside the open chat the matn's
// first line stays in sight.
TEST_F(ReaderChromeFit, EveryPaneAndLabelStaysWholeWhateverTheReaderDoes)
{
    SCOPED_TRACE(testing::Message() << "seed " << seed());
    const qint64 passages = store->statistics()->passages;
    for (qint64 passage = 1; passage <= passages; ++passage) {
        pinSome();
        store->chat()->setExpanded(chance(0.5));
        std::ostringstream steps;
        steps << (store->chat()->expanded() ? "chat open, " : "");
        const std::unique_ptr<ReaderView> reader = randomReader(passage, steps);
        expectFit(*reader, steps);
        for (int change = 0; change < 4; ++change) {
            if (chance(0.25))
                toggleChat(steps);
            else
                changeSomething(*reader, passage, steps);
            settle();
            expectFit(*reader, steps);
        }
        if (HasFailure())
            return;
    }
}

// The reader as its reader sees it where the chrome was cut before: four panes
// in a 900 px window, the chat open at 1280 × 800, and the link statuses of
// four panes at 1050 px. Every shot's chrome is whole, and it shows the
// matn's paper at the top.
TEST_F(ReaderChromeFit, Screenshots)
{
    const struct {
        const char* name;
        QSize size;
        int panes;
        qint64 passage;
        bool chat;
    } shots[] = {
        {"reader-four-panes-900", {900, 800}, 4, 7, false},
        {"reader-chat-open-1280", {1280, 800}, 2, 1, true},
        {"pane-status-labels", {1050, 800}, 4, 1, false},
    };
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        defaults.setValue(PaneList::key, readerRuns::commentaries.mid(0, shot.panes).join(QLatin1Char(',')));
        QCoro::waitFor(store->open(shot.passage));
        store->chat()->setExpanded(shot.chat);
        const QList<Screenshot> taken = takeScreenshots(QString::fromLatin1(shot.name), [&] {
            auto reader = std::make_unique<ReaderView>(*store, defaults, factories);
            reader->resize(shot.size);
            reader->show();
            settle();
            const std::string where = std::string(shot.name) + (reader->isRightToLeft() ? " ar" : " en");
            expectChromeWhole(*reader, where);
            if (shot.chat)
                expectMatnFirstLineInSight(*reader, where);
            return std::unique_ptr<QWidget>(reader.release());
        }, shot.size);
        ASSERT_EQ(taken.size(), 4);
        for (const Screenshot& image : taken)
            EXPECT_EQ(pixelAt(image.image, {shot.size.width() / 2, 6}), Tones::matnPaper.resolve(image.dark))
                << image.suffix().toStdString();
    }
}
