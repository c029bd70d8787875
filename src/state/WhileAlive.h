#pragma once

#include "library/CancelledError.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>

#include <coroutine>

// Awaits a future on behalf of an object of the awaiting thread: the coroutine
// resumes on that thread when the future finishes, and never once the object
// is gone, so nothing after the wait can touch a destroyed object (the
// coroutine is then left suspended for good). The result, or the exception the
// future carries; a future cancelled without either ends in CancelledError.
template <typename T>
class WhileAlive {
public:
    WhileAlive(QObject& owner, QFuture<T> future) : m_owner(&owner), m_future(std::move(future)) {}

    bool await_ready() const { return m_future.isFinished(); }

    void await_suspend(std::coroutine_handle<> coroutine)
    {
        // Owned by the object: destroying it disconnects the resumption.
        auto* watcher = new QFutureWatcher<T>(m_owner.data());
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, coroutine] {
            watcher->deleteLater();
            coroutine.resume();
        });
        watcher->setFuture(m_future);
    }

    T await_resume()
    {
        m_future.waitForFinished(); // rethrows what the work threw
        if (m_future.resultCount() == 0)
            throw CancelledError();
        return m_future.result();
    }

private:
    QPointer<QObject> m_owner;
    QFuture<T> m_future;
};

template <typename T>
WhileAlive<T> whileAlive(QObject& owner, QFuture<T> future)
{
    return WhileAlive<T>(owner, std::move(future));
}
