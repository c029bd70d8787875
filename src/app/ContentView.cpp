/*
 * Lays out a window's sidebar and navigation stack, and keeps a welcome sheet and an error alert
 * in step with the store. Each side is made by a factory handed to its RelabelHost, so the current
 * widget is looked up through the host rather than kept. Store signals lead to updateWelcome() and
 * updateAlert(), which show nothing until showOverlays() has set m_onScreen and then calls both to
 * catch up. The alert can be a child of the sheet, so taking the sheet down may mean building the
 * alert again.
 */
#include "app/ContentView.h"

#include "app/BookPageScreen.h"
#include "app/ChapterView.h"
#include "app/HomeView.h"
#include "app/NavigationStack.h"
#include "app/SidebarView.h"
#include "app/WelcomeSheet.h"
#include "chat/views/StudyChatPanel.h"
#include "reader/ReaderView.h"
#include "screens/WordStudyView.h"
#include "state/StudyStore.h"
#include "views/RelabelHost.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QWindow>

// m_store is declared before the hosts, so it is bound by the time either factory can run.
ContentView::ContentView(StudyStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_splitter(new QSplitter(Qt::Horizontal, this))
    , m_sidebarHost(new RelabelHost(store, [this] { return new SidebarView(m_store, {}); }))
    , m_stackHost(new RelabelHost(store, [this] { return makeStack(); }))
{
    m_sidebarHost->setMinimumWidth(sidebarMinimum);
    m_sidebarHost->setMaximumWidth(sidebarMaximum);
    m_splitter->addWidget(m_sidebarHost);
    m_splitter->addWidget(m_stackHost);
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    // Extra window width goes to the stack; the sidebar keeps its own.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({sidebarWidth, 10000});
    m_splitter->setChildrenCollapsible(false);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    // A rebuild swaps in another stack, so its title is read and announced afresh.
    connect(m_stackHost, &RelabelHost::rebuilt, this, [this] { Q_EMIT titleChanged(title()); });
    // Queued: choosing a language sets two properties in a row, and the sheet
    // must not close between them.
    for (const auto changed : {&StudyStore::languageChanged, &StudyStore::showTutorialChanged}) {
        // The flag folds a burst into one call: a language and a tutorial change in a row queue
        // updateWelcome() once.
        connect(&store, changed, this, [this] {
            if (!m_welcomeQueued) {
                m_welcomeQueued = true;
                QMetaObject::invokeMethod(this, &ContentView::updateWelcome, Qt::QueuedConnection);
            }
        });
    }
    connect(&store, &StudyStore::errorChanged, this, &ContentView::updateAlert);
}

// Look this up at each use: a rebuild replaces the widget, and the cast gives null when the host
// holds no SidebarView.
SidebarView* ContentView::sidebar() const { return qobject_cast<SidebarView*>(m_sidebarHost->child()); }

NavigationStack* ContentView::stack() const { return qobject_cast<NavigationStack*>(m_stackHost->child()); }

WelcomeSheet* ContentView::welcomeSheet() const { return m_sheet; }

QMessageBox* ContentView::alert() const { return m_alert; }

QString ContentView::title() const
{
    const NavigationStack* shown = stack();
    return shown != nullptr ? shown->title() : QString();
}

// Runs for every rebuild, so the title signal is connected here, once per stack.
QWidget* ContentView::makeStack()
{
    auto* stack = new NavigationStack(
        m_store,
        [this] {
            HomeView::Options options;
            // Read when clicked: the window may be given it after the screen is built.
            options.openSettings = [this] {
                if (m_openSettings)
                    m_openSettings();
            };
            return new HomeView(m_store, options);
        },
        [this](const Route& route) { return makeScreen(route); });
    connect(stack, &NavigationStack::titleChanged, this, &ContentView::titleChanged);
    return stack;
}

// The destination is tested as a chapter, then as the reader. Whatever remains must hold a
// BookHit, since std::get throws std::bad_variant_access for another alternative.
QWidget* ContentView::makeScreen(const Route& route)
{
    if (const auto* chapter = std::get_if<Chapter>(&route.destination))
        return new ChapterView(m_store, *chapter);
    if (route.isReader()) {
        ReaderFactories factories;
        factories.wordSheet = [](StudyStore& store, const QString& word, const std::optional<Passage>& passage,
                                 QWidget* parent) -> QDialog* { return new WordStudyView(store, word, passage, parent); };
        factories.chatPanel = [](StudyStore& store, QWidget* parent) {
            auto* panel = new StudyChatPanel(store, parent);
            // Both callbacks keep the bare panel pointer, so they may be called only while the
            // panel lives.
            return ChatPanelHandle{panel, [panel](const QStringList& panes) { panel->setPanes(panes); },
                                   [panel](int height) { panel->setExpandedHeight(height); }};
        };
        return new ReaderView(m_store, m_store.defaults(), std::move(factories));
    }
    return new BookPageScreen(m_store, std::get<BookHit>(route.destination));
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restored window, and m_started
    // limits the rest to the first show.
    if (event->spontaneous() || m_started)
        return;
    m_started = true;
    // Every window starts the store; once the library is open this returns at once.
    m_store.start();
    // The sheet and the alert wait until the window is on the screen: a window
    // manager keeps a window-modal dialog above its parent only when the
    // parent was mapped first, and this runs before the window is mapped.
    QWindow* shown = window()->windowHandle();
    // With no window handle, or one already exposed, there is no first Expose to wait for.
    if (shown != nullptr && !shown->isExposed())
        shown->installEventFilter(this);
    else
        showOverlays();
}

bool ContentView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched == window()->windowHandle()
        && window()->windowHandle()->isExposed()) {
        // Removed at the first exposure, so later ones do not queue showOverlays() again.
        watched->removeEventFilter(this);
        // After the window's own handling of the event, which draws it.
        QMetaObject::invokeMethod(this, &ContentView::showOverlays, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void ContentView::showOverlays()
{
    m_onScreen = true;
    // The sheet goes first, so updateAlert() can find it visible and put the alert over it.
    updateWelcome();
    updateAlert();
}

void ContentView::updateWelcome()
{
    // Cleared before the early return: left set by a call that came before the window was on
    // screen, it would block every later one.
    m_welcomeQueued = false;
    if (!m_onScreen)
        return;
    // An alert up while the language changes speaks the new one.
    if (m_alert) {
        m_alert->setWindowTitle(L(QStringLiteral("Library")));
        // Relies on updateAlert() giving the alert a single button.
        m_alert->buttons().constFirst()->setText(L(QStringLiteral("OK")));
    }
    // With no language the sheet is wanted even when showTutorial() is false; with one chosen,
    // only the tutorial flag counts.
    const bool wanted = !m_store.language() || m_store.showTutorial();
    if (wanted && !m_sheet) {
        WelcomeSheet* sheet = new WelcomeSheet(m_store, window());
        m_sheet = sheet;
        connect(sheet, &QDialog::finished, this, [this, sheet] {
            // Compared with the captured sheet, so an old sheet finishing cannot clear the pointer
            // to a newer one.
            if (m_sheet == sheet)
                m_sheet = nullptr;
            sheet->deleteLater();
        });
        sheet->open();
        // The alert stays on top of the sheet.
        if (m_alert)
            m_alert->raise();
    } else if (!wanted && m_sheet) {
        WelcomeSheet* sheet = m_sheet;
        // Cleared before updateAlert() runs below, which then picks the window as the parent.
        m_sheet = nullptr;
        // An alert shown over the sheet would go with it: show it over the window instead.
        const bool alertOnSheet = m_alert && m_alert->parentWidget() == sheet;
        if (alertOnSheet) {
            QMessageBox* alert = m_alert;
            m_alert = nullptr;
            // hide() does not emit finished, so the store keeps its error and updateAlert() can
            // build a new alert from it. The old one is deleted with its parent, the sheet.
            alert->hide();
        }
        sheet->hide();
        sheet->deleteLater();
        if (alertOnSheet)
            updateAlert();
    }
}

// Brings the alert in line with the store's error: a new error while one is up changes the text in
// place, and a cleared error takes the alert down.
void ContentView::updateAlert()
{
    if (!m_onScreen)
        return;
    const std::optional<QString> error = m_store.error();
    if (error && m_alert) {
        m_alert->setText(*error);
        return;
    }
    if (error) {
        QWidget* over = m_sheet && m_sheet->isVisible() ? static_cast<QWidget*>(m_sheet) : window();
        m_alert = new QMessageBox(over);
        m_alert->setObjectName(QStringLiteral("libraryAlert"));
        m_alert->setWindowModality(Qt::WindowModal);
        m_alert->setIcon(QMessageBox::Warning);
        m_alert->setWindowTitle(L(QStringLiteral("Library")));
        // The library's own words, never read as markup.
        m_alert->setTextFormat(Qt::PlainText);
        m_alert->setText(*error);
        m_alert->addButton(L(QStringLiteral("OK")), QMessageBox::AcceptRole);
        // Dismissing the alert clears the error in the store, whichever way the dialog was
        // finished.
        connect(m_alert, &QDialog::finished, this, [this] { m_store.setError(std::nullopt); });
        connect(m_alert, &QDialog::finished, m_alert, &QObject::deleteLater);
        m_alert->open();
    } else if (m_alert) {
        QMessageBox* alert = m_alert;
        m_alert = nullptr;
        // Hidden rather than finished, so this path does not call setError() again.
        alert->hide();
        alert->deleteLater();
    }
}
