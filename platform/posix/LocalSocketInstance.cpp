/*
 * Keeps one running copy per store: the first copy holds a lock file and listens on a socket
 * beside it, and a later copy that fails to lock asks the first to show itself. TryLock has to
 * come first, because it works out the name that Listen and ActivateRunning build their socket
 * path from. Listen is for the lock's holder alone, as it removes whatever socket has that name.
 * Requests arrive through Qt notifiers, so they are answered only while the listening thread's
 * event loop runs.
 */
#include "platform/posix/LocalSocketInstance.h"

#include "base/Exception.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform {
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

constexpr std::string_view ShowCommand = "show\n";

// Empty when Folder is a folder of this user's that no one else may write to; else why not.
std::string PrivateFolderProblem(const std::string& Folder) {
    struct stat St;
    // lstat looks at the entry itself, so a symbolic link is refused as "not a folder" even when
    // it points to a good one.
    if (::lstat(Folder.c_str(), &St) != 0) return std::strerror(errno);
    if (!S_ISDIR(St.st_mode)) return "not a folder";
    if (St.st_uid != ::getuid()) return "owned by another user";
    if (St.st_mode & (S_IWGRP | S_IWOTH)) return "others may write to it";
    return {};
}

} // namespace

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
        throw Exception(
            "No private folder for the single-copy lock: neither XDG_RUNTIME_DIR nor HOME is usable");
    }
    ::mkdir(Cache.c_str(), 0700);
    // Both mkdir results are ignored, since the folders usually exist; the check below decides. An
    // existing folder keeps its mode, so one with 0775 is refused, not corrected.
    const std::string Folder = Cache + "/zivevide";
    ::mkdir(Folder.c_str(), 0700);
    if (std::string Problem = PrivateFolderProblem(Folder); !Problem.empty())
        throw Exception("The folder " + Folder + " cannot hold the single-copy lock: " + Problem);
    return QString::fromStdString(Folder);
}

std::string StoreIdentity(const std::string& StorePath) {
    if (char* Real = ::realpath(StorePath.c_str(), nullptr)) {
        std::string Resolved = Real;
        std::free(Real);
        return Resolved;
    }
    const std::size_t Slash = StorePath.rfind('/');
    // "data/a.db" splits into "data" and "a.db", "/a.db" into "/" and "a.db", and a bare "a.db"
    // belongs to ".".
    const std::string Folder = Slash == std::string::npos ? "."
                               : Slash == 0               ? "/"
                                                          : StorePath.substr(0, Slash);
    const std::string Name = Slash == std::string::npos ? StorePath : StorePath.substr(Slash + 1);
    if (char* Real = ::realpath(Folder.c_str(), nullptr)) {
        std::string Resolved = Real;
        std::free(Real);
        // A resolved root is already the slash: without this case "/" and "a.db" would give
        // "//a.db", another identity than realpath gives once the file exists.
        return (Resolved == "/" ? "" : Resolved) + "/" + Name;
    }
    return StorePath;
}

TLocalSocketInstance::TLocalSocketInstance(const std::string& StorePath, QString Folder)
    : m_storePath(StorePath), m_folder(std::move(Folder)) {}

bool TLocalSocketInstance::TryLock() {
    if (m_folder.isEmpty()) m_folder = PrivateRuntimeFolder();
    m_name = QDir(m_folder).filePath(
        QStringLiteral("zivevide2-%1-%2").arg(::getuid()).arg(PathTag(StoreIdentity(m_storePath))));
    const std::string Path = LockPath().toStdString();
    // O_CLOEXEC matters for the lock: a child program that inherited the descriptor would keep the
    // flock alive after this copy ends.
    m_lock = ::open(Path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_lock < 0) throw Exception("Cannot make the single-copy lock " + Path + ": " + std::strerror(errno));
    if (::flock(m_lock, LOCK_EX | LOCK_NB) == 0) return true;
    const int E = errno;
    ::close(m_lock);
    m_lock = -1;
    if (E == EWOULDBLOCK) return false;
    throw Exception("Cannot take the single-copy lock " + Path + ": " + std::strerror(E));
}

void TLocalSocketInstance::Listen() {
    const std::string Path = m_name.toStdString();
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    // The terminating null must fit too: with Linux's 108 bytes, a path of 107 passes and one of
    // 108 throws.
    if (Path.size() >= sizeof Address.sun_path)
        throw Exception("Cannot listen on " + Path + ": the path is too long for a local socket");
    std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
    const int Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (Fd < 0) throw Exception("Cannot listen on " + Path + ": " + std::strerror(errno));
    // Holding the lock means a socket of that name is a leftover of a crashed copy.
    ::unlink(Path.c_str());
    // Connections are refused until listen(), so the mode is already 0600 before anyone can
    // connect.
    if (::bind(Fd, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) != 0 ||
        ::chmod(Path.c_str(), 0600) != 0 || ::listen(Fd, 4) != 0) {
        const int E = errno;
        ::close(Fd);
        throw Exception("Cannot listen on " + Path + ": " + std::strerror(E));
    }
    m_listener = Fd;
    m_accepting = std::make_unique<QSocketNotifier>(Fd, QSocketNotifier::Read);
    QObject::connect(m_accepting.get(), &QSocketNotifier::activated, m_accepting.get(), [this] {
        for (int Client;
             (Client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
            // Each caller gets a notifier of its own; it reads the request, answers by hanging up, and goes.
            auto* Reader = new QSocketNotifier(Client, QSocketNotifier::Read);
            QObject::connect(Reader, &QSocketNotifier::activated, Reader, [this, Reader, Client] {
                char Request[16];
                const ssize_t N = ::read(Client, Request, sizeof Request);
                if (N < 0 && (errno == EAGAIN || errno == EINTR)) return;
                // Disabled before the close, so the event loop does not watch a descriptor number
                // that is closed or used anew.
                Reader->setEnabled(false);
                ::close(Client);
                // Deleting at once would destroy the lambda that is running.
                Reader->deleteLater();
                if (N > 0 &&
                    std::string_view(Request, static_cast<std::size_t>(N)).starts_with(ShowCommand) &&
                    OnShowRequested)
                    OnShowRequested();
            });
        }
    });
}

TLocalSocketInstance::~TLocalSocketInstance() {
    m_accepting.reset();
    // The socket is removed while the lock is still held; after the release, the name could belong
    // to the next copy's socket. The lock file itself stays.
    if (m_listener >= 0) {
        ::close(m_listener);
        ::unlink(m_name.toStdString().c_str());
    }
    if (m_lock >= 0) ::close(m_lock);
}

bool TLocalSocketInstance::ActivateRunning(int TimeoutMs) {
    // The running copy may still be starting and not yet listening: try again for a while.
    const std::string Path = m_name.toStdString();
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    if (Path.size() >= sizeof Address.sun_path) return false;
    std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
    QElapsedTimer Clock;
    Clock.start();
    do {
        const int Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (Fd < 0) return false;
        if (::connect(Fd, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0 &&
            ::write(Fd, ShowCommand.data(), ShowCommand.size()) == static_cast<ssize_t>(ShowCommand.size())) {
            // The running copy hangs up once it has taken the request.
            pollfd Wait{Fd, POLLIN, 0};
            // The running copy sends nothing back; its close alone makes poll return 1, while two
            // seconds of silence give 0 and lead to another try.
            const bool Answered = ::poll(&Wait, 1, 2000) == 1;
            ::close(Fd);
            if (Answered) return true;
        } else {
            ::close(Fd);
        }
        // Time is checked only between tries, so there is at least one, and a call can overrun:
        // with TimeoutMs 1000, a first try left unanswered ends after about 2100 ms.
        QThread::msleep(100);
    } while (Clock.elapsed() < TimeoutMs);
    return false;
}

} // namespace Platform
