/*
 * Builds one window around the shared store: the content view in the centre, a fixed bar with the
 * Back action and, while the reader is the top screen, the reader's own toolbar. The store's path
 * switches Back on and off; the content view's title signal renames the window and also prompts
 * the toolbar check. The static functions are pure geometry, the size worked out before the place,
 * and placeBeside() feeds them the current screen.
 */
#include "app/MainWindow.h"

#include "app/ContentView.h"
#include "app/NavigationStack.h"
#include "reader/ReaderView.h"
#include "state/StudyStore.h"
#include "views/WindowPlacement.h"

#include <QAction>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>

MainWindow::MainWindow(StudyStore& store, QWidget* parent)
    : QMainWindow(parent)
    , m_store(store)
    , m_content(new ContentView(store, this))
    , m_back(new QAction(this))
{
    setCentralWidget(m_content);
    setMinimumSize(minimumWindowSize);
    placeBeside(std::nullopt);

    auto* toolbar = addToolBar(QString());
    toolbar->setObjectName(QStringLiteral("navigation"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_back->setObjectName(QStringLiteral("back"));
    m_back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    toolbar->addAction(m_back);
    connect(m_back, &QAction::triggered, this, [this] {
        if (NavigationStack* stack = m_content->stack())
            stack->back();
    });

    const auto follow = [this] { m_back->setEnabled(!m_store.path().isEmpty()); };
    connect(&store, &StudyStore::pathChanged, this, follow);
    follow();
    connect(m_content, &ContentView::titleChanged, this, &QWidget::setWindowTitle);
    connect(m_content, &ContentView::titleChanged, this, &MainWindow::showScreenToolBar);
    setWindowTitle(m_content->title());
    // Queued: after the application has taken the new language's direction.
    connect(&store, &StudyStore::languageChanged, this, &MainWindow::relabel, Qt::QueuedConnection);
    relabel();
}

// The minimum is applied last, so it wins on a small screen. With 1024x768 available and a 30
// pixel title bar, the default 1180x800 becomes 1024x738.
QSize MainWindow::openingSize(const QSize& available, const QMargins& frame)
{
    return defaultWindowSize.boundedTo(available.shrunkBy(frame)).expandedTo(minimumWindowSize);
}

QRect MainWindow::openingPlace(const QRect& available, const QSize& size, const std::optional<QRect>& beside)
{
    if (!beside)
        return centredOver(available, size, available);
    constexpr int step = 28;
    QRect place(beside->topLeft() + QPoint(step, step), size);
    // With 1920x1080 available from (0, 0) and an 1180x800 window, a neighbour at (100, 100) gives
    // (128, 128); one at (800, 100) would push the right edge out, so the corner is used.
    if (!available.contains(place))
        place.moveTopLeft(available.topLeft());
    return place;
}

// The frame is taken off to fit the size, then added back for the place.
QRect MainWindow::openingFrame(const QRect& available, const QMargins& frame, const std::optional<QRect>& beside)
{
    return openingPlace(available, openingSize(available.size(), frame).grownBy(frame), beside);
}

void MainWindow::placeBeside(const std::optional<QRect>& beside)
{
    placeWindow(*this, [this, beside](const QMargins& frame) {
        return openingFrame(screen()->availableGeometry(), frame, beside);
    });
}

bool MainWindow::sidebarShown() const { return !m_content->splitter()->widget(0)->isHidden(); }

void MainWindow::setSidebarShown(bool shown) { m_content->splitter()->widget(0)->setVisible(shown); }

void MainWindow::relabel()
{
    m_back->setText(L(QStringLiteral("Back")));
    // Points back in the reading direction: right in Arabic.
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack, nullptr, this));
}

void MainWindow::showScreenToolBar()
{
    // The reader's toolbar while the reader is on top; it hides itself while no passage is open.
    NavigationStack* stack = m_content->stack();
    auto* reader = stack != nullptr ? qobject_cast<ReaderView*>(stack->currentWidget()) : nullptr;
    QToolBar* wanted = reader != nullptr ? reader->toolBar() : nullptr;
    if (wanted == m_screenToolBar)
        return;
    // addToolBar() made this window the bar's parent; clearing that keeps the bar from being
    // deleted with the window. The guarded pointer is already null if the bar was destroyed
    // meanwhile.
    if (m_screenToolBar) {
        removeToolBar(m_screenToolBar);
        m_screenToolBar->setParent(nullptr);
    }
    m_screenToolBar = wanted;
    if (wanted)
        addToolBar(wanted);
}
