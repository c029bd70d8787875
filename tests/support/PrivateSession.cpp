/*
 * Controls the keyrings of a secret store over the session bus, for tests that run in a session of
 * their own. enter() comes first: it tells whether such a session is there and makes test
 * processes take turns. The keyring functions then each send blocking calls through call() and
 * turn the reply into a bool with succeeded(), which logs the reason for a failure.
 */
#include "support/PrivateSession.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QLockFile>

namespace {

// A secret as the Secret Service protocol carries it: (oayays).
struct Secret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

const QString secretsService = QStringLiteral("org.freedesktop.secrets");
const QString secretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");

QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(secretsService, secretsPath, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message);
}

// Keyrings are addressed by object path: "login" becomes
// /org/freedesktop/secrets/collection/login.
QDBusObjectPath collection(const QString& keyring)
{
    return QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/") + keyring);
}

bool succeeded(const QDBusMessage& reply, const char* what)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    qWarning("The secret store did not %s: %s", what, qUtf8Printable(reply.errorMessage()));
    return false;
}

} // namespace

// Lets a Secret travel inside a QVariant, as the arguments of call() do.
Q_DECLARE_METATYPE(Secret)

QDBusArgument& operator<<(QDBusArgument& argument, const Secret& secret)
{
    // The fields must go in the order of the signature (oayays), and the reading operator must
    // take them in the same order.
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Secret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

namespace PrivateSession {

bool enter()
{
    // Only the variable's presence counts, not its value. Without it no lock is taken, and the
    // caller learns that it is not in a private session.
    if (!qEnvironmentVariableIsSet("SORVIK_PRIVATE_SESSION"))
        return false;
    // Being static, the lock is held until the process exits, so one process keeps its turn
    // through all its tests and later calls find it already locked.
    static QLockFile turn(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath()))
                              .filePath(QStringLiteral("sorvik-private-session.lock")));
    if (!turn.isLocked()) {
        // Stale only when its process has gone, however long a turn takes.
        turn.setStaleLockTime(0);
        turn.lock();
    }
    return true;
}

bool setDefaultKeyring(const QString& keyring)
{
    return succeeded(call(serviceInterface, QStringLiteral("SetAlias"),
                          {QStringLiteral("default"), QVariant::fromValue(collection(keyring))}),
                     "set the default keyring");
}

bool lockKeyring(const QString& keyring)
{
    // Lock takes a list of objects, hence a list with a single path.
    return succeeded(call(serviceInterface, QStringLiteral("Lock"),
                          {QVariant::fromValue(QList<QDBusObjectPath>{collection(keyring)})}),
                     "lock the keyring");
}

bool unlockKeyring(const QString& keyring)
{
    // Qt has to know how to marshal the type before a message carries a Secret.
    qDBusRegisterMetaType<Secret>();
    // A plain session: the password never leaves this machine's private bus.
    const QDBusMessage session = call(serviceInterface, QStringLiteral("OpenSession"),
                                      {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    if (!succeeded(session, "open a session"))
        return false;
    // scripts/test hands the daemon its password with the line feed of printf.
    const Secret master{session.arguments().value(1).value<QDBusObjectPath>(), QByteArray(),
                        QByteArrayLiteral("any-password\n"), QStringLiteral("text/plain")};
    return succeeded(call(QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                          QStringLiteral("UnlockWithMasterPassword"),
                          {QVariant::fromValue(collection(keyring)), QVariant::fromValue(master)}),
                     "unlock the keyring");
}

} // namespace PrivateSession
