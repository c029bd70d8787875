#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;
class QLocalSocket;

// Keeps the application to one process per user: two processes writing one
// notes file and one settings file would lose each other's writes. The first
// launch listens on a local socket in the user's runtime folder; a later
// launch hands over to it and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        first,      // this process listens and runs the application
        handedOver, // the running one was asked to come forward; exit quietly
        unanswered, // a process holds the socket but did not answer in time
        failed,     // the socket could not be used at all
    };
    struct Result {
        Claim claim = Claim::failed;
        // For unanswered and failed: what to tell the user.
        QString message;
    };

    // What a second launch sends; nothing else on the socket has any effect.
    static const QByteArray token;

    // This user's socket of the edition, in the runtime folder.
    static QString defaultPath();

    explicit SingleInstance(QString path = defaultPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Blocks (before the event loop runs): hands over to a running process
    // when there is one, otherwise starts listening. A socket file that nobody
    // listens on is taken over. Launches that race are put in line by a lock
    // file beside the socket, so exactly one of them listens.
    Result claim(std::chrono::milliseconds answerTimeout = std::chrono::milliseconds(2000));

Q_SIGNALS:
    // Another launch asked the running application to come forward.
    void activationRequested();

private:
    Result handOver(QLocalSocket& socket, std::chrono::milliseconds answerTimeout);
    Result listen();
    void accept();
    void read(QLocalSocket* socket);

    QString m_path;
    QLocalServer* m_server = nullptr;
};
