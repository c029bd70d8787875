#pragma once

#include <QByteArray>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

// A service on 127.0.0.1, at a port the system chooses, that answers every
// request with a 200 whose body it sends as fast as the connection takes it,
// from a thread of its own, until floodBytes are sent or the client leaves. How
// the body is framed is the test's choice, among those whose length a client
// cannot learn ahead from the headers.
class FloodServer {
public:
    enum class Framing {
        // Transfer-Encoding: chunked.
        chunked,
        // No length: the body ends when the connection closes.
        untilClose,
        // A Content-Length far below the cap beside chunks that run on past
        // it: the chunks decide where the body ends.
        falseLength,
    };

    static constexpr qint64 announcedByFalseLength = 4096;
    static constexpr Framing framings[] = {Framing::chunked, Framing::untilClose, Framing::falseLength};
    static const char* name(Framing framing);

    // What the tests send: far beyond any reply the program keeps.
    static constexpr qint64 floodBytes = 200 * 1024 * 1024;
    // What reading such a reply may add to the program's memory at most.
    static constexpr qint64 memoryBound = 32 * 1024 * 1024;

    explicit FloodServer(Framing framing);
    ~FloodServer();
    FloodServer(const FloodServer&) = delete;
    FloodServer& operator=(const FloodServer&) = delete;

    QUrl address() const;
    Framing framing() const { return m_framing; }
    // Body bytes handed to the connection so far, over every request.
    qint64 sent() const { return m_sent.load(); }

private:
    const Framing m_framing;
    std::atomic<quint16> m_port{0};
    std::atomic<qint64> m_sent{0};
    std::atomic_bool m_ending{false};
    std::unique_ptr<QThread> m_thread;
};

// Runs `request`, which reads a reply from the flood, and checks what every
// reader of a reply must do with one: stop it soon after `limit` bytes, log
// why (and nothing of `secret`, when one is given), and add less than
// FloodServer::memoryBound to the program's memory at its peak. The request
// checks its own outcome. Returns the peak growth, in bytes.
qint64 expectFloodStopped(const FloodServer& flood, qint64 limit, const std::function<void()>& request,
                          const QString& secret = {});
