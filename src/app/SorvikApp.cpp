#include "app/SorvikApp.h"

#include "app/AppCommands.h"
#include "app/ContentView.h"
#include "app/MainWindow.h"
#include "chat/views/StudyChatPanel.h"
#include "screens/SettingsForm.h"
#include "state/StudyStore.h"
#include "views/ControlWheel.h"
#include "views/InterfaceLanguage.h"
#include "views/X11Windows.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QScreen>

SorvikApp::SorvikApp()
    : SorvikApp(std::make_unique<StudyStore>(Defaults::standard(), StudyStore::Services::standard()))
{
}

SorvikApp::SorvikApp(std::unique_ptr<StudyStore> store)
    : SorvikApp(std::move(store), Services{})
{
}

SorvikApp::SorvikApp(std::unique_ptr<StudyStore> store, Services services)
    : m_store(std::move(store))
    , m_updater(std::make_unique<UpdateController>(std::move(services.releaseFeed)))
    , m_keyStore(std::move(services.keyStore))
{
    followInterfaceLanguage(*m_store);
    guardControlsFromWheel();
    // The chat panel sits below the settings screens, so its settings sheet
    // is handed the form from here.
    StudyChatPanel::setDefaultSettingsContent([](StudyStore& store) { return new SettingsForm(store); });
    connect(m_store.get(), &StudyStore::languageChanged, m_updater.get(), &UpdateController::relabel);
    AppCommands::Handlers handlers;
    handlers.newWindow = [this] { newWindow(); };
    handlers.showSettings = [this] { showSettings(); };
    handlers.checkForUpdates = [this] { m_updater->checkForUpdates(); };
    handlers.quit = [this] { quit(); };
    handlers.currentWindow = [this] { return currentWindow(); };
    m_commands = std::make_unique<AppCommands>(*m_store, std::move(handlers));
    QCoreApplication::instance()->installNativeEventFilter(this);
}

SorvikApp::~SorvikApp()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
    for (const QPointer<QWidget>& window : m_windows)
        delete window.data();
    // Closed ones too, whose deletion may not have come yet: none may outlive the store.
    // Collected first: deleting one deletes its alerts, sheets and pop-ups,
    // which are top-level widgets of their own.
    QList<QPointer<SettingsWindow>> settingsWindows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* settings = qobject_cast<SettingsWindow*>(widget); settings && &settings->store() == m_store.get())
            settingsWindows.append(settings);
    for (const QPointer<SettingsWindow>& settings : settingsWindows)
        delete settings.data();
    m_commands.reset();
    m_updater.reset();
}

MainWindow* SorvikApp::newWindow()
{
    const MainWindow* previous = currentWindow();
    auto* window = new MainWindow(*m_store);
    // A second window opened exactly over the first would look like nothing happened.
    if (previous != nullptr)
        window->placeBeside(previous->frameGeometry());
    window->content()->setOpenSettings([this] { showSettings(SettingsWindow::Tab::reading); });
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->installEventFilter(this);
    m_commands->addMenus(window);
    m_windows.append(window);
    m_lastActive = window;
    window->show();
    return window;
}

MainWindow* SorvikApp::currentWindow() const
{
    if (auto* active = qobject_cast<MainWindow*>(QApplication::activeWindow()); active && windows().contains(active))
        return active;
    if (auto* last = qobject_cast<MainWindow*>(m_lastActive.data()))
        return last;
    const QList<MainWindow*> open = windows();
    return open.isEmpty() ? nullptr : open.last();
}

SettingsWindow* SorvikApp::showSettings(SettingsWindow::Tab tab)
{
    // Over the window in front: the one it was asked from.
    const QWidget* from = QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : currentWindow();
    SettingsWindow* settings = SettingsWindow::open(*m_store, tab, m_keyStore, from);
    m_commands->addKeys(settings);
    return settings;
}

void SorvikApp::quit()
{
    for (MainWindow* window : windows())
        window->close();
    if (SettingsWindow* settings = SettingsWindow::find(*m_store))
        settings->close();
    if (QMessageBox* dialog = m_updater->dialog())
        dialog->close();
    QCoreApplication::quit();
}

QList<MainWindow*> SorvikApp::windows() const
{
    QList<MainWindow*> open;
    for (const QPointer<QWidget>& window : m_windows)
        if (auto* shown = qobject_cast<MainWindow*>(window.data()))
            open.append(shown);
    return open;
}

void SorvikApp::activate()
{
    MainWindow* window = qobject_cast<MainWindow*>(m_lastActive.data());
    if (window == nullptr && !windows().isEmpty())
        window = windows().last();
    if (window == nullptr) {
        newWindow()->activateWindow();
        return;
    }
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
    bringSheetsForward(*window);
}

namespace {

// The dialogs shown over the window in windows of their own; with
// `blocking`, only the window-modal ones (sheets and alerts).
QList<QDialog*> dialogsOver(const QWidget& window, bool blocking)
{
    QList<QDialog*> shown;
    for (QDialog* dialog : window.findChildren<QDialog*>())
        if (dialog->isVisible() && dialog->isWindow() && (!blocking || dialog->windowModality() != Qt::NonModal))
            shown.append(dialog);
    return shown;
}

} // namespace

void SorvikApp::bringSheetsForward(QWidget& window)
{
    // Its sheets and alerts stay above it, where the user has to answer them.
    for (QDialog* dialog : dialogsOver(window, false)) {
        dialog->raise();
        dialog->activateWindow();
    }
}

bool SorvikApp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        if (auto* window = qobject_cast<MainWindow*>(watched)) {
            m_lastActive = window;
            // A window a sheet blocks takes no keys, Quit's among them: the
            // sheet in front of it is given them instead (a window manager
            // may activate the window itself when it is clicked).
            if (!dialogsOver(*window, true).isEmpty())
                QMetaObject::invokeMethod(window, [this, window] { bringSheetsForward(*window); }, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

bool SorvikApp::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/)
{
    if (const std::optional<X11Windows::Press> press = X11Windows::leftPress(eventType, message)) {
        // The same press reported again (once for each device it passes
        // through) would close the menu it opened.
        if (press->time == m_pressPastSheet)
            return true;
        // An open pop-up takes the press itself, closing where it falls outside.
        if (QApplication::activePopupWidget() != nullptr)
            return false;
        for (MainWindow* window : windows()) {
            if (window->internalWinId() == press->window && !dialogsOver(*window, true).isEmpty()
                && m_commands->openQuitPastSheet(window, press->place / window->devicePixelRatio())) {
                m_pressPastSheet = press->time;
                return true;
            }
        }
        return false;
    }
    const std::optional<WId> closing = X11Windows::closeRequest(eventType, message);
    if (!closing)
        return false;
    for (MainWindow* window : windows()) {
        // Qt drops the window manager's close of a window a sheet blocks; the
        // user who closes it still means it, sheet or not.
        if (window->internalWinId() == *closing && !dialogsOver(*window, true).isEmpty()) {
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}
