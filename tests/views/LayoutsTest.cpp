/*
 * Checks that withMargins ties its left and right margins to the leading and trailing edges. A
 * divider in its holder is shown in a window of one direction, then measured in that direction
 * and, once the window is turned, in the other, at three widths each.
 */
#include "views/Layouts.h"

#include <QApplication>
#include <QFrame>
#include <QTest>
#include <QVBoxLayout>

// A margin given as the leading one stays at the leading edge in either
// direction, also when the direction changes while the widget is shown (the
// interface language switched), at any width.
TEST(WithMargins, LeftAndRightAreTheLeadingAndTrailingEdges)
{
    // The two differ so that margins left on the wrong sides show up.
    constexpr int leading = 24;
    constexpr int trailing = 4;
    for (const Qt::LayoutDirection first : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget window;
        window.setLayoutDirection(first);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        QFrame* rule = horizontalDivider();
        QWidget* holder = withMargins(rule, QMargins(leading, 0, trailing, 0));
        layout->addWidget(holder);
        layout->addStretch(1);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const Qt::LayoutDirection second = first == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight;
        for (const Qt::LayoutDirection direction : {first, second}) {
            window.setLayoutDirection(direction);
            for (const int width : {260, 640, 1100}) {
                SCOPED_TRACE(testing::Message() << (first == Qt::RightToLeft ? "from rtl " : "from ltr ")
                                                << (direction == Qt::RightToLeft ? "rtl " : "ltr ") << width);
                window.resize(width, 80);
                // Lets the pending layout work run before the divider is measured.
                QApplication::processEvents();
                const QRect placed(rule->mapTo(&window, QPoint()), rule->size());
                const int atLeft = placed.left();
                // QRect::right() is the last column inside the rectangle, hence the 1. At width
                // 260, left to right, the divider covers columns 24 to 255, and 260 - 1 - 255
                // gives 4.
                const int atRight = window.width() - 1 - placed.right();
                EXPECT_EQ(atLeft, direction == Qt::LeftToRight ? leading : trailing);
                EXPECT_EQ(atRight, direction == Qt::LeftToRight ? trailing : leading);
            }
        }
    }
}
