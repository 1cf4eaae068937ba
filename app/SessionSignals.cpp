/*
 * Carries SIGTERM, SIGHUP and SIGINT to the Qt event loop: the handler writes a byte into one end
 * of a socket pair, and a notifier on the other end reads it and emits Ending. The pair is global,
 * since a handler is given no object, so only one instance may exist at a time.
 */
#include "app/SessionSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int SignalPipe[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the pipe.
void OnSignal(int) {
    const char Byte = 1;
    [[maybe_unused]] const ssize_t Written = ::write(SignalPipe[0], &Byte, 1);
}

} // namespace

TSessionSignals::TSessionSignals(QObject* Parent) : QObject(Parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0) return;
    m_notifier = std::make_unique<QSocketNotifier>(SignalPipe[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char Byte = 0;
        [[maybe_unused]] const ssize_t Read = ::read(SignalPipe[1], &Byte, 1);
        emit Ending();
    });
    // Installed last, once the pipe and its reader are ready.
    struct sigaction Action {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (int Signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(Signal, &Action, nullptr);
}

TSessionSignals::~TSessionSignals() {
    // The handlers go first, so that no later signal writes to a closed descriptor.
    struct sigaction Action {};
    Action.sa_handler = SIG_DFL;
    for (int Signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(Signal, &Action, nullptr);
    m_notifier.reset();
    ::close(SignalPipe[0]);
    ::close(SignalPipe[1]);
    SignalPipe[0] = SignalPipe[1] = -1;
}
