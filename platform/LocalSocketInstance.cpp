/*
 * Keeps one running copy per store file and lets a later copy signal the first through a local
 * socket. TryLock must come first: it settles the private folder and the name that Listen and
 * ActivateRunning then use. A copy that gets the lock calls Listen and answers "show" lines
 * through OnShowRequested; one that does not calls ActivateRunning to send such a line. The name
 * comes from the resolved store path, so different spellings of one path meet at the same lock.
 */
#include "platform/LocalSocketInstance.h"

#include "base/Exception.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

// FNV-1a over the bytes: a stable short name for a path of any length.
QString PathTag(const std::string& Path) {
    // The result is at most 16 hex digits, which keeps the socket's path short however deep the
    // store lies.
    std::uint64_t Hash = 14695981039346656037ull;
    for (unsigned char C : Path) {
        Hash ^= C;
        Hash *= 1099511628211ull;
    }
    return QString::number(Hash, 16);
}

const QByteArray ShowCommand = "show\n";

// Empty when Folder is a folder of this user's that no one else may write to; else why not.
std::string PrivateFolderProblem(const std::string& Folder) {
    // lstat does not follow links, so a symbolic link to a folder is refused as "not a folder".
    struct stat St;
    if (::lstat(Folder.c_str(), &St) != 0) return std::strerror(errno);
    if (!S_ISDIR(St.st_mode)) return "not a folder";
    if (St.st_uid != ::getuid()) return "owned by another user";
    if (St.st_mode & (S_IWGRP | S_IWOTH)) return "others may write to it";
    return {};
}

} // namespace

// Prefers the session's runtime folder and falls back to one under the cache folder; relative
// values of either XDG variable are ignored.
QString PrivateRuntimeFolder() {
    if (const char* Runtime = std::getenv("XDG_RUNTIME_DIR"); Runtime && *Runtime && Runtime[0] == '/') {
        if (PrivateFolderProblem(Runtime).empty()) return QString::fromLocal8Bit(Runtime);
    }
    std::string Cache;
    if (const char* Xdg = std::getenv("XDG_CACHE_HOME"); Xdg && Xdg[0] == '/') {
        Cache = Xdg;
    } else if (const char* Home = std::getenv("HOME"); Home && *Home) {
        Cache = std::string(Home) + "/.cache";
    } else {
        throw Exception("No private folder for the single-copy lock: neither XDG_RUNTIME_DIR nor HOME is usable");
    }
    ::mkdir(Cache.c_str(), 0700);
    // Results of mkdir are ignored because the folder usually exists already; the check below
    // decides whether it can be used.
    const std::string Folder = Cache + "/zivevide";
    ::mkdir(Folder.c_str(), 0700);
    if (std::string Problem = PrivateFolderProblem(Folder); !Problem.empty())
        throw Exception("The folder " + Folder + " cannot hold the single-copy lock: " + Problem);
    return QString::fromStdString(Folder);
}

// A store not yet saved has no real path, so its folder is resolved and the name put back: "a.dat"
// started in /home/u gives "/home/u/a.dat".
std::string StoreIdentity(const std::string& StorePath) {
    if (char* Real = ::realpath(StorePath.c_str(), nullptr)) {
        std::string Resolved = Real;
        std::free(Real);
        return Resolved;
    }
    const std::size_t Slash = StorePath.rfind('/');
    const std::string Folder = Slash == std::string::npos ? "." : Slash == 0 ? "/" : StorePath.substr(0, Slash);
    const std::string Name = Slash == std::string::npos ? StorePath : StorePath.substr(Slash + 1);
    if (char* Real = ::realpath(Folder.c_str(), nullptr)) {
        std::string Resolved = Real;
        std::free(Real);
        // A root folder is dropped before joining, so "/a.dat" stays "/a.dat" and does not become
        // "//a.dat".
        return (Resolved == "/" ? "" : Resolved) + "/" + Name;
    }
    return StorePath;
}

TLocalSocketInstance::TLocalSocketInstance(const std::string& StorePath, QString Folder)
    : m_storePath(StorePath), m_folder(std::move(Folder)) {}

TLocalSocketInstance::~TLocalSocketInstance() = default;

bool TLocalSocketInstance::TryLock() {
    if (m_folder.isEmpty()) m_folder = PrivateRuntimeFolder();
    m_name = QDir(m_folder).filePath(
        QStringLiteral("zivevide2-%1-%2").arg(::getuid()).arg(PathTag(StoreIdentity(m_storePath))));
    // Kept in a member because QLockFile releases the lock when it is destroyed.
    m_lock = std::make_unique<QLockFile>(LockPath());
    // A lock left by a copy that crashed is taken over (QLockFile checks whether its process lives).
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) return true;
    // LockFailedError means another process holds the lock; other errors, such as a folder without
    // write permission, throw.
    if (m_lock->error() == QLockFile::LockFailedError) return false;
    throw Exception("Cannot make the single-copy lock " + LockPath().toStdString());
}

void TLocalSocketInstance::Listen() {
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock means a socket of that name is a leftover of a crashed copy.
    QLocalServer::removeServer(m_name);
    if (!m_server->listen(m_name))
        throw Exception("Cannot listen on " + m_name.toStdString() + ": " + m_server->errorString().toStdString());
    // Each client gets one answer: its first data is read, then the connection is closed, which
    // also deletes the socket object.
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
        while (QLocalSocket* Client = m_server->nextPendingConnection()) {
            QObject::connect(Client, &QLocalSocket::disconnected, Client, &QObject::deleteLater);
            QObject::connect(Client, &QLocalSocket::readyRead, Client, [this, Client] {
                if (Client->readAll().contains(ShowCommand) && OnShowRequested) OnShowRequested();
                Client->disconnectFromServer();
            });
        }
    });
}

bool TLocalSocketInstance::ActivateRunning(int TimeoutMs) {
    // The running copy may still be starting and not yet listening: try again for a while.
    QElapsedTimer Clock;
    Clock.start();
    // The time is checked after an attempt, so a TimeoutMs of 0 still tries once.
    do {
        QLocalSocket Socket;
        Socket.connectToServer(m_name);
        if (Socket.waitForConnected(500)) {
            Socket.write(ShowCommand);
            if (Socket.waitForBytesWritten(1000)) {
                // Success means the command was written; the result of this wait for the other
                // side to close is not used.
                Socket.waitForDisconnected(1000);
                return true;
            }
        }
        QThread::msleep(100);
    } while (Clock.elapsed() < TimeoutMs);
    return false;
}

} // namespace Platform
