#include "CommandsFixture.h"

#include "app/SettingsWindow.h"
#include "views/WindowPlacement.h"
#include "support/widgets/Screenshots.h"

#include <QLabel>
#include <QPainter>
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
    EXPECT_EQ(window->size(), MainWindow::openingSize(available.size(), drawnFrame(*window)));

    // Moved away first: the settings window follows the window it is opened from.
    const QRect moved = centredOver(window->frameGeometry().translated(-40, -30), window->frameGeometry().size(), available);
    window->move(moved.topLeft());
    settle();
    SettingsWindow* settings = app->showSettings();
    settle();
    EXPECT_TRUE(available.contains(settings->frameGeometry()));
    EXPECT_TRUE(centredIn(settings->frameGeometry(), window->frameGeometry()));
}

// The two windows as they open on a 1280x800 screen, drawn with a frame each.
TEST_F(WindowPlacementTest, ScreenshotAt1280x800)
{
    open();
    const QRect available(0, 0, 1280, 800);
    const Placement placed = placeOn(available, frame);
    SettingsWindow* settings = app->showSettings();
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("settings-window-1280x800"), [&] {
        // The program's own way of changing language: both windows rebuild.
        store().setLanguage(AppLanguages::current());
        settle();
        window->resize(placed.client);
        settle();
        QPixmap screen(available.size());
        screen.fill(QColor(0x3b, 0x4a, 0x5c));
        QPainter painter(&screen);
        for (const auto& [shown, at] : {std::pair<QWidget*, QRect>{window, placed.main}, {settings, placed.settings}}) {
            painter.fillRect(at, window->palette().color(QPalette::Mid));
            painter.setPen(window->palette().color(QPalette::WindowText));
            painter.drawText(QRect(at.left(), at.top(), at.width(), frame.top()), Qt::AlignCenter, shown->windowTitle());
            painter.drawPixmap(at.marginsRemoved(frame).topLeft(), shown->grab());
        }
        painter.end();
        auto* label = new QLabel;
        label->setPixmap(screen);
        return std::unique_ptr<QWidget>(label);
    }, available.size());
    ASSERT_EQ(shots.size(), 4);
    for (const Screenshot& shot : shots) {
        // The settings window's middle shows its own background, not the desktop's.
        EXPECT_NE(pixelAt(shot.image, placed.settings.center()), QColor(0x3b, 0x4a, 0x5c)) << shot.suffix().toStdString();
        EXPECT_EQ(pixelAt(shot.image, {2, 2}), QColor(0x3b, 0x4a, 0x5c)) << shot.suffix().toStdString();
    }
}

} // namespace
