#include "app/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {

// FNV-1a over the bytes: a stable short name for a path of any length.
QString PathTag(const std::string& Path) {
    std::uint64_t Hash = 14695981039346656037ull;
    for (unsigned char C : Path) {
        Hash ^= C;
        Hash *= 1099511628211ull;
    }
    return QString::number(Hash, 16);
}

const QByteArray ShowCommand = "show\n";

} // namespace

TSingleInstance::TSingleInstance(const std::string& StorePath, QObject* Parent) : QObject(Parent) {
    const QString Absolute = QFileInfo(QString::fromStdString(StorePath)).absoluteFilePath();
    // The user's own runtime folder (mode 0700), not the shared temporary folder, where another user
    // could take the names first and keep the program from starting.
    QString Folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (Folder.isEmpty()) Folder = QDir::tempPath();
    m_serverName = QDir(Folder).filePath(
        QStringLiteral("zivevide2-%1-%2").arg(getuid()).arg(PathTag(Absolute.toStdString())));
}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::TryLock() {
    m_lock = std::make_unique<QLockFile>(m_serverName + QStringLiteral(".lock"));
    // A lock left by a copy that crashed is taken over (QLockFile checks whether its process lives).
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

bool TSingleInstance::Listen() {
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock means a socket of that name is a leftover of a crashed copy.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) return false;
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* Client = m_server->nextPendingConnection()) {
            connect(Client, &QLocalSocket::disconnected, Client, &QObject::deleteLater);
            connect(Client, &QLocalSocket::readyRead, this, [this, Client] {
                if (Client->readAll().contains(ShowCommand)) emit ShowRequested();
                Client->disconnectFromServer();
            });
        }
    });
    return true;
}

bool TSingleInstance::ActivateRunning(int TimeoutMs) {
    // The running copy may still be starting and not yet listening: try again for a while.
    QElapsedTimer Clock;
    Clock.start();
    do {
        QLocalSocket Socket;
        Socket.connectToServer(m_serverName);
        if (Socket.waitForConnected(500)) {
            Socket.write(ShowCommand);
            if (Socket.waitForBytesWritten(1000)) {
                Socket.waitForDisconnected(1000);
                return true;
            }
        }
        QThread::msleep(100);
    } while (Clock.elapsed() < TimeoutMs);
    return false;
}
