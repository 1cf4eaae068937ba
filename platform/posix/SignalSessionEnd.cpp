/*
 * Turns the ending signals, and Qt's request to save before logout, into a call of OnEnding from
 * the event loop. A signal handler may do very little, so it only writes a byte to a socket pair,
 * and a notifier on the other end makes the call. The handler finds the pair through one
 * process-wide descriptor, which is why a second object cannot be installed meanwhile.
 */
#include "platform/posix/SignalSessionEnd.h"

#include "base/Exception.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The one place a signal handler can reach: the write end of the installed object's socket pair.
std::atomic<int> HandlerFd{-1};

// Only async-signal-safe work here: one byte into the pipe.
void OnSignal(int) {
    const int SavedErrno = errno;
    const char Byte = 1;
    // A full socket makes this non-blocking write fail, which loses nothing: the bytes already
    // waiting wake the notifier.
    [[maybe_unused]] const ssize_t Written = ::write(HandlerFd.load(), &Byte, 1);
    errno = SavedErrno;
}

} // namespace

TSignalSessionEnd::TSignalSessionEnd() = default;

TSignalSessionEnd::~TSignalSessionEnd() {
    Uninstall();
}

void TSignalSessionEnd::Install() {
    if (m_installed) return;
    if (HandlerFd.load() >= 0)
        throw Exception("The end of the session is already caught by another listener");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_pipe) != 0)
        throw Exception(std::string("Cannot make the session signal pipe: ") + std::strerror(errno));
    HandlerFd = m_pipe[0];
    // Set before the handlers go in, because Uninstall returns at once without it and must clean
    // up when sigaction fails below.
    m_installed = true;
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        char Bytes[16];
        // Emptied fully, so signals that pile up before this runs give one call.
        while (::read(m_pipe[1], Bytes, sizeof Bytes) > 0) {
        }
        if (OnEnding) OnEnding();
    });
    struct sigaction Action {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (int Signal : kSignals) {
        if (::sigaction(Signal, &Action, nullptr) != 0) {
            const int E = errno;
            Uninstall();
            throw Exception(std::string("Cannot catch the signal ") + strsignal(Signal) + ": " +
                            std::strerror(E));
        }
    }
    if (auto* App = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(App, &QGuiApplication::commitDataRequest, m_notifier.get(), [this] {
            if (OnEnding) OnEnding();
        });
    }
}

void TSignalSessionEnd::Uninstall() {
    if (!m_installed) return;
    struct sigaction Action {};
    Action.sa_handler = SIG_DFL;
    // Handlers go first: a signal arriving after the pair is closed would otherwise write to a
    // descriptor number no longer ours.
    for (int Signal : kSignals)
        ::sigaction(Signal, &Action, nullptr);
    m_notifier.reset();
    HandlerFd = -1;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
    m_pipe[0] = m_pipe[1] = -1;
    m_installed = false;
}

} // namespace Platform
