#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>

class StudyStore;

// The home search's debounce: every change of the query, the scope, the
// exact-phrase switch or the library's loading flag starts the wait again,
// and the store's search runs once the wait ends, with a token of its own.
// A restart, or the runner going inactive, sets the token of the run before
// it, so a search nobody waits for any more frees the library and applies
// nothing. It runs only while active (while the home screen shows).
class SearchRunner : public QObject {
    Q_OBJECT
public:
    struct Delays {
        std::chrono::milliseconds words{200};
        std::chrono::milliseconds meaning{700};
    };

    SearchRunner(StudyStore& store, Delays delays, QObject* parent = nullptr);
    explicit SearchRunner(StudyStore& store, QObject* parent = nullptr);
    ~SearchRunner() override;

    // Active: starts a wait at once. Inactive: stops the wait and the search under way.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // A wait is under way.
    bool isWaiting() const { return m_timer.isActive(); }
    // A wait under way starts again with the new delays, so a test can hold a
    // search back for as long as it looks and then let it run.
    void setDelays(Delays delays);

Q_SIGNALS:
    // A search has been handed to the store.
    void started();

private:
    void restart();
    void startWait();
    void cancelRunning();
    void run();

    StudyStore& m_store;
    Delays m_delays;
    QTimer m_timer;
    bool m_active = false;
    std::shared_ptr<std::atomic_bool> m_cancelled;
};
