#pragma once

#include "app/ReleaseFeed.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVersionNumber>

#include <chrono>
#include <memory>

class QMessageBox;
class QPushButton;
class QNetworkAccessManager;

// "Check for Updates…": one dialog that names the running version and, when
// the build or the environment names a release feed, whether the feed lists a
// newer one. Without a feed it says that updates come from the system's
// package manager. It makes no request until asked, downloads and runs
// nothing, and a check that fails says so, never "up to date".
class UpdateController : public QObject {
    Q_OBJECT
public:
    struct Feed {
        // The feed's address as configured; empty: none.
        QString address = ReleaseFeed::configuredAddress();
        std::chrono::milliseconds timeout = ReleaseFeed::standardTimeout;
    };

    enum class State { idle, noFeed, checking, newer, current, failed };

    // On the configured feed.
    UpdateController();
    explicit UpdateController(Feed feed, QObject* parent = nullptr);
    ~UpdateController() override;

    // Shows the dialog and checks the feed; while a check runs, only brings
    // the dialog forward.
    void checkForUpdates();
    // Looks the dialog's texts up again in the current language.
    void relabel();

    State state() const { return m_state; }
    // Present while shown.
    QMessageBox* dialog() const { return m_dialog; }

Q_SIGNALS:
    // A check has ended and its outcome is shown.
    void checked();

private:
    QCoro::Task<> check(QUrl address);
    void show(State state);

    Feed m_feed;
    State m_state = State::idle;
    QVersionNumber m_listed;
    // Made at the first check, so nothing touches the network before.
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QMessageBox> m_dialog;
    QPointer<QPushButton> m_ok;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
