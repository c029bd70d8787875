#pragma once

#include "library/CancelledError.h"

#include <QObject>

#include <atomic>
#include <memory>

// The stop switch of one question. Work checks it at its checkpoints; a
// request in flight listens for stopped() and aborts its reply at once, so a
// stopped question never waits for the service. Lives on the main thread;
// isStopped() may be read from any thread.
class ChatStop : public QObject {
    Q_OBJECT
public:
    bool isStopped() const { return m_stopped.load(); }

    // Ends with CancelledError once stopped.
    void check() const
    {
        if (isStopped())
            throw CancelledError();
    }

    // Once; later calls change nothing.
    void stop()
    {
        if (!m_stopped.exchange(true))
            Q_EMIT stopped();
    }

Q_SIGNALS:
    void stopped();

private:
    std::atomic_bool m_stopped{false};
};

using ChatStopToken = std::shared_ptr<ChatStop>;
