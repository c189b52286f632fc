#include "singleinstance.h"

#include "platform/useridentity.h"
#include "platform/windowsystem.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

namespace {

// The running instance greets each later start with its process id, which the later start
// needs to let it take the foreground.
const QByteArray Greeting = QByteArrayLiteral("stowlet ");
const QByteArray FrontRequest = QByteArrayLiteral("front\n");
const QByteArray FrontDone = QByteArrayLiteral("ok\n");
constexpr int WaitMs = 3000;

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName() {
    const QByteArray hash =
        QCryptographicHash::hash(platform::userIdentity().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QStringLiteral("stowlet-") + QString::fromLatin1(hash);
}

bool SingleInstance::start() {
    const QString name = serverName();
    // Two starts at the same moment must not both take the socket over, nor remove the
    // other's; the lock orders them. A lock left by a crash is taken over as stale.
    QLockFile lock(QDir::tempPath() + u'/' + name + QStringLiteral(".lock"));
    lock.setStaleLockTime(WaitMs * 5);
    const bool locked = lock.tryLock(WaitMs * 3);

    if (askRunningInstance())
        return false;

    // Nobody answered: a socket file still there was left by an instance that crashed.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    if (!m_server->listen(name))
        qWarning("Stowlet: cannot listen for later starts: %s",
                 qUtf8Printable(m_server->errorString()));
    if (locked)
        lock.unlock();
    return true;
}

bool SingleInstance::askRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(WaitMs))
        return false;
    while (!socket.canReadLine() && socket.waitForReadyRead(WaitMs)) {
    }
    const qint64 pid = runningPid(socket.readLine());
    // The running instance may take the foreground from this start, which holds it now; only
    // that process, and only when it said which it is.
    if (pid > 0)
        winsys::allowHandoverToFront(pid);
    socket.write(FrontRequest);
    if (!socket.waitForBytesWritten(WaitMs))
        return false;
    // The running instance has come to the front when it answers.
    while (!socket.canReadLine() && socket.waitForReadyRead(WaitMs)) {
    }
    return socket.readLine() == FrontDone;
}

qint64 SingleInstance::runningPid(const QByteArray& greeting) {
    if (!greeting.startsWith(Greeting) || !greeting.endsWith('\n'))
        return 0;
    bool ok = false;
    const qint64 pid = greeting.mid(Greeting.size()).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

void SingleInstance::answer() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->write(Greeting + QByteArray::number(QCoreApplication::applicationPid()) + '\n');
        socket->flush();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == FrontRequest) {
                Q_EMIT frontRequested();
                socket->write(FrontDone);
                socket->flush();
                // The asking start hangs up once it has read the answer. Hanging up first
                // could drop the unread answer (a Windows pipe does), and the asking start
                // would then take itself for the first one.
                QTimer::singleShot(WaitMs, socket, [socket] { socket->abort(); });
                return;
            }
            socket->disconnectFromServer();
        });
    }
}
