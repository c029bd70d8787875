/*
 * Checks that a press inside a pane makes it the store's active pane, and that the active pane
 * shows a bar, reports itself as selected to accessibility and is the one arrow keys step. The
 * fixture lays two panes side by side and ties an ActivePanel to each, all on one store. Simulated
 * presses go to child widgets and the result is read from the store; in the other direction,
 * setting the active pane on the store must change the bars at once. The window has to be shown
 * first, since a bar in a hidden window does not count as visible.
 */
#include "ReaderFixture.h"

#include "reader/ActivePanel.h"
#include "reader/ReaderArrowKeys.h"
#include "support/SourceIDs.h"

#include <QAccessible>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {


// Two panes side by side, each a header with a button over a scroll area.
class ActivePanelTest : public ReaderFixture {
protected:
    // Plain pointers for access only: the layouts make the widgets children of reader, which owns
    // them.
    struct Pane {
        QWidget* widget;
        QPushButton* button;
        QScrollArea* area;
        ActivePanel* panel;
    };

    QWidget reader;
    QList<Pane> panes;

    void SetUp() override
    {
        // The base set-up runs first because the panels below are built on store, which is not
        // created here.
        ReaderFixture::SetUp();
        auto* row = new QHBoxLayout(&reader);
        for (const QString& id : {quenor, lumask}) {
            auto* widget = new QWidget;
            auto* column = new QVBoxLayout(widget);
            auto* button = new QPushButton(L("Unpin"));
            column->addWidget(button);
            QList<QWidget*> rows;
            // Ten rows overflow the 400 pixel high window, which gives the arrow key test room to
            // scroll to 100.
            for (qint64 unit = 1; unit <= 10; ++unit)
                rows.append(unitRow(unit, 120));
            QScrollArea* area = scrollArea(rows);
            column->addWidget(area);
            row->addWidget(widget);
            panes.append({widget, button, area, new ActivePanel(widget, *store, id)});
        }
        reader.resize(600, 400);
    }

    void TearDown() override
    {
        panes.clear();
        ReaderFixture::TearDown();
    }

    static bool selected(QWidget* widget)
    {
        // Reads the state through the accessible interface, as a screen reader would, and not
        // through a property of the panel.
        return QAccessible::queryAccessibleInterface(widget)->state().selected;
    }
};

TEST_F(ActivePanelTest, TheActivePaneShowsItsBarAndIsSelected)
{
    reader.show();
    settle();
    EXPECT_FALSE(panes[0].panel->bar()->isVisible());
    EXPECT_FALSE(selected(panes[0].widget));

    store->setActivePane(quenor);
    EXPECT_TRUE(panes[0].panel->bar()->isVisible());
    EXPECT_FALSE(panes[1].panel->bar()->isVisible());
    EXPECT_TRUE(selected(panes[0].widget));
    EXPECT_FALSE(selected(panes[1].widget));
    // The bar lies over the pane's top edge, two pixels high, so the point at y = 1 sampled below
    // falls inside it. Being transparent for the mouse, it lets presses there through to the
    // widget beneath.
    EXPECT_EQ(panes[0].panel->bar()->geometry(), QRect(0, 0, panes[0].widget->width(), 2));
    EXPECT_TRUE(panes[0].panel->bar()->testAttribute(Qt::WA_TransparentForMouseEvents));

    const QImage image = reader.grab().toImage();
    const QPoint barPoint = panes[0].widget->mapTo(&reader, QPoint(panes[0].widget->width() / 2, 1));
    EXPECT_EQ(image.pixelColor(barPoint), reader.palette().color(QPalette::Highlight));

    // This id belongs to neither pane, so the bar that was lit must go out.
    store->setActivePane(QStringLiteral("matn"));
    EXPECT_FALSE(panes[0].panel->bar()->isVisible());
    EXPECT_FALSE(selected(panes[0].widget));
}

TEST_F(ActivePanelTest, APressAnywhereInAPaneActivatesItAndStillReachesTheChild)
{
    reader.show();
    settle();
    // The spy shows that the press is watched and not consumed: the button must still emit its
    // click.
    QSignalSpy clicked(panes[1].button, &QPushButton::clicked);
    QTest::mouseClick(panes[1].button, Qt::LeftButton);
    EXPECT_EQ(store->activePane(), lumask);
    EXPECT_EQ(clicked.count(), 1) << "the header button still fires";

    // Mouse events of a scroll area arrive at its viewport, so the press is sent there. The check
    // stands between press and release because activation must not wait for the release.
    QTest::mousePress(panes[0].area->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(store->activePane(), quenor) << "on press, before any release";
    QTest::mouseRelease(panes[0].area->viewport(), Qt::LeftButton, {}, QPoint(20, 20));

    // The point falls in the margin of the reader's layout, so the active pane has to stay as it
    // was.
    QTest::mouseClick(&reader, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(store->activePane(), quenor) << "outside every pane";
}

TEST_F(ActivePanelTest, APressActivatesTheInnermostPaneAndAPaneGoneIsForgotten)
{
    const QString brisken = QStringLiteral("brisken");
    // The inner widget is a child of the first pane's scrolled content, so a press on its button
    // lies inside both panes and the nearer one must win.
    auto* inner = new QWidget(panes[0].area->widget());
    inner->setGeometry(0, 0, 80, 40);
    auto* innerButton = new QPushButton(QStringLiteral("inner"), inner);
    new ActivePanel(inner, *store, brisken);
    reader.show();
    settle();

    QTest::mouseClick(innerButton, Qt::LeftButton);
    EXPECT_EQ(store->activePane(), brisken) << "the pane inside another";
    QTest::mouseClick(panes[0].button, Qt::LeftButton);
    EXPECT_EQ(store->activePane(), quenor);

    // Deleting the widget leaves dangling pointers in the last entry, which is dropped before
    // anything reads it. The presses that follow must work although one registered pane no longer
    // exists.
    delete panes[1].widget;
    panes.removeLast();
    settle();
    QTest::mouseClick(innerButton, Qt::LeftButton);
    EXPECT_EQ(store->activePane(), brisken);
    delete inner;
    QTest::mouseClick(panes[0].button, Qt::LeftButton);
    EXPECT_EQ(store->activePane(), quenor);
}

TEST_F(ActivePanelTest, ArrowKeysStepTheActivePaneAndScrollNothing)
{
    installReaderArrowKeys(&reader, *store);
    reader.show();
    QApplication::setActiveWindow(&reader);
    panes[1].area->setFocus();
    settle();
    store->setActivePane(lumask);
    QScrollBar* bar = panes[1].area->verticalScrollBar();
    // Starting away from the top lets a scroll in either direction show up, for Down as well as
    // for Up.
    bar->setValue(100);

    QTest::keyClick(panes[1].area, Qt::Key_Down);
    settle();
    const QStringList steps = library->calls.filter(QStringLiteral("adjacentBookPage"));
    ASSERT_EQ(steps.size(), 1);
    // The third argument is the direction: true for Down here, false for Up below.
    EXPECT_TRUE(steps[0].startsWith(QStringLiteral("adjacentBookPage(lumask,0,true,1,"))) << steps[0].toStdString();
    EXPECT_EQ(bar->value(), 100) << "the key was consumed";

    // Clearing the log lets the second key be counted from zero.
    library->calls.clear();
    QTest::keyClick(panes[1].area, Qt::Key_Up);
    settle();
    EXPECT_EQ(library->calls.filter(QStringLiteral("adjacentBookPage")).size(), 1);
    // value(0) gives an empty string on an empty list, so a missing call fails the check and does
    // not index out of range.
    EXPECT_TRUE(library->calls.filter(QStringLiteral("adjacentBookPage")).value(0).contains(QStringLiteral(",false,")));
    EXPECT_EQ(bar->value(), 100);
}

} // namespace
