#include "reader/CommentaryPane.h"
#include "reader/CommentaryUnitRow.h"
#include "reader/EntryText.h"
#include "reader/MatnBlock.h"
#include "reader/PaneList.h"
#include "reader/PaneSplit.h"
#include "reader/PaneWeights.h"
#include "reader/Paper.h"
#include "reader/ReaderState.h"
#include "reader/ReaderView.h"
#include "reader/ReadingTextView.h"
#include "state/AnnotationStore.h"
#include "state/ReaderPreferences.h"
#include "support/SampleLibraryStore.h"
#include "RandomReader.h"
#include "views/InterfaceLanguage.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>

#include <cmath>
#include <random>
#include <sstream>

namespace {

using readerRuns::commentaries;
using readerRuns::settle;

// The text laid out anew, apart from the view and its caches, at the width the
// view shows it at: its height, where its last line's glyphs stand in the
// view's viewport, and how many pixels of ink they make drawn on the paper.
struct OwnLayout {
    int height = 0;
    QRect lastLine;
    int lastLineInk = 0;
};

// Pixels that stand out from the paper: the glyphs drawn on it.
int inkIn(const QImage& image, QColor paper)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(qGray(image.pixel(x, y)) - qGray(paper.rgb())) > 60)
                ++ink;
    return ink;
}

OwnLayout layOutApart(const ReadingTextView& view, QColor paper)
{
    const std::unique_ptr<QTextDocument> copy = readerRuns::layOutCopy(view);
    OwnLayout laid;
    laid.height = int(std::ceil(copy->size().height()));
    for (QTextBlock block = copy->lastBlock(); block.isValid(); block = block.previous()) {
        const QTextLayout* layout = block.layout();
        if (layout->lineCount() == 0 || block.text().trimmed().isEmpty())
            continue;
        const QTextLine line = layout->lineAt(layout->lineCount() - 1);
        const QPointF origin = copy->documentLayout()->blockBoundingRect(block).topLeft();
        laid.lastLine = line.naturalTextRect().translated(origin).toAlignedRect();
        break;
    }
    // A word wider than a very narrow pane runs past its side, where nothing
    // is painted: such a line has its height checked, not its ink.
    if (laid.lastLine.isEmpty() || laid.lastLine.left() < 0 || laid.lastLine.right() >= view.viewport()->width())
        return laid;
    QImage drawn(laid.lastLine.size(), QImage::Format_RGB32);
    drawn.fill(paper);
    QPainter painter(&drawn);
    painter.translate(-laid.lastLine.topLeft());
    copy->drawContents(&painter, laid.lastLine);
    painter.end();
    laid.lastLineInk = inkIn(drawn, paper);
    return laid;
}

QColor paperBehind(const QWidget& widget)
{
    for (const QWidget* holder = &widget; holder; holder = holder->parentWidget())
        if (const auto* paper = qobject_cast<const Paper*>(holder))
            return paper->colour();
    return widget.palette().color(QPalette::Base);
}

// Checks one shown text as its reader sees it: tall enough for its own lines
// at its width, not cut by any widget around it inside the scroll area, and
// its last line painted once scrolled into view.
void expectWhole(const ReadingTextView& view, QScrollArea& area, const std::string& where)
{
    const OwnLayout laid = layOutApart(view, paperBehind(view));
    EXPECT_GE(view.viewport()->height(), laid.height) << where << ": the text is cut short";
    const QWidget* content = area.widget();
    for (const QWidget* holder = view.parentWidget(); holder; holder = holder->parentWidget()) {
        const int bottom = view.mapTo(holder, QPoint(0, view.height())).y();
        EXPECT_LE(bottom, holder->height())
            << where << ": " << holder->metaObject()->className() << " " << holder->objectName().toStdString()
            << " cuts the text off";
        if (holder == content)
            break;
    }
    if (laid.lastLineInk == 0)
        return;
    // Scrolled so that the last line stands in the middle of the area.
    QWidget* viewport = area.viewport();
    const QRect& line = laid.lastLine;
    const int lineTop = view.viewport()->mapTo(content, line.topLeft()).y();
    area.verticalScrollBar()->setValue(lineTop - (viewport->height() - line.height()) / 2);
    const QRect shown(view.viewport()->mapTo(viewport, line.topLeft()), line.size());
    const QRect visible = shown & viewport->rect();
    ASSERT_FALSE(visible.isEmpty()) << where << ": the last line cannot be scrolled into view";
    const QImage image = viewport->grab(visible).toImage();
    // As much ink as the line makes on its own, give or take the smoothing of its edges.
    EXPECT_GE(inkIn(image, paperBehind(view)), laid.lastLineInk * 3 / 4)
        << where << ": the last line is not painted";
}

// Every text the reader shows: the matn and each shown unit of every pane.
void expectEveryTextWhole(ReaderView& reader, const std::string& context)
{
    if (QScrollArea* matnArea = reader.isWide() ? reader.matnArea() : reader.column())
        expectWhole(*reader.matnBlock()->matn()->textView(), *matnArea, context + " matn");
    const QList<QScrollArea*> areas = reader.paneAreas();
    for (QScrollArea* area : areas) {
        const CommentaryPane* pane = area->findChild<CommentaryPane*>();
        ASSERT_NE(pane, nullptr);
        for (CommentaryUnitRow* row : pane->rows()) {
            if (!row->isVisible())
                continue;
            const std::string where = context + " " + pane->paneID().toStdString() + " unit " +
                                      std::to_string(row->unitID()) + " at " +
                                      std::to_string(row->text()->textView()->width()) + " px";
            expectWhole(*row->text()->textView(), *area, where);
        }
        area->verticalScrollBar()->setValue(0);
    }
}

class ReaderRowHeights : public RandomReader {};

// The units every pane shows.
QSet<qint64> shownUnits(const ReaderView& reader)
{
    QSet<qint64> units;
    for (const CommentaryPane* pane : reader.findChildren<CommentaryPane*>())
        for (const CommentaryUnitRow* row : pane->rows())
            if (row->isVisible())
                units.insert(row->unitID());
    return units;
}

} // namespace

// Every passage of the sample library in readers of random sizes, languages,
// panes, divider places, text sizes, spacings and notes, each changed while
// the passage is shown: every text keeps its every line in sight.
TEST_F(ReaderRowHeights, EveryPassageShowsEveryTextWholeWhateverTheReaderDoes)
{
    SCOPED_TRACE(testing::Message() << "seed " << seed());
    const qint64 passages = store->statistics()->passages;
    const qint64 passagesPerReader = 4;
    for (qint64 first = 1; first <= passages; first += passagesPerReader) {
        pinSome();
        std::ostringstream steps;
        const std::unique_ptr<ReaderView> reader = randomReader(first, steps);
        for (qint64 passage = first; passage < first + passagesPerReader && passage <= passages; ++passage) {
            if (passage != first) {
                QCoro::waitFor(store->open(passage));
                settle();
                steps << " open " << passage;
            }
            expectEveryTextWhole(*reader, steps.str());
            changeSomething(*reader, passage, steps);
            settle();
            expectEveryTextWhole(*reader, steps.str());
            if (HasFailure())
                return;
        }
    }
}

// Every unit of every commentary, book pages linked to no passage too, as
// stepping through its source shows it beside the other pinned panes.
TEST_F(ReaderRowHeights, SteppingThroughEverySourceShowsEveryUnitWhole)
{
    SCOPED_TRACE(testing::Message() << "seed " << seed());
    QSet<qint64> seen;
    for (const QString& source : commentaries) {
        pinSome(source);
        std::ostringstream steps;
        const std::unique_ptr<ReaderView> reader = randomReader(1, steps);
        // Back to the source's first unit, then on to its last.
        store->setActivePane(source);
        std::optional<qint64> at;
        do {
            at = store->focusedUnit(source);
            QCoro::waitFor(store->step(false, source));
        } while (store->focusedUnit(source) != at);
        settle();
        expectEveryTextWhole(*reader, steps.str());
        seen += shownUnits(*reader);
        for (;;) {
            QCoro::waitFor(store->step(true, source));
            settle();
            const std::optional<qint64> now = store->focusedUnit(source);
            if (!now || now == at)
                break;
            at = now;
            steps << " " << source.toStdString() << " " << *now;
            expectEveryTextWhole(*reader, steps.str());
            if (HasFailure())
                return;
            seen += shownUnits(*reader);
            if (chance(0.2)) {
                changeSomething(*reader, store->passage()->id, steps, true);
                settle();
                store->setActivePane(source);
            }
        }
    }
    EXPECT_EQ(seen.size(), store->statistics()->sourcePages);
}
