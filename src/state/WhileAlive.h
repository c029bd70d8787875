#pragma once

#include "library/CancelledError.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <utility>

// Awaits a future on behalf of an object of the awaiting thread: the coroutine
// resumes on that thread when the future finishes, with the result or the
// exception the future carries (a future cancelled without either ends in
// CancelledError).
//
// If the object is destroyed first, the coroutine is resumed at the next turn
// of that thread's event loop with CancelledError instead, whatever the future
// does, so its frame unwinds and is freed rather than left suspended for good.
// The object is gone by then: a handler that can see that CancelledError, and
// any code after it, must check the object (a QPointer taken before the wait)
// before touching it. A coroutine awaiting this one sees the same exception.
template <typename T>
class WhileAlive {
public:
    WhileAlive(QObject& owner, QFuture<T> future) : m_owner(&owner), m_future(std::move(future)) {}

    // A frame destroyed while suspended here must never be resumed.
    ~WhileAlive()
    {
        if (m_wait)
            m_wait->coroutine = {};
    }

    bool await_ready() const { return m_future.isFinished(); }

    void await_suspend(std::coroutine_handle<> coroutine)
    {
        m_wait = std::make_shared<Wait>(coroutine);
        // Owned by the object: destroying it disconnects the ordinary resumption.
        auto* watcher = new QFutureWatcher<T>(m_owner);
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, wait = m_wait] {
            watcher->deleteLater();
            wait->resume();
        });
        // Destroyed with the object before the future finished. Not resumed
        // here: the object is half torn down while its children go, and
        // whatever the coroutine's handlers or its awaiters do must not run
        // inside that destructor.
        QObject::connect(watcher, &QObject::destroyed, [wait = m_wait] {
            if (!wait->coroutine)
                return;
            wait->ownerGone = true;
            QTimer::singleShot(0, [wait] { wait->resume(); });
        });
        watcher->setFuture(m_future);
    }

    T await_resume()
    {
        if (m_wait && m_wait->ownerGone)
            throw CancelledError();
        m_future.waitForFinished(); // rethrows what the work threw
        if (m_future.resultCount() == 0)
            throw CancelledError();
        return m_future.result();
    }

private:
    // Shared by the awaiter and the resumptions it has set up: whichever comes
    // first takes the handle, so the coroutine is resumed at most once.
    struct Wait {
        explicit Wait(std::coroutine_handle<> suspended) : coroutine(suspended) {}
        void resume()
        {
            if (const std::coroutine_handle<> suspended = std::exchange(coroutine, {}))
                suspended.resume();
        }
        std::coroutine_handle<> coroutine;
        bool ownerGone = false;
    };

    QObject* m_owner;
    QFuture<T> m_future;
    std::shared_ptr<Wait> m_wait;
};

template <typename T>
WhileAlive<T> whileAlive(QObject& owner, QFuture<T> future)
{
    return WhileAlive<T>(owner, std::move(future));
}
