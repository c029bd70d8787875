#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class MainWindow;
class StudyStore;

// The application: the one study store of the process and its main windows.
class SorvikApp : public QObject {
    Q_OBJECT
public:
    // On the standard store: the shipped library, the user's settings and notes.
    SorvikApp();
    explicit SorvikApp(std::unique_ptr<StudyStore> store);
    ~SorvikApp() override;

    StudyStore& store() const { return *m_store; }

    // Opens another main window over the store.
    MainWindow* newWindow();
    QList<MainWindow*> windows() const;

    // Brings the window last used to the front (opening one when none is
    // left), as when the application is launched again.
    void activate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<StudyStore> m_store;
    QList<QPointer<MainWindow>> m_windows;
    QPointer<MainWindow> m_lastActive;
};
