/*
 * Builds the two-tab settings window and keeps one visible per store. open() reuses the window
 * that find() returns or makes and places a new one, then selects the tab and brings it forward.
 * Each tab is a scroll area around a RelabelHost, which is given a function that makes the
 * content; form() and sources() reach through both layers. The tab titles and icons belong to the
 * window itself, so relabel() sets them again when the language or the appearance changes.
 */
#include "app/SettingsWindow.h"

#include "screens/SourcesView.h"
#include "state/StudyStore.h"
#include "views/RelabelHost.h"
#include "views/Symbols.h"
#include "views/WindowPlacement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>

namespace {

// Null when the index has no tab or a layer is of another type, so callers check before they ask
// for the child.
RelabelHost* hostOf(const QTabWidget& tabs, int index)
{
    auto* area = qobject_cast<QScrollArea*>(tabs.widget(index));
    return area != nullptr ? qobject_cast<RelabelHost*>(area->widget()) : nullptr;
}

} // namespace

SettingsWindow::SettingsWindow(StudyStore& store, SettingsForm::KeyStore keyStore, QWidget* parent)
    : QTabWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setDocumentMode(true);
    // Shorter only on a screen too low for it: its tabs scroll.
    setFixedWidth(windowSize.width());
    setMinimumHeight(minimumHeight);
    setMaximumHeight(windowSize.height());
    resize(windowSize);
    // The tabs are added in the order of the Tab enum, because its values serve as tab indexes
    // throughout. The key store is captured by value, since the function may run again after the
    // constructor's argument is gone; the store is captured by reference and must outlive the
    // window.
    addTab(makeTab([&store, keyStore] { return new SettingsForm(store, keyStore); }), QString());
    addTab(makeTab([&store] { return new SourcesView(store); }), QString());
    connect(&store, &StudyStore::languageChanged, this, &SettingsWindow::relabel);
    // The symbols come in the appearance's own colours.
    connect(&store, &StudyStore::appearanceChanged, this, &SettingsWindow::relabel);
    // Called once both tabs exist, since a title or icon can be set only on an existing index.
    // Until here the tabs have empty titles.
    relabel();
}

SettingsWindow* SettingsWindow::open(StudyStore& store, Tab tab, const SettingsForm::KeyStore& keyStore,
                                     const QWidget* openedFrom)
{
    SettingsWindow* window = find(store);
    if (window == nullptr) {
        window = new SettingsWindow(store, keyStore);
        // Held weakly: should the opener be gone when the placement is worked out, the new
        // window's own screen and its available area stand in for it.
        const QPointer<const QWidget> from = openedFrom != nullptr ? openedFrom->window() : nullptr;
        placeWindow(*window, [window, from](const QMargins& frame) {
            const QRect available = (from ? from->screen() : window->screen())->availableGeometry();
            return openingFrame(available, frame, from ? from->frameGeometry() : available);
        });
    }
    window->setCurrentTab(tab);
    // Clears the minimized flag alone, so any other window state stays as it was; show() by itself
    // would leave a minimized window minimized.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QRect SettingsWindow::openingFrame(const QRect& available, const QMargins& frame, const QRect& openedFrom)
{
    // The margins come off before the size is limited and go back on for centring, so the frame
    // fits too. In an area of 1280 by 600 with a 30 pixel title bar, the content becomes 540 by
    // 570 and the whole frame 540 by 600.
    const QSize size = windowSize.boundedTo(available.size().shrunkBy(frame));
    return centredOver(openedFrom, size.grownBy(frame), available);
}

SettingsWindow* SettingsWindow::find(const StudyStore& store)
{
    // Looks through the application's windows and not at a stored pointer, so nothing has to be
    // reset when a window deletes itself. Stores are compared by address.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<SettingsWindow*>(widget);
        // One closed and on its way out is as good as gone.
        if (window != nullptr && &window->m_store == &store && window->isVisible())
            return window;
    }
    return nullptr;
}

SettingsForm* SettingsWindow::form() const
{
    // Asked of the host on each call, because a rebuild replaces the child. A caller should not
    // keep the result across a language change.
    RelabelHost* host = hostOf(*this, int(Tab::reading));
    return host != nullptr ? qobject_cast<SettingsForm*>(host->child()) : nullptr;
}

SourcesView* SettingsWindow::sources() const
{
    RelabelHost* host = hostOf(*this, int(Tab::library));
    return host != nullptr ? qobject_cast<SourcesView*>(host->child()) : nullptr;
}

QWidget* SettingsWindow::makeTab(const std::function<QWidget*()>& make)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(new RelabelHost(m_store, make));
    return area;
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    QTabWidget::showEvent(event);
    // Returns at once when a main window has opened the library already.
    if (!event->spontaneous())
        m_store.start();
}

void SettingsWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape with a modifier held, like every other key, goes on to the tab widget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else
        QTabWidget::keyPressEvent(event);
}

void SettingsWindow::relabel()
{
    setWindowTitle(L(QStringLiteral("Settings")));
    setTabText(int(Tab::reading), L(QStringLiteral("Reading")));
    setTabIcon(int(Tab::reading), Symbols::icon(QStringLiteral("textformat.size")));
    setTabText(int(Tab::library), L(QStringLiteral("Library")));
    setTabIcon(int(Tab::library), Symbols::icon(QStringLiteral("books.vertical")));
}
