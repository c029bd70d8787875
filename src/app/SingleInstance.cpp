/*
 * Settles at launch whether this process runs the application or passes the request to one already
 * running. claim() tries to connect to the socket: if that works handOver() sends the token and
 * waits for the answer, otherwise listen() may take the socket over. From then on the listening
 * process serves later launches from its event loop, where accept() takes each connection and
 * read() answers it and emits activationRequested().
 */
#include "app/SingleInstance.h"

#include "app/InstanceMessage.h"
#include "library/SorvikEdition.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

namespace {

// A peer that connects and says nothing is dropped after this long.
constexpr int silentPeerMs = 5000;

} // namespace

const QByteArray SingleInstance::token = InstanceMessage::activation;

QString SingleInstance::defaultPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + SorvikEdition::current().storageDirectory() + QStringLiteral(".socket");
}

SingleInstance::SingleInstance(QString path, QObject* parent)
    : QObject(parent)
    , m_path(std::move(path))
{
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Result SingleInstance::claim(std::chrono::milliseconds answerTimeout)
{
    // Held only while claiming: a launch that finds the socket missing or
    // stale must not remove a socket another launch has just made.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    // Waits longer than the holder should need: with the default of 2000 ms it may spend 2000
    // connecting and 2000 waiting for the answer, and this wait is 5000. The lock is released on
    // every return, after handOver() or listen() is done.
    if (!lock.tryLock(int(answerTimeout.count()) + 3000))
        return {Claim::failed, QStringLiteral("Another launch of the application is still starting; try again.")};

    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (socket.waitForConnected(int(answerTimeout.count())))
        return handOver(socket, answerTimeout);

    // Only these two errors show that nobody listens. After any other the socket file is left
    // alone, as a running process may still own it.
    switch (socket.error()) {
    case QLocalSocket::ServerNotFoundError:
    case QLocalSocket::ConnectionRefusedError:
        // No socket, or one left behind by a process that is gone.
        QLocalServer::removeServer(m_path);
        return listen();
    default:
        return {Claim::failed,
                QStringLiteral("The application's socket %1 cannot be used: %2").arg(m_path, socket.errorString())};
    }
}

SingleInstance::Result SingleInstance::handOver(QLocalSocket& socket, std::chrono::milliseconds answerTimeout)
{
    const QString silent = QStringLiteral("The application is already running but does not answer. "
                                          "Close it, or end its process, and start it again.");
    socket.write(token);
    QElapsedTimer clock;
    clock.start();
    QByteArray reply;
    while (!reply.contains('\n')) {
        // One deadline covers writing and reading together: after 1500 of 2000 ms, the next wait
        // gets at most 500.
        const qint64 left = answerTimeout.count() - clock.elapsed();
        if (left <= 0)
            return {Claim::unanswered, silent};
        // The token goes out first. A peer that closes right after answering is no failure while
        // its bytes are still unread.
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(int(left));
        else if (!socket.waitForReadyRead(int(left)) && socket.state() != QLocalSocket::ConnectedState
                 && socket.bytesAvailable() == 0)
            return {Claim::unanswered, silent};
        reply += socket.readAll();
    }
    // Must match exactly, so extra bytes after the line end also count as no answer.
    if (reply != InstanceMessage::answer)
        return {Claim::unanswered, silent};
    return {Claim::handedOver, {}};
}

SingleInstance::Result SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // Has to be set before listen(), which creates the socket with access for this user only.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        const QString reason = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return {Claim::failed, QStringLiteral("The application's socket %1 cannot be made: %2").arg(m_path, reason)};
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return {Claim::first, {}};
}

void SingleInstance::accept()
{
    // One signal may stand for several waiting connections, so all are taken.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        QTimer::singleShot(silentPeerMs, socket, [socket] { socket->abort(); });
        // Bytes may have arrived before readyRead was connected, and no signal would come for
        // those.
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket* socket)
{
    // What came so far, kept on the socket until it is the whole token.
    QByteArray received = socket->property("received").toByteArray();
    received += socket->read(InstanceMessage::wanted(received));
    switch (InstanceMessage::read(received)) {
    case InstanceMessage::Reading::refused:
        socket->abort();
        return;
    case InstanceMessage::Reading::incomplete:
        socket->setProperty("received", received);
        return;
    case InstanceMessage::Reading::activation:
        break;
    }
    // Emptied so that later bytes are not added to a token already handled.
    socket->setProperty("received", QByteArray());
    socket->write(InstanceMessage::answer);
    socket->flush();
    // Closes only after the pending answer is written, where abort() would discard it. The signal
    // comes last, so its slots do not hold up the waiting launch.
    socket->disconnectFromServer();
    Q_EMIT activationRequested();
}
