/*
 * Checks where popups and menus land relative to an anchor and the limits they must keep to. The
 * first test feeds plain rectangles to popupRect and compares exact corners. The other two place
 * real widgets with placePopup and popUpInsideWindow and read back their geometry, so each window
 * must be exposed before anything is placed in it.
 */
#include "views/PopupPlacement.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

TEST(PopupPlacement, BesideTheAnchorAndInsideTheBounds)
{
    const QRect bounds(0, 0, 800, 600);
    const QSize size(300, 200);
    struct Case {
        const char* name;
        QRect anchor;
        Qt::Alignment horizontal;
        QPoint topLeft;
    };
    // The expected corners follow from a 4 pixel gap: below is 100 + 20 + 4 = 124, above is 450 -
    // 4 - 200 = 246. Right alignment matches right edges, 400 + 50 - 300 = 150. With the anchor
    // from 180 to 430, 176 pixels remain above and 166 below, both under 200, so above wins and
    // -24 is clamped to 0.
    const Case cases[] = {
        {"below, at the anchor's left", {100, 100, 50, 20}, Qt::AlignLeft, {100, 124}},
        {"below, at the anchor's right", {400, 100, 50, 20}, Qt::AlignRight, {150, 124}},
        {"below, centred", {400, 100, 50, 20}, Qt::AlignHCenter, {275, 124}},
        {"above where the bottom is near", {100, 450, 50, 20}, Qt::AlignLeft, {100, 246}},
        {"pushed in from the right edge", {700, 100, 50, 20}, Qt::AlignLeft, {500, 124}},
        {"pushed in from the left edge", {10, 100, 50, 20}, Qt::AlignRight, {0, 124}},
        {"no room either side: the larger, inside", {100, 180, 50, 250}, Qt::AlignLeft, {100, 0}},
        {"an anchor out of the bounds", {900, 700, 10, 10}, Qt::AlignLeft, {500, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect placed = popupRect(c.anchor, size, bounds, c.horizontal);
        EXPECT_EQ(placed.topLeft(), c.topLeft);
        EXPECT_EQ(placed.size(), size);
        EXPECT_TRUE(bounds.contains(placed));
    }
    EXPECT_EQ(popupRect({10, 10, 5, 5}, {900, 700}, bounds, Qt::AlignRight).topLeft(), QPoint(0, 0))
        << "larger than the bounds: from their top-left corner";
}

// A popup from a widget near the window's edge stays inside the window, not
// only inside the screen.
TEST(PopupPlacement, APopupStaysInsideItsWindow)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget window;
        window.setLayoutDirection(direction);
        window.setGeometry(40, 40, 420, 400);
        auto* anchor = new QLabel(QStringLiteral("i"), &window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The first four points put the 20 pixel anchor in the window's corners. At (200, 190) the
        // gap leaves 186 pixels above and 186 below, just enough for the 180 pixel popup on either
        // side.
        for (const QPoint at : {QPoint(400, 380), QPoint(0, 380), QPoint(400, 0), QPoint(0, 0), QPoint(200, 190)}) {
            SCOPED_TRACE(testing::Message() << at.x() << "," << at.y() << (direction == Qt::RightToLeft ? " rtl" : ""));
            anchor->setGeometry(QRect(at, QSize(20, 20)));
            QWidget popup(&window, Qt::Popup);
            popup.resize(320, 180);
            placePopup(&popup, anchor, anchor->rect());
            EXPECT_TRUE(window.geometry().contains(popup.geometry()));
            // Popup and window are top-level, so their geometry is global; the anchor's is
            // relative to the window and has to be mapped.
            const QRect anchorOnScreen(anchor->mapToGlobal(QPoint()), anchor->size());
            EXPECT_FALSE(popup.geometry().intersects(anchorOnScreen)) << "the anchor stays in sight";
        }
    }
}

// A menu opened near the window's right or bottom edge opens to the other side
// of its point, inside the window.
TEST(PopupPlacement, AMenuStaysInsideItsWindow)
{
    QWidget window;
    window.setGeometry(40, 40, 420, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMenu menu(&window);
    for (const char* title : {"Look Up", "Highlight", "Add Note…", "Copy"})
        menu.addAction(QString::fromUtf8(title));
    const QRect inside = window.geometry();
    for (const QPoint at : {QPoint(60, 60), QPoint(450, 60), QPoint(60, 330), QPoint(450, 330)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        popUpInsideWindow(&menu, &window, at);
        QCoreApplication::processEvents();
        EXPECT_TRUE(inside.contains(menu.geometry()));
        // Growing the rectangle by a pixel accepts a menu whose edge lies right beside the point
        // instead of on it.
        EXPECT_TRUE(menu.geometry().adjusted(-1, -1, 1, 1).contains(at)) << "a corner at the point";
        menu.close();
    }
}
