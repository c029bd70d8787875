#include "app/SorvikApp.h"

#include "app/MainWindow.h"
#include "chat/views/StudyChatPanel.h"
#include "screens/SettingsForm.h"
#include "state/StudyStore.h"
#include "views/InterfaceLanguage.h"

#include <QDialog>
#include <QEvent>

SorvikApp::SorvikApp()
    : SorvikApp(std::make_unique<StudyStore>(Defaults::standard(), StudyStore::Services::standard()))
{
}

SorvikApp::SorvikApp(std::unique_ptr<StudyStore> store)
    : m_store(std::move(store))
{
    followInterfaceLanguage(*m_store);
    // The chat panel sits below the settings screens, so its settings sheet
    // is handed the form from here.
    StudyChatPanel::setDefaultSettingsContent([](StudyStore& store) { return new SettingsForm(store); });
}

SorvikApp::~SorvikApp()
{
    for (const QPointer<MainWindow>& window : m_windows)
        delete window.data();
}

MainWindow* SorvikApp::newWindow()
{
    auto* window = new MainWindow(*m_store);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->installEventFilter(this);
    m_windows.append(window);
    m_lastActive = window;
    window->show();
    return window;
}

QList<MainWindow*> SorvikApp::windows() const
{
    QList<MainWindow*> open;
    for (const QPointer<MainWindow>& window : m_windows)
        if (window)
            open.append(window);
    return open;
}

void SorvikApp::activate()
{
    MainWindow* window = m_lastActive;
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
    // Its sheet and alert stay above it, where the user has to answer them.
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
        if (dialog->isVisible() && dialog->isWindow()) {
            dialog->raise();
            dialog->activateWindow();
        }
    }
}

bool SorvikApp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        if (auto* window = qobject_cast<MainWindow*>(watched))
            m_lastActive = window;
    return QObject::eventFilter(watched, event);
}
