/*
 * Checks the two directions between a pane's scroll bar and the study store.
 * ReadingPositionTracker turns the scroll position into the pane's reading unit, using the rule
 * tested in chooseReadingUnit, and FocusedUnitScroller turns a new focused unit into an animated
 * scroll. Both work after the current event turn, so the tests call settle() before looking at the
 * result. Scroll animations are then moved along by AnimationClock instead of real waiting.
 */
#include "ReaderFixture.h"

#include "reader/ActivePanel.h"
#include "reader/FocusedUnitScroller.h"
#include "reader/ReadingPositionTracker.h"
#include "support/AnimationClock.h"
#include "support/SourceIDs.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {


TEST(ChooseReadingUnit, TheLastRowPastTheReadingLineElseTheTopmostVisibleRow)
{
    // Frames hold unit, top and bottom in pane coordinates. A top at 24 has reached the reading
    // line and one at 30 has not. A row whose bottom is at 0 is no longer visible, so when nothing
    // else is left the current unit is kept, as with 7 here.
    const struct {
        const char* name;
        QList<RowFrame> frames;
        std::optional<qint64> current;
        std::optional<qint64> expected;
    } rows[] = {
        {"first row 10 down, second 300 down", {{1, 10, 300}, {2, 300, 600}}, 9, 1},
        {"second row's top at 20", {{1, -280, 20}, {2, 20, 320}}, 1, 2},
        {"second row's top at 30", {{1, -270, 30}, {2, 30, 330}}, 2, 1},
        {"the line itself counts", {{1, -100, 24}, {2, 24, 100}}, std::nullopt, 2},
        {"nothing reached the line", {{5, 80, 200}, {4, 40, 80}}, std::nullopt, 4},
        {"rows in any order", {{2, 20, 320}, {3, 320, 500}, {1, -280, 20}}, std::nullopt, 2},
        {"every row above the pane", {{1, -300, -10}, {2, -10, 0}}, 7, 7},
        {"no rows", {}, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(chooseReadingUnit(row.frames, row.current), row.expected) << row.name;
}

class ReadingPositionTest : public ReaderFixture {
protected:
    // A pane of the given row heights, units numbered from 1, shown 400 px high.
    std::unique_ptr<QScrollArea> pane(const QList<int>& heights)
    {
        QList<QWidget*> rows;
        for (qsizetype i = 0; i < heights.size(); ++i)
            rows.append(unitRow(i + 1, heights[i]));
        std::unique_ptr<QScrollArea> area(scrollArea(rows));
        // The 10 px top margin enters the scroll sums below: with rows of 290 and 600, the second
        // row's top lies at 10 + 290 = 300.
        area->widget()->layout()->setContentsMargins(0, 10, 0, 0);
        area->resize(300, 400);
        area->show();
        settle();
        return area;
    }

    std::optional<qint64> readingUnit(const QString& id) const
    {
        // Tells a missing entry from a stored one, which a plain value() with its default of 0
        // would blur.
        const auto units = store->readingUnits();
        return units.contains(id) ? std::optional<qint64>(units.value(id)) : std::nullopt;
    }
};

TEST_F(ReadingPositionTest, ScrollingMovesThePanesReadingUnitOncePerTurnAndOnlyWhenItChanges)
{
    const auto area = pane({290, 600, 600});
    new ReadingPositionTracker(area.get(), quenor, *store);
    settle();
    EXPECT_EQ(readingUnit(quenor), 1) << "the first row is 10 px down";
    EXPECT_EQ(readingUnit(lumask), std::nullopt);

    // The spy starts after the first entry was written, so its count covers scrolling alone.
    QSignalSpy changes(store.get(), &StudyStore::readingUnitsChanged);
    QScrollBar* bar = area->verticalScrollBar();
    // Two moves in one turn must give one notification. The second row's top goes from 300 - 290 =
    // 10 to 300 - 280 = 20, past the line both times.
    bar->setValue(290); // second row's top at 10
    bar->setValue(280); // at 20
    EXPECT_EQ(changes.count(), 0) << "worked out once the turn ends";
    settle();
    EXPECT_EQ(readingUnit(quenor), 2);
    EXPECT_EQ(changes.count(), 1);

    bar->setValue(270); // at 30: the first row is read again
    settle();
    EXPECT_EQ(readingUnit(quenor), 1);
    // The second row's top is now at 40, so unit 1 stays and the count remains at the two real
    // changes.
    bar->setValue(260);
    settle();
    EXPECT_EQ(changes.count(), 2) << "scrolling within one unit notifies nobody";
}

TEST_F(ReadingPositionTest, RowsComingAndGoingAndAStepsEntryAreTracked)
{
    const auto area = pane({290, 600});
    new ReadingPositionTracker(area.get(), quenor, *store);
    settle();
    area->verticalScrollBar()->setValue(290);
    settle();
    ASSERT_EQ(readingUnit(quenor), 2);

    // The pane shows a step's page instead: its one row.
    auto* column = static_cast<QVBoxLayout*>(area->widget()->layout());
    // Index 1 goes first, because after deleting index 0 the other row would move down to 0. The
    // search is recursive, so these indexes count on rows without child widgets. Deleting a widget
    // also takes it out of the layout, which leaves place 0 for the new row.
    delete area->widget()->findChildren<QWidget*>().at(1);
    delete area->widget()->findChildren<QWidget*>().at(0);
    column->insertWidget(0, unitRow(103, 200));
    settle();
    EXPECT_EQ(readingUnit(quenor), 103);

    // No row on screen: the entry stays.
    delete area->widget()->findChildren<QWidget*>().at(0);
    settle();
    EXPECT_EQ(readingUnit(quenor), 103);
}

TEST_F(ReadingPositionTest, AStepsNewUnitScrollsItsRowToTheTopOrTheCentreButNotTheFirstValue)
{
    const AnimationClock clock;
    // Stored before the scrollers exist, so that unit 3 is their starting value and not a change
    // to follow.
    store->setFocusedUnits({{quenor, 3}});
    const auto wide = pane({200, 200, 200, 200, 200});
    const auto narrow = pane({200, 200, 200, 200, 200});
    new FocusedUnitScroller(wide.get(), quenor, *store, FocusedUnitScroller::Placement::top);
    new FocusedUnitScroller(narrow.get(), quenor, *store, FocusedUnitScroller::Placement::centre);
    settle();
    EXPECT_EQ(wide->verticalScrollBar()->value(), 0) << "the entry found at first is not a step";

    // The store's map changes here but quenor's own entry does not, so a scroller must compare its
    // pane's unit and not react to the mere notification.
    store->setFocusedUnits({{quenor, 3}, {lumask, 9}});
    settle();
    AnimationClock::moveTo(*wide, 1s);
    EXPECT_EQ(wide->verticalScrollBar()->value(), 0) << "another pane's entry";

    // Unit 4 is the fourth row. Five rows and the margin make 1010 px, so a 400 px view can scroll
    // to exactly 610, which is where that row's top lies.
    store->setFocusedUnits({{quenor, 4}, {lumask, 9}});
    settle();
    AnimationClock::moveTo(*wide, 100ms);
    EXPECT_GT(wide->verticalScrollBar()->value(), 0) << "animated, not a jump";
    EXPECT_LT(wide->verticalScrollBar()->value(), 610) << "animated, not a jump";
    AnimationClock::moveTo(*wide, 1s);
    AnimationClock::moveTo(*narrow, 1s);
    EXPECT_EQ(wide->verticalScrollBar()->value(), 610); // 10 + 3 × 200
    // Half the row's height is added and half the view's taken off, which gives 510 and puts the
    // row's middle at the middle of the pane.
    EXPECT_EQ(narrow->verticalScrollBar()->value(), 610 + 100 - 200);

    store->setFocusedUnits({});
    // The tracker writes this entry while the user scrolls; following it would make the pane
    // scroll itself.
    store->setReadingUnits({{quenor, 1}});
    settle();
    AnimationClock::moveTo(*wide, 1s);
    EXPECT_EQ(wide->verticalScrollBar()->value(), 610) << "no unit, or the reading position, scrolls nothing";
}

TEST_F(ReadingPositionTest, AStepsUnitWhoseRowComesLaterIsScrolledToOnceItIsThere)
{
    const AnimationClock clock;
    const auto area = pane({300, 300});
    new FocusedUnitScroller(area.get(), quenor, *store, FocusedUnitScroller::Placement::top);
    store->setFocusedUnits({{quenor, 103}});
    settle();
    auto* column = static_cast<QVBoxLayout*>(area->widget()->layout());
    // The new row's top is at 10 + 2 × 300 = 610. Its 600 px height makes the content 1210 px
    // high, so the view can scroll that far.
    column->insertWidget(2, unitRow(103, 600));
    settle();
    AnimationClock::moveTo(*area, 1s);
    EXPECT_EQ(area->verticalScrollBar()->value(), 610);
}

TEST_F(ReadingPositionTest, ScrollingSixtyRowsOrMovingTheActivePaneRebuildsNoText)
{
    QList<QWidget*> rows;
    for (qint64 unit = 1; unit <= 60; ++unit)
        rows.append(textRow(unit, quenor));
    const std::unique_ptr<QScrollArea> area(scrollArea(rows));
    area->resize(400, 500);
    new ReadingPositionTracker(area.get(), quenor, *store);
    new ActivePanel(area.get(), *store, quenor);
    area->show();
    settle();
    // The addresses of the documents are kept, not their text, so replacing one by an equal copy
    // would be noticed.
    const QList<const QTextDocument*> before = documentsOf(*area);
    ASSERT_EQ(before.size(), 60);

    QScrollBar* bar = area->verticalScrollBar();
    // This also guards the loop below: with a maximum under 7 the integer step would be 0 and the
    // loop would not end.
    ASSERT_GT(bar->maximum(), 1000);
    // Eight stops. Rounding the step down leaves the last one at most 6 px short of the end, so
    // the final position lies among the last rows.
    for (int value = 0; value <= bar->maximum(); value += bar->maximum() / 7) {
        bar->setValue(value);
        settle();
    }
    EXPECT_GT(readingUnit(quenor).value_or(0), 50);
    // The pane becomes active and then inactive again, so both changes of state are covered by the
    // comparison.
    store->setActivePane(quenor);
    store->setActivePane(lumask);
    settle();
    EXPECT_EQ(documentsOf(*area), before);
}

} // namespace
