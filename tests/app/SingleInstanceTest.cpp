/*
 * Checks how launches that share one socket path settle which of them runs: the first claim wins,
 * a later one hands over and makes the winner emit activationRequested, and one that gets no reply
 * reports that it was unanswered. The running instance answers from its thread's event loop, so
 * rival claims are made on other threads while the test thread keeps its own loop turning with
 * qWaitFor(). Each test has its socket in a temporary directory of its own.
 */
#include "app/SingleInstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A socket path of its own for each test.
struct Sockets {
    // Must stay above path, whose initializer uses it: members are initialized in the order they
    // are declared. The directory is removed with the struct.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("app.socket"));

    // A later launch, claimed on a thread of its own while this one answers.
    SingleInstance::Result launchAgain(std::chrono::milliseconds timeout = 2000ms)
    {
        // Claimed on the calling thread, this would hold up the very event loop that has to answer
        // it, and the claim would run into its timeout.
        QFuture<SingleInstance::Result> later = QtConcurrent::run([this, timeout] {
            SingleInstance instance(path);
            return instance.claim(timeout);
        });
        // Keeps events running here so that the first instance can answer. The 10 seconds leave
        // ample room beyond the default claim timeout of 2.
        EXPECT_TRUE(QTest::qWaitFor([&] { return later.isFinished(); }, 10000));
        return later.result();
    }
};

// Runs a claim on its own thread and, if it wins, serves there until stopped.
class Launch : public QThread {
public:
    explicit Launch(QString path) : m_path(std::move(path)) {}
    // A plain value written by this thread. Read it only once claimed is true, which is set after
    // it.
    SingleInstance::Result result;
    std::atomic_int activations = 0;
    std::atomic_bool claimed = false;

protected:
    void run() override
    {
        // Created inside run() so that it belongs to this thread and is served by the loop that
        // exec() starts.
        SingleInstance instance(m_path);
        // Connected before the claim, so no early activation is missed. With no context object the
        // lambda runs on the emitting thread, hence the atomic counter.
        QObject::connect(&instance, &SingleInstance::activationRequested, [this] { ++activations; });
        result = instance.claim();
        claimed = true;
        // A launch that handed over has nothing to serve, so its thread ends at once.
        if (result.claim == SingleInstance::Claim::first)
            exec();
    }

private:
    QString m_path;
};

} // namespace

TEST(SingleInstance, ASecondLaunchHandsOverAndTheFirstIsAskedToComeForward)
{
    Sockets sockets;
    const QString& path = sockets.path;
    SingleInstance first(path);
    ASSERT_EQ(first.claim().claim, SingleInstance::Claim::first);
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    EXPECT_EQ(sockets.launchAgain().claim, SingleInstance::Claim::handedOver);
    EXPECT_EQ(sockets.launchAgain().claim, SingleInstance::Claim::handedOver);
    // Each handover counts once, so two later launches give two activations.
    EXPECT_TRUE(QTest::qWaitFor([&] { return activations.count() == 2; }, 10000));

    // The socket is this user's alone.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST(SingleInstance, ASocketNobodyListensOnIsTakenOver)
{
    Sockets sockets;
    const QString& path = sockets.path;
    // What a crashed process leaves behind: the socket file with no listener.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    // Closing a bound Unix socket doesn't remove its file, so the path exists although nobody
    // accepts there.
    ASSERT_TRUE(QFile::exists(path));

    SingleInstance instance(path);
    EXPECT_EQ(instance.claim().claim, SingleInstance::Claim::first);
    // The path was truly taken over: the new instance also answers on it.
    EXPECT_EQ(sockets.launchAgain().claim, SingleInstance::Claim::handedOver);
}

TEST(SingleInstance, OnlyTheExactTokenActs)
{
    Sockets sockets;
    const QString& path = sockets.path;
    SingleInstance first(path);
    ASSERT_EQ(first.claim().claim, SingleInstance::Claim::first);
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    // A wrong line, a token that goes wrong after five bytes, the whole token with more behind it,
    // and 4096 zero bytes with no line end. A matching start is not enough.
    const QList<QByteArray> junk = {
        QByteArrayLiteral("hello\n"),
        SingleInstance::token.left(5) + QByteArrayLiteral("X\n"),
        SingleInstance::token + QByteArrayLiteral("more"),
        QByteArray(4096, '\0'),
    };
    for (const QByteArray& bytes : junk) {
        QLocalSocket peer;
        peer.connectToServer(path);
        ASSERT_TRUE(peer.waitForConnected(1000));
        peer.write(bytes);
        peer.flush();
        // The running one hangs up on it without answering.
        EXPECT_TRUE(QTest::qWaitFor([&] { return peer.state() == QLocalSocket::UnconnectedState; }, 10000))
            << bytes.left(20).toStdString();
        EXPECT_EQ(peer.readAll(), QByteArray());
    }
    EXPECT_EQ(activations.count(), 0);

    // And still serves a real launch.
    EXPECT_EQ(sockets.launchAgain().claim, SingleInstance::Claim::handedOver);
    EXPECT_TRUE(QTest::qWaitFor([&] { return activations.count() == 1; }, 10000));
}

TEST(SingleInstance, AFirstInstanceThatDoesNotAnswerIsNotRunBeside)
{
    Sockets sockets;
    const QString& path = sockets.path;
    // Listening, but its event loop never gets to the connection.
    QLocalServer frozen;
    // The system completes a connection to a listening socket by itself, so the claim connects,
    // but this thread is busy inside claim() and no reply is ever sent.
    ASSERT_TRUE(frozen.listen(path));
    SingleInstance later(path);
    const SingleInstance::Result result = later.claim(300ms);
    EXPECT_EQ(result.claim, SingleInstance::Claim::unanswered);
    EXPECT_FALSE(result.message.isEmpty());
    // The later launch neither ran nor took the socket from the one that holds it.
    EXPECT_TRUE(frozen.isListening());
}

TEST(SingleInstance, OfTwoLaunchesAtOnceOneRunsAndTheOtherHandsOver)
{
    Sockets sockets;
    const QString& path = sockets.path;
    // Which thread wins depends on timing, so the race is run five times on the same path.
    for (int round = 0; round < 5; ++round) {
        Launch a(path), b(path);
        a.start();
        b.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return a.claimed && b.claimed; }, 10000));
        QList<SingleInstance::Claim> claims{a.result.claim, b.result.claim};
        // Either launch may win. Sorting makes the comparison independent of which one did.
        std::sort(claims.begin(), claims.end());
        EXPECT_EQ(claims, (QList<SingleInstance::Claim>{SingleInstance::Claim::first,
                                                          SingleInstance::Claim::handedOver}));
        Launch& winner = a.result.claim == SingleInstance::Claim::first ? a : b;
        EXPECT_TRUE(QTest::qWaitFor([&] { return winner.activations == 1; }, 10000));
        a.quit();
        b.quit();
        // Both threads must be finished before their objects go out of scope, and the winner's
        // instance must be gone before the next round claims the same path.
        a.wait();
        b.wait();
    }
}
