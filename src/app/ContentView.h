#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class NavigationStack;
class QMessageBox;
class QSplitter;
class RelabelHost;
class SidebarView;
class StudyStore;
class WelcomeSheet;
struct Route;

// The content of a main window: the sidebar beside the navigation stack, each
// built anew when the language changes, and the two overlays every window
// shows of the one store: the welcome sheet (no language chosen yet, or the
// tour asked for) and the "Library" alert (while the store holds an error).
// The first time it is shown it starts the store.
class ContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarMinimum = 200;
    static constexpr int sidebarWidth = 250;
    static constexpr int sidebarMaximum = 340;

    explicit ContentView(StudyStore& store, QWidget* parent = nullptr);

    QSplitter* splitter() const { return m_splitter; }
    SidebarView* sidebar() const;
    NavigationStack* stack() const;
    // Present while shown.
    WelcomeSheet* welcomeSheet() const;
    QMessageBox* alert() const;

    // The shown screen's title, which names the window.
    QString title() const;

    // What the home screen's "Open Settings" does: show the settings window
    // on its Reading tab. Until one is given the button does nothing.
    void setOpenSettings(std::function<void()> openSettings) { m_openSettings = std::move(openSettings); }

Q_SIGNALS:
    void titleChanged(const QString& title);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeStack();
    QWidget* makeScreen(const Route& route);
    void showOverlays();
    void updateWelcome();
    void updateAlert();

    StudyStore& m_store;
    QSplitter* m_splitter;
    RelabelHost* m_sidebarHost;
    RelabelHost* m_stackHost;
    QPointer<WelcomeSheet> m_sheet;
    QPointer<QMessageBox> m_alert;
    std::function<void()> m_openSettings;
    bool m_started = false;
    bool m_onScreen = false;
    bool m_welcomeQueued = false;
};
