#include "CommandsFixture.h"

#include "app/SettingsWindow.h"
#include "views/WindowPlacement.h"

#include <QScreen>

namespace {

// A window manager's frame: a title bar and thin borders.
constexpr QMargins frame(2, 30, 2, 2);

QMargins drawnFrame(const QWidget& window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

bool centredIn(const QRect& inner, const QRect& outer)
{
    const QPoint offset = inner.center() - outer.center();
    return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
}

// Where the main window and the settings window opened over it go on a screen
// with this available area, frames included.
struct Placement {
    QSize client;
    QRect main;
    QRect settings;
};

Placement placeOn(const QRect& available, const QMargins& margins)
{
    Placement placed;
    placed.main = MainWindow::openingFrame(available, margins, std::nullopt);
    placed.client = placed.main.marginsRemoved(margins).size();
    placed.settings = SettingsWindow::openingFrame(available, margins, placed.main);
    return placed;
}

TEST(WindowPlacement, BothWindowsFitTheAvailableAreaFrameIncluded)
{
    struct Case {
        const char* name;
        QRect available;
        QSize client;
    };
    const Case cases[] = {
        {"1280x800", {0, 0, 1280, 800}, {1180, 768}},
        {"1280x800 under a top panel", {0, 32, 1280, 768}, {1180, 736}},
        {"1280x800 beside a left dock", {64, 0, 1216, 800}, {1180, 768}},
        {"1600x1000", {0, 0, 1600, 1000}, {1180, 800}},
        {"1600x1000 under a panel", {0, 27, 1600, 973}, {1180, 800}},
        {"1024x600", {0, 0, 1024, 600}, {1020, 568}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QMargins& margins : {frame, QMargins()}) {
            const Placement placed = placeOn(c.available, margins);
            if (margins == frame) {
                EXPECT_EQ(placed.client, c.client);
            }
            EXPECT_TRUE(c.available.contains(placed.main));
            EXPECT_TRUE(centredIn(placed.main, c.available));
            EXPECT_TRUE(c.available.contains(placed.settings));
            EXPECT_TRUE(centredIn(placed.settings, placed.main));
        }
    }
}

TEST(WindowPlacement, CentredOverTheAnchorThenMovedInside)
{
    const QRect available(0, 30, 1280, 770);
    struct Case {
        const char* name;
        QRect anchor;
        QSize size;
        QRect placed;
    };
    const Case cases[] = {
        {"over the middle", {240, 130, 800, 600}, {400, 300}, {440, 280, 400, 300}},
        {"anchor off the right edge", {1100, 200, 400, 300}, {544, 650}, {736, 30, 544, 650}},
        {"anchor above the area", {100, -200, 300, 300}, {400, 300}, {50, 30, 400, 300}},
        {"anchor past the bottom", {100, 700, 300, 300}, {400, 300}, {50, 500, 400, 300}},
        // Too large: the title bar's corner stays inside.
        {"larger than the area", {0, 30, 1280, 770}, {1400, 900}, {0, 30, 1400, 900}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(centredOver(c.anchor, c.size, available), c.placed) << c.name;
}

using WindowPlacementTest = CommandsFixture;

// On whatever screen the test runs (the suite also runs on 1280x800 and
// 1600x1000 screens): the main window is centred in the available area and the
// settings window over it, both inside it with their frames.
TEST_F(WindowPlacementTest, TheWindowsOpenInsideTheScreenCentred)
{
    open();
    const QRect available = window->screen()->availableGeometry();
    // Run on a screen of a given size, the test makes sure it has it.
    if (const QString expected = qEnvironmentVariable("SORVIK_EXPECTED_SCREEN"); !expected.isEmpty()) {
        EXPECT_EQ(QStringLiteral("%1x%2").arg(available.width()).arg(available.height()), expected);
        EXPECT_FALSE(drawnFrame(*window).isNull()) << "the windows have frames";
    }
    EXPECT_TRUE(available.contains(window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y();
    EXPECT_TRUE(centredIn(window->frameGeometry(), available));
    // As large as the default size, or as the area where that does not fit with the frame.
    const QMargins drawn = drawnFrame(*window);
    EXPECT_EQ(window->width(), std::min(1180, available.width() - drawn.left() - drawn.right()));
    EXPECT_EQ(window->height(), std::min(800, available.height() - drawn.top() - drawn.bottom()));

    // Moved away first: the settings window follows the window it is opened from.
    const QRect moved = centredOver(window->frameGeometry().translated(-40, -30), window->frameGeometry().size(), available);
    window->move(moved.topLeft());
    settle();
    SettingsWindow* settings = app->showSettings();
    settle();
    EXPECT_TRUE(available.contains(settings->frameGeometry()));
    EXPECT_TRUE(centredIn(settings->frameGeometry(), window->frameGeometry()));
}

} // namespace
