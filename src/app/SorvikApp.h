#pragma once

#include "app/SettingsWindow.h"
#include "app/UpdateController.h"
#include "screens/SettingsForm.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>

class AppCommands;
class MainWindow;
class StudyStore;

// The application: the one study store of the process, the update check, the
// menu commands every main window shares, the main windows and the settings
// window. Nothing touches the library or the network until a window is
// shown or a command asks.
class SorvikApp : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // What the application is built on beside the store; the program takes
    // the standard ones, tests their own.
    struct Services {
        UpdateController::Feed releaseFeed;
        SettingsForm::KeyStore keyStore = SettingsForm::KeyStore::standard();
    };

    // On the standard store: the shipped library, the user's settings and notes.
    SorvikApp();
    explicit SorvikApp(std::unique_ptr<StudyStore> store);
    SorvikApp(std::unique_ptr<StudyStore> store, Services services);
    ~SorvikApp() override;

    StudyStore& store() const { return *m_store; }
    UpdateController& updater() const { return *m_updater; }
    AppCommands& commands() const { return *m_commands; }

    // Opens another main window over the store, with the menu bar, at the
    // default size made to fit its screen.
    MainWindow* newWindow();
    QList<MainWindow*> windows() const;
    // The main window the window commands act on: the active one, else the last used.
    MainWindow* currentWindow() const;

    // Brings the window last used to the front (opening one when none is
    // left), as when the application is launched again.
    void activate();

    // Shows the settings window on the tab, opening it when it is not open.
    SettingsWindow* showSettings(SettingsWindow::Tab tab = SettingsWindow::Tab::reading);

    // Closes every window; the program then ends.
    void quit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    static void bringSheetsForward(QWidget& window);

private:
    std::unique_ptr<StudyStore> m_store;
    std::unique_ptr<UpdateController> m_updater;
    SettingsForm::KeyStore m_keyStore;
    std::unique_ptr<AppCommands> m_commands;
    // Held as widgets: a window being destroyed is asked about (its focus
    // moves away) when it is no longer a MainWindow.
    QList<QPointer<QWidget>> m_windows;
    QPointer<QWidget> m_lastActive;
    // When the press came that opened Quit's menu in a window a sheet blocks.
    std::optional<uint32_t> m_pressPastSheet;
};
