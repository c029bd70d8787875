#include "ReaderFixture.h"

#include "reader/ActivePanel.h"
#include "reader/CommentarySource.h"
#include "reader/FocusedUnitScroller.h"
#include "reader/LiveResize.h"
#include "reader/PaneSplit.h"
#include "reader/PaneWeights.h"
#include "support/AnimationClock.h"
#include "support/widgets/Screenshots.h"
#include "views/ArabicLabel.h"
#include "support/SourceIDs.h"

#include <QAccessible>
#include <QScrollBar>
#include <QTest>

#include <chrono>
#include <cmath>
#include <limits>

namespace {


// The space to share is the width less one pixel for each gap between panes, and never less than
// 1: a width of 0 gives 0.5 px per weight, and the middle edge rounds up, hence 1 and 0. Rounding
// the edges instead of the widths makes the widths add up to the space exactly.
TEST(PaneWeights, PanesShareTheWidthLeftByTheDividers)
{
    const struct {
        const char* name;
        PaneWeights::Map weights;
        QStringList ids;
        int width;
        QList<int> widths;
        double pointsPerWeight;
        // Zero turns the minimum off, so the rows that leave it out test the plain division by
        // weight.
        double minimum = 0;
    } rows[] = {
        // 898 / 3 = 299.33…: the edges round to 299 and 599 of 898.
        {"three equal panes", {}, {quenor, lumask, brisken}, 900, {299, 300, 299}, 898.0 / 3},
        {"one pane takes all", {}, {quenor}, 500, {500}, 500},
        {"by weight", {{quenor, 3}, {brisken, 0.5}}, {quenor, lumask}, 401, {300, 100}, 100},
        {"hidden panes weigh nothing here", {{brisken, 7}}, {quenor, lumask}, 201, {100, 100}, 100},
        {"no room left", {}, {quenor, lumask}, 0, {1, 0}, 0.5},
        // 898 px: lumask's share (43) and then brisken's (170) fall below 220.
        {"small shares raised to the minimum", {{quenor, 3}, {lumask, 0.2}}, {quenor, lumask, brisken}, 900,
         {458, 220, 220}, 458.0 / 3, 220},
        {"shares above the minimum kept", {{quenor, 2}}, {quenor, lumask}, 901, {600, 300}, 300, 220},
        // Less than twice the minimum: both equally narrow.
        {"no room for the minimum", {{quenor, 3}}, {quenor, lumask}, 301, {150, 150}, 50, 220},
    };
    for (const auto& row : rows) {
        const PaneWeights::Layout layout = PaneWeights::layOut(row.weights, row.ids, row.width, row.minimum);
        EXPECT_EQ(layout.widths, row.widths) << row.name;
        // The scale matters as much as the widths, since a drag turns pixels into weight with it.
        // Where panes were raised to the minimum it comes from the others: 458 px for a weight of
        // 3. In the last row it is 150 px over quenor's 3, so 50.
        EXPECT_DOUBLE_EQ(layout.pointsPerWeight, row.pointsPerWeight) << row.name;
    }
    // Four panes at 220 px with three lines between them need 883 px.
    EXPECT_EQ(PaneWeights::leastWidth(4), 4 * 220 + 3);
}

// draggedLeft returns only the left pane's new weight; the right one is the pair's sum less that.
// The limits are 220 px turned into weight: at 300 px per weight, neither side goes below 220 /
// 300. A pair of weight 2 at 200 px per weight has 400 px, too little for two minimums, so each
// side gets 1 whichever way the pointer goes.
TEST(PaneWeights, ADragKeepsThePairsSumAndEachPaneAtLeastItsMinimum)
{
    const struct {
        const char* name;
        double left, right, moved, pointsPerWeight, expected;
    } rows[] = {
        {"50 px to the right", 1, 1, 50, 300, 1 + 50.0 / 300},
        {"80 px stops at 220 px on the right", 1, 1, 80, 300, 2 - 220.0 / 300},
        {"far to the right", 1, 1, 5000, 300, 2 - 220.0 / 300},
        {"far to the left", 1, 1, -5000, 300, 220.0 / 300},
        {"a pair under 440 px stays halved", 1.5, 0.5, 60, 200, 1},
        {"a pair under 440 px, left", 1.5, 0.5, -60, 200, 1},
        {"no movement", 1.2, 0.8, 0, 300, 1.2},
    };
    for (const auto& row : rows)
        EXPECT_NEAR(PaneWeights::draggedLeft(row.left, row.right, row.moved, row.pointsPerWeight), row.expected, 1e-12)
            << row.name;
}

// One bad value discards the whole map, so the panes fall back to equal weights instead of mixing
// stored and default ones.
TEST(PaneWeights, AStoredMapCountsOnlyWhenEveryValueIsAPositiveNumber)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Two good values surround the odd one, one of them a qint64 to show that whole numbers count
    // too. The text "2" and the bool are refused although QVariant could convert both to a number.
    const auto map = [](QVariant odd) {
        return QVariant(QVariantMap{{quenor, 1.5}, {lumask, qint64(2)}, {brisken, odd}});
    };
    const struct {
        const char* name;
        QVariant stored;
        PaneWeights::Map expected;
    } rows[] = {
        {"numbers", map(0.25), {{quenor, 1.5}, {lumask, 2}, {brisken, 0.25}}},
        {"absent", QVariant(), {}},
        {"not a map", QVariant(QStringLiteral("quenor=2")), {}},
        {"a list", QVariant(QVariantList{1.0, 2.0}), {}},
        {"one text among numbers", map(QStringLiteral("2")), {}},
        {"a bool", map(true), {}},
        {"NaN", map(nan), {}},
        {"infinity", map(infinity), {}},
        {"zero", map(0.0), {}},
        {"negative", map(-1.0), {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PaneWeights::read(row.stored), row.expected) << row.name;
}

// The split's panes as the reader lays them out, with the stored weights.
class PaneSplitTest : public ReaderFixture {
protected:
    // Each pane is a bare label named by its id, so nothing inside it affects the widths. The
    // height of 300 is part of the geometry that the tests expect.
    std::unique_ptr<PaneSplit> split(const QStringList& ids, int width = 900)
    {
        auto made = std::make_unique<PaneSplit>(defaults, ids, [](const QString& id) {
            auto* pane = new QLabel(id);
            pane->setObjectName(id);
            return pane;
        });
        made->resize(width, 300);
        made->show();
        settle();
        return made;
    }

    // Reads the defaults, not the split, so it shows what has been written; it is empty when the
    // key is absent.
    QVariantMap storedWeights() const { return defaults.value(PaneWeights::key).toMap(); }

    // Where the divider was when the button went down: the pointer moves on
    // the screen, not with the divider.
    QPointF origin;

    // x is counted from the divider's left edge. The origin is taken before the press so that it
    // is the place where the drag begins.
    void press(QWidget* divider, int x)
    {
        origin = divider->mapToGlobal(QPointF(0, 0));
        QTest::mousePress(divider, Qt::LeftButton, {}, QPoint(x, 50));
    }
    void move(QWidget* divider, int x)
    {
        // After a press at 5, a move to 55 means 50 px to the right of the press, however far the
        // divider has already followed. Using the divider's present place instead would count
        // earlier steps twice.
        const QPointF global = origin + QPointF(x, 50);
        // A move is caused by no button, so the first button argument is empty; the second says
        // that the left one is still held.
        QMouseEvent event(QEvent::MouseMove, divider->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(divider, &event);
    }
};

// At 900 px the lines stand at x 299 and 600, between panes of 299, 300 and 299 px. These places
// must not be mirrored in Arabic, while each pane's own layout direction must follow the language.
TEST_F(PaneSplitTest, PanesLieLeftToRightInBothLanguagesWithTheirInsidesInTheLanguagesDirection)
{
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        AppLanguages::setCurrent(language);
        applyInterfaceLanguage(language);
        const auto made = split({quenor, lumask, brisken});
        const Qt::LayoutDirection inside =
            language == AppLanguage::arabic ? Qt::RightToLeft : Qt::LeftToRight;
        EXPECT_EQ(made->pane(0)->geometry(), QRect(0, 0, 299, 300));
        EXPECT_EQ(made->pane(1)->geometry(), QRect(300, 0, 300, 300));
        EXPECT_EQ(made->pane(2)->geometry(), QRect(601, 0, 299, 300));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(made->pane(i)->layoutDirection(), inside);
        // The hit areas reach 5 px to either side of the line and lie above the panes.
        EXPECT_EQ(made->divider(0)->geometry(), QRect(294, 0, 11, 300));
        // The hit area covers x 294 to 304, so 295 lies over the first pane and 304 over the
        // second, yet both find the divider. 306 is past it.
        EXPECT_EQ(made->childAt(295, 10), made->divider(0));
        EXPECT_EQ(made->childAt(304, 10), made->divider(0));
        EXPECT_EQ(made->childAt(306, 10), made->pane(1));
        EXPECT_EQ(made->divider(0)->accessibleName(), L("Resize panels"));
        EXPECT_EQ(made->divider(0)->cursor().shape(), Qt::SplitHCursor);
    }
}

TEST_F(PaneSplitTest, ADragMovesThePairLiveAndIsStoredWholeOnRelease)
{
    // brisken has a weight but is not shown: it must not affect the widths, nor be lost when the
    // map is written.
    defaults.setValue(PaneWeights::key, QVariantMap{{brisken, 0.7}});
    // 2 × 300 px of panes and one divider: one weight is 300 px.
    const auto made = split({quenor, lumask}, 601);
    ASSERT_DOUBLE_EQ(made->pointsPerWeight(), 300);
    QWidget* divider = made->divider(0);

    press(divider, 5);
    move(divider, 5); // no movement: no drag
    // The fallback of -1 tells an absent weight from a stored 1: a press without movement must not
    // even enter the default weight in the map.
    EXPECT_TRUE(made->weights().value(quenor, -1) == -1);
    move(divider, 30);
    move(divider, 55);
    EXPECT_NEAR(made->weights().value(quenor), 1 + 50.0 / 300, 1e-9);
    EXPECT_NEAR(made->weights().value(lumask), 1 - 50.0 / 300, 1e-9);
    // The 50 px come from the press at 5, not from the step before, which had already moved 25.
    EXPECT_EQ(made->pane(0)->width(), 350);
    EXPECT_EQ(storedWeights(), (QVariantMap{{brisken, 0.7}})) << "nothing written mid-drag";

    move(divider, 500); // measured from where the drag began, clamped at 220 px
    EXPECT_NEAR(made->weights().value(lumask), 220.0 / 300, 1e-9);
    // The release point is given in the coordinates of the divider, which has moved by now, so it
    // is not where the last move ended. The stored weights are expected to be those of the last
    // move.
    QTest::mouseRelease(divider, Qt::LeftButton, {}, QPoint(500, 50));
    const QVariantMap stored = storedWeights();
    EXPECT_NEAR(stored.value(quenor).toDouble(), 2 - 220.0 / 300, 1e-9);
    EXPECT_NEAR(stored.value(lumask).toDouble(), 220.0 / 300, 1e-9);
    EXPECT_EQ(stored.value(brisken), 0.7) << "a hidden pane's weight is written back";

    // A new drag starts from the weights as they are now.
    press(divider, 5);
    move(divider, -25);
    QTest::mouseRelease(divider, Qt::LeftButton, {}, QPoint(-25, 50));
    // The pane stood at 380 px after the first drag; 30 px to the left makes 350, or 1.1667 in
    // weight.
    EXPECT_NEAR(storedWeights().value(quenor).toDouble(), 2 - 220.0 / 300 - 30.0 / 300, 1e-9);
}

// A drag to the stop, then a narrower window: the weights are kept, the panes
// keep their minimum, and past what the split can hold the row scrolls.
TEST_F(PaneSplitTest, ANarrowerSplitKeepsEveryPaneAtItsMinimumAndScrollsBeyond)
{
    const auto made = split({quenor, lumask, brisken}, 1600);
    QWidget* divider = made->divider(0);
    press(divider, 5);
    move(divider, -2000);
    QTest::mouseRelease(divider, Qt::LeftButton, {}, QPoint(-2000, 50));
    // The pair keeps its sum, so what the first pane loses goes to the second, and the third keeps
    // its weight of 1.
    EXPECT_EQ(made->pane(0)->width(), 220);
    for (const int width : {900, 700, 500}) {
        made->resize(width, 300);
        // Starts with the two divider lines. Three panes at 220 px make a row of 662, which fits
        // in 700 but leaves 162 px to scroll at 500.
        int row = 2;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(made->pane(i)->width(), 220) << width;
            row += made->pane(i)->width();
        }
        const QScrollBar* bar = made->sideScroll();
        EXPECT_EQ(bar->isVisible(), row > width) << width;
        if (row > width) {
            EXPECT_EQ(bar->maximum(), row - width) << width;
            EXPECT_EQ(made->pane(0)->height(), 300 - bar->height()) << "the bar covers no pane";
        }
    }
    // Scrolled to its end, the last pane ends at the split's right edge.
    made->sideScroll()->setValue(made->sideScroll()->maximum());
    // The split is still 500 px wide from the last round of the loop, so there is something to
    // scroll. QRect::right() is the last pixel inside, hence the 1.
    EXPECT_EQ(made->pane(2)->geometry().right(), made->width() - 1);
    made->resize(1600, 300);
    EXPECT_FALSE(made->sideScroll()->isVisible());
    // This holds only if raising panes to the minimum changed the layout and not the weights.
    EXPECT_EQ(made->pane(0)->width(), 220) << "the dragged share comes back";
}

TEST_F(PaneSplitTest, ADoubleClickMakesThePairEqualAndStoresTheMap)
{
    defaults.setValue(PaneWeights::key, QVariantMap{{quenor, 1.5}, {lumask, 0.5}, {brisken, 2.0}});
    const auto made = split({quenor, lumask, brisken});
    QTest::mouseDClick(made->divider(0), Qt::LeftButton, {}, QPoint(5, 50));
    EXPECT_EQ(storedWeights(), (QVariantMap{{quenor, 1.0}, {lumask, 1.0}, {brisken, 2.0}}));
    // Each of the two gets 224.5 of 898 px, so after rounding they may differ by one.
    EXPECT_NEAR(made->pane(0)->width(), made->pane(1)->width(), 1) << "edges are rounded";

    // A click without movement writes nothing.
    defaults.remove(PaneWeights::key);
    // With the key removed beforehand, any write would bring it back, so its absence proves that
    // the click stored nothing.
    QTest::mouseClick(made->divider(1), Qt::LeftButton, {}, QPoint(5, 50));
    EXPECT_FALSE(defaults.contains(PaneWeights::key));
}

// The height a text needs at the width it is shown at, laid out apart from
// the view and its caches.
int ownHeight(const ReadingTextView& text)
{
    // Setting a width on the view's own document would lay it out and hide the very delay under
    // test. The clone has no parent, so the pointer must delete it.
    std::unique_ptr<QTextDocument> copy(text.document()->clone());
    copy->setTextWidth(text.viewport()->width());
    // Rounded up, since a fraction of a pixel dropped here would let a cut last line pass.
    return int(std::ceil(copy->size().height()));
}

// A text counts as in sight when even one pixel row of it is within the viewport.
bool inSight(const ReadingTextView& text, const QScrollArea& area)
{
    const QRect shown(text.mapTo(area.viewport(), QPoint(0, 0)), text.size());
    return shown.intersects(area.viewport()->rect());
}

TEST_F(PaneSplitTest, ADragLaysOutTheTextsInSightAtEveryStepAndTheRestOnceItPausesOrEnds)
{
    // The same drag is ended in two ways, since either the release or a pause must bring the
    // waiting texts up to date.
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "released" : "paused");
        const auto made = std::make_unique<PaneSplit>(defaults, QStringList{quenor, lumask}, [&](const QString& id) {
            QList<QWidget*> rows;
            for (qint64 unit = 1; unit <= 40; ++unit)
                rows.append(textRow(unit, id));
            return scrollArea(rows);
        });
        made->resize(801, 400);
        made->show();
        settle();
        // The test says when the drag pauses.
        made->liveResize().setPause(std::numeric_limits<int>::max());
        const auto areas = made->findChildren<QScrollArea*>();
        ASSERT_EQ(areas.size(), 2);
        // Scrolled to the middle, the second pane has texts out of sight above as well as below.
        areas[1]->verticalScrollBar()->setValue(areas[1]->verticalScrollBar()->maximum() / 2);
        settle();

        QWidget* divider = made->divider(0);
        press(divider, 5);
        int waiting = 0;
        // Measured from the press at 5, these are 35, 65 and 95 px to the left and then 35 to the
        // right, so each pane is both narrowed and widened.
        for (const int x : {-30, -60, -90, 40}) {
            move(divider, x);
            settle();
            for (const QScrollArea* area : areas)
                for (const ReadingTextView* text : area->widget()->findChildren<ReadingTextView*>()) {
                    // Only cut text is a failure here; a view may be taller than its text during
                    // the drag. Texts out of sight are counted when their layout width lags behind
                    // their view.
                    if (inSight(*text, *area))
                        EXPECT_GE(text->viewport()->height(), ownHeight(*text)) << "moved " << x << ": a text in sight is cut";
                    else
                        waiting += text->document()->textWidth() != text->viewport()->width();
                }
        }
        // Without this check, laying out every text at each step would pass unnoticed, though it
        // would defeat the purpose of waiting.
        EXPECT_GT(waiting, 0) << "texts out of sight are laid out at every step";

        if (released) {
            QTest::mouseRelease(divider, Qt::LeftButton, {}, QPoint(40, 50));
            settle();
        } else {
            // The button stays down in this case, so only the pause can end the live state.
            made->liveResize().setPause(1);
            QTRY_VERIFY(!made->liveResize().isLive());
            settle();
        }
        for (const QScrollArea* area : areas)
            for (const ReadingTextView* text : area->widget()->findChildren<ReadingTextView*>()) {
                // Now every text is checked, in sight or not, and its height must match exactly.
                EXPECT_EQ(text->document()->textWidth(), text->viewport()->width());
                EXPECT_EQ(text->viewport()->height(), ownHeight(*text)) << "a text out of sight kept its estimate";
            }
    }
}

TEST_F(PaneSplitTest, ScreenshotsShowThreePanesWithOneActiveAndAFocusedUnit)
{
    const QStringList ids{quenor, lumask, brisken};
    store->setActivePane(lumask);
    const AnimationClock clock;
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("pane-split"), [&]() -> std::unique_ptr<QWidget> {
        // Clears the focus that an earlier run of this builder left behind, so that setting unit 3
        // below is a change again.
        store->setFocusedUnits({});
        auto made = std::make_unique<PaneSplit>(defaults, ids, [&](const QString& id) {
            auto* pane = new QWidget;
            // A plain child widget does not paint its palette's background unless told to. The
            // scroll area's viewport and content are told not to, so that the pane's paper shows
            // through them.
            pane->setAutoFillBackground(true);
            QPalette palette = pane->palette();
            palette.setColor(QPalette::Window, CommentarySource::paper(id, QApplication::palette()));
            pane->setPalette(palette);
            auto* column = new QVBoxLayout(pane);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            auto* header = new QHBoxLayout;
            header->setContentsMargins(16, 8, 16, 8);
            header->addWidget(new ArabicLabel(CommentarySource::current().shortNames().value(id), 16, QStringLiteral("Amiri")));
            header->addStretch();
            header->addWidget(new QPushButton(L("Unpin")));
            column->addLayout(header);
            QList<QWidget*> rows;
            for (qint64 unit = 1; unit <= 6; ++unit)
                rows.append(textRow(unit, id));
            QScrollArea* area = scrollArea(rows);
            area->viewport()->setAutoFillBackground(false);
            area->widget()->setAutoFillBackground(false);
            column->addWidget(area);
            new ActivePanel(pane, *store, id);
            if (id == lumask)
                new FocusedUnitScroller(area, id, *store, FocusedUnitScroller::Placement::top);
            return pane;
        });
        made->resize(900, 420);
        made->show();
        settle();
        // The step to unit 3 scrolls the active pane.
        store->setFocusedUnits({{lumask, 3}});
        settle();
        // Puts the animations at a fixed moment, so that the picture does not depend on how fast
        // the test runs.
        AnimationClock::moveTo(*made, std::chrono::seconds(1));
        return made;
    }, QSize(900, 420));
    ASSERT_EQ(shots.size(), 4);
    for (const Screenshot& shot : shots) {
        const QColor highlight = shot.dark ? AppAppearances::darkPalette().color(QPalette::Highlight)
                                           : AppAppearances::lightPalette().color(QPalette::Highlight);
        // x 450 is in the middle pane, the active one, and 150 in the first. The same points serve
        // both languages because the panes are not mirrored.
        EXPECT_EQ(pixelAt(shot.image, {450, 0}), highlight) << shot.suffix().toStdString() << ": the active bar";
        EXPECT_NE(pixelAt(shot.image, {150, 0}), highlight) << shot.suffix().toStdString();
        // With equal weights at 900 px the first line is at x 299; 296 is still inside the first
        // pane.
        EXPECT_NE(pixelAt(shot.image, {299, 5}), pixelAt(shot.image, {296, 5}))
            << shot.suffix().toStdString() << ": the divider line";
    }
}

} // namespace
