/*
 * Serves oversized HTTP replies from a background thread and checks how a client copes with them.
 * The constructor starts the thread and waits until it listens; the thread then takes one
 * connection at a time, reads a request whole and answers it piece by piece. The port, the byte
 * count and the ending flag are atomics shared with the test's thread. expectFloodStopped runs the
 * client's request under a log capture and a memory measurement, then compares both with the bytes
 * sent.
 */
#include "support/FloodServer.h"

#include "support/KeptLog.h"
#include "support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Milliseconds that a blocking socket call may last before its loop looks at the ending flag
// again.
constexpr int waitStep = 100;
constexpr qint64 pieceBytes = 64 * 1024;

// The request's head and as much of its body as it announces.
bool readRequest(QTcpSocket& socket, const std::atomic_bool& ending)
{
    QByteArray received;
    qsizetype headEnd = -1;
    qint64 bodyBytes = 0;
    while (!ending.load()) {
        if (headEnd < 0) {
            headEnd = received.indexOf("\r\n\r\n");
            if (headEnd >= 0) {
                // The request line matches no header name, and trimming drops the carriage return
                // that splitting at line feeds leaves. Without a Content-Length, bodyBytes stays 0
                // and the request ends at the blank line.
                for (const QByteArray& line : received.left(headEnd).split('\n')) {
                    const qsizetype colon = line.indexOf(':');
                    if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                        bodyBytes = line.mid(colon + 1).trimmed().toLongLong();
                }
            }
        }
        // The 4 is the blank line's own length: a head of 100 bytes with a body of 20 is complete
        // at 124.
        if (headEnd >= 0 && received.size() >= headEnd + 4 + bodyBytes)
            return true;
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
            return false;
        if (socket.waitForReadyRead(waitStep))
            received += socket.readAll();
    }
    return false;
}

} // namespace

FloodServer::FloodServer(Framing framing)
    : m_framing(framing)
{
    // Shared with the thread, so that the semaphore lives until both sides have finished with it.
    auto listening = std::make_shared<QSemaphore>();
    m_thread.reset(QThread::create([this, listening] {
        // Server and sockets are created in the thread that uses them, as Qt requires; the waitFor
        // calls drive them without an event loop.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        // Released only after m_port is stored, so address() is usable once the constructor
        // returns.
        listening->release();
        while (!m_ending.load()) {
            if (!server.waitForNewConnection(waitStep))
                continue;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            // A chunked reply has a marked end, so the same connection can carry another request.
            while (!m_ending.load() && readRequest(*socket, m_ending)) {
                const QByteArray piece(pieceBytes, ' ');
                QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
                switch (m_framing) {
                case Framing::chunked:
                    head += "Transfer-Encoding: chunked\r\n";
                    break;
                case Framing::untilClose:
                    head += "Connection: close\r\n";
                    break;
                case Framing::falseLength:
                    head += "Content-Length: " + QByteArray::number(announcedByFalseLength)
                        + "\r\nTransfer-Encoding: chunked\r\n";
                    break;
                }
                socket->write(head + "\r\n");
                const bool chunked = m_framing != Framing::untilClose;
                // A chunk is its size in hexadecimal, the data and a line break: 65536 bytes go
                // out as "10000", CRLF, the piece, CRLF. Only the piece itself counts towards body
                // and m_sent.
                const QByteArray framed = chunked ? QByteArray::number(pieceBytes, 16) + "\r\n" + piece + "\r\n" : piece;
                qint64 body = 0;
                while (!m_ending.load() && body < floodBytes && socket->state() == QAbstractSocket::ConnectedState) {
                    if (socket->write(framed) < 0)
                        break;
                    // Draining the buffer before the next piece keeps the flood out of this
                    // process's memory, which the test measures, and keeps m_sent close to what
                    // the connection really took.
                    while (socket->bytesToWrite() > 0 && socket->state() == QAbstractSocket::ConnectedState
                           && !m_ending.load())
                        socket->waitForBytesWritten(waitStep);
                    body += pieceBytes;
                    m_sent += pieceBytes;
                }
                if (chunked && socket->state() == QAbstractSocket::ConnectedState) {
                    socket->write("0\r\n\r\n");
                    socket->waitForBytesWritten(waitStep);
                }
                // Only closing the connection tells the client that an unframed body is over.
                if (!chunked)
                    break;
            }
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(waitStep);
        }
    }));
    m_thread->start();
    listening->acquire();
}

FloodServer::~FloodServer()
{
    // The thread uses this object's members, so it must end before they are destroyed. Its waits
    // are short, so it soon sees the flag.
    m_ending = true;
    m_thread->wait();
}

const char* FloodServer::name(Framing framing)
{
    switch (framing) {
    case Framing::chunked:
        return "chunked";
    case Framing::untilClose:
        return "no length";
    case Framing::falseLength:
        return "false length";
    }
    return "";
}

QUrl FloodServer::address() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port.load())); }

qint64 expectFloodStopped(const FloodServer& flood, qint64 limit, const std::function<void()>& request,
                          const QString& secret)
{
    const KeptLog log;
    const qint64 growth = ResidentMemory::peakGrowthDuring(request);
    // A quarter is 50 MiB. The margin over the limit leaves room for bytes already in socket
    // buffers when the client stops; sent() adds up every request made to this flood.
    EXPECT_LT(flood.sent(), FloodServer::floodBytes / 4);
    if (ResidentMemory::measurable()) {
        EXPECT_LT(growth, FloodServer::memoryBound);
    }
    const QString logged = log.text();
    EXPECT_TRUE(logged.contains(flood.address().toString()) && logged.contains(QStringLiteral(" was stopped: "))
                && logged.contains(QStringLiteral("over the limit of %1").arg(limit)))
        << logged.toStdString();
    if (!secret.isEmpty()) {
        EXPECT_FALSE(log.showsSecret(secret));
    }
    ::testing::Test::RecordProperty(std::string("peakGrowthKiB.") + FloodServer::name(flood.framing()),
                                    int(growth / 1024));
    return growth;
}
