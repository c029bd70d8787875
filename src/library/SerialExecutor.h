#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

// Runs the work handed to it one piece at a time, in order, on one thread of its
// own, never on the main thread. Destruction waits for the work already queued.
class SerialExecutor {
public:
    SerialExecutor()
    {
        m_pool.setMaxThreadCount(1);
        m_pool.setExpiryTimeout(-1);
    }
    ~SerialExecutor() { m_pool.waitForDone(); }
    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    template <typename F>
    auto run(F&& work)
    {
        return QtConcurrent::run(&m_pool, std::forward<F>(work));
    }

    QThreadPool* pool() { return &m_pool; }

private:
    QThreadPool m_pool;
};
